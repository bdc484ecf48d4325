# Builds the web interface (web/out) and packs it into generated sources for the executable.
set(NORV_WEB_DIR ${NORV_REPO_ROOT}/web)
# The export's folder in web/. A build whose web settings differ from the development build's
# (the package's, scripts/package.sh) exports into a folder of its own, out-<name>.
set(NORV_WEB_EXPORT_DIR "out" CACHE STRING "Folder in web/ that the web interface is exported into")
set(NORV_WEB_OUT ${NORV_WEB_DIR}/${NORV_WEB_EXPORT_DIR})
if(NORV_WEB_EXPORT_DIR STREQUAL "out")
    set(NORV_WEB_EXPORT_ENV --unset=NORV_WEB_EXPORT_DIR)
else()
    set(NORV_WEB_EXPORT_ENV NORV_WEB_EXPORT_DIR=${NORV_WEB_EXPORT_DIR})
endif()
set(NORV_ASSET_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated/assets)
set(NORV_ASSET_SOURCES ${NORV_ASSET_DIR}/assets_table.cpp ${NORV_ASSET_DIR}/assets_blob.S)

if(NORV_BUILD_WEB)
    file(GLOB_RECURSE NORV_WEB_INPUTS CONFIGURE_DEPENDS
        ${NORV_WEB_DIR}/src/*.ts ${NORV_WEB_DIR}/src/*.tsx ${NORV_WEB_DIR}/src/*.css
        ${NORV_WEB_DIR}/public/*)
    list(FILTER NORV_WEB_INPUTS EXCLUDE REGEX "\\.test\\.tsx?$")
    set(NORV_WEB_STAMP ${CMAKE_CURRENT_BINARY_DIR}/web-build.stamp)
    add_custom_command(OUTPUT ${NORV_WEB_STAMP}
        COMMAND ${CMAKE_COMMAND} -E env --unset=NORV_GALLERIES ${NORV_WEB_EXPORT_ENV} NEXT_TELEMETRY_DISABLED=1
                "NEXT_PUBLIC_SUPABASE_URL=${NORV_FEEDBACK_URL}"
                "NEXT_PUBLIC_SUPABASE_PUBLISHABLE_KEY=${NORV_FEEDBACK_KEY}" npm run --silent build
        COMMAND ${CMAKE_COMMAND} -E touch ${NORV_WEB_STAMP}
        WORKING_DIRECTORY ${NORV_WEB_DIR}
        DEPENDS ${NORV_WEB_INPUTS} ${NORV_WEB_DIR}/package.json ${NORV_WEB_DIR}/next.config.ts
        COMMENT "Building the web interface"
        USES_TERMINAL)
else()
    set(NORV_WEB_STAMP)
endif()

add_custom_command(OUTPUT ${NORV_ASSET_SOURCES} ${NORV_ASSET_DIR}/assets.bin
    COMMAND norv_pack_assets ${NORV_WEB_OUT} ${NORV_ASSET_DIR}
    DEPENDS norv_pack_assets ${NORV_WEB_STAMP}
    COMMENT "Packing the web interface")
set_source_files_properties(${NORV_ASSET_DIR}/assets_blob.S PROPERTIES OBJECT_DEPENDS ${NORV_ASSET_DIR}/assets.bin)
