# The Debian package (cpack in the build folder, or scripts/package.sh): what `cmake --install`
# puts under /usr, plus the documents every Debian package carries.

# The program's own version text is the one source: "0.2.0-beta.1" becomes "0.2.0~beta.1", so
# that the pre-release sorts before the final "0.2.0" in the package tools' ordering.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/config/app_config.hpp NORV_VERSION_LINE
     REGEX "APP_VERSION = \"[^\"]+\"")
string(REGEX REPLACE ".*APP_VERSION = \"([^\"]+)\".*" "\\1" NORV_APP_VERSION "${NORV_VERSION_LINE}")
if(NOT NORV_APP_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "cannot read the version from config/app_config.hpp")
endif()
string(REPLACE "-" "~" NORV_DEBIAN_VERSION "${NORV_APP_VERSION}")

# The changelog's newest entry names the version the package is built with.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog NORV_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT NORV_CHANGELOG_TOP MATCHES "^norv-desktop \\(${NORV_DEBIAN_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${NORV_DEBIAN_VERSION}")
endif()

set(NORV_PACKAGE_MAINTAINER "Corvane Health <support@${NORV_ROOT_DOMAIN}>"
    CACHE STRING "Maintainer named in the Debian package")
set(NORV_PACKAGE_DOC_DIR share/doc/norv-desktop)

# Debian's policy asks for the copyright notice and a changelog compressed at the highest level
# and without a time stamp, so that the same sources give the same package.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright DESTINATION ${NORV_PACKAGE_DOC_DIR})
install(CODE "
    set(norv_changelog \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NORV_PACKAGE_DOC_DIR}/changelog.gz\")
    message(STATUS \"Installing: \${norv_changelog}\")
    execute_process(COMMAND gzip -9 -n -c \"${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog\"
                    OUTPUT_FILE \"\${norv_changelog}\" RESULT_VARIABLE norv_gzip_failed)
    if(norv_gzip_failed)
        message(FATAL_ERROR \"cannot write \${norv_changelog}\")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${norv_changelog}\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norv-desktop)
set(CPACK_PACKAGE_VERSION ${NORV_DEBIAN_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane Health")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Staged through DESTDIR with the real prefix, so that what the install writes (the desktop
# entry's Exec) names /usr and not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install step strips the executable itself.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop console for hospital message interfaces")
# The long description under the summary; CPack indents its lines as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Norv watches live HL7 v2, FHIR and NCPDP traffic through the local Corvane
Bridge: it validates messages in real time, alerts on failures and recommends
fixes. It supervises the Bridge, keeps its health in a tray icon, raises
desktop notifications for new alerts and shows the console in one window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${NORV_DEBIAN_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NORV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${NORV_WEBSITE_HOST}")
# The libraries the executable links decide the dependencies (dpkg-shlibdeps); the programs it
# runs are declared here: xdg-mime, which makes Norv the handler of its sign-in links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
