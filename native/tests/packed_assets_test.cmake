# Checks the executable's packed web interface: the page files are there, and none of the
# test galleries (/design-kit, /frame-kit) is. The asset table keeps each packed path as a
# plain string in the executable, so its printable strings show what was packed.
if(NOT EXISTS "${BUILT}")
    message(FATAL_ERROR "no executable at ${BUILT}")
endif()

file(STRINGS "${BUILT}" pages REGEX "/(index|404)\\.html")
foreach(page /index.html /404.html)
    string(FIND "${pages}" "${page}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${page} is not packed into ${BUILT}; the check cannot see the asset table")
    endif()
endforeach()

file(STRINGS "${BUILT}" galleries REGEX "/(design-kit|frame-kit)([./]|$)")
if(galleries)
    list(JOIN galleries "\n  " listed)
    message(FATAL_ERROR "the executable holds test gallery files:\n  ${listed}")
endif()
message(STATUS "no gallery page in ${BUILT}")
