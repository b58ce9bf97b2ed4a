# The identity text derived from the project's version (cmake/Version.cmake): each case is a
# version, its build and the text it gives, or "refused" for a number too wide for its digits,
# which must stop the configure step. A refused case runs in a cmake of its own, as it ends the
# script. Run as: cmake -P VersionTextTest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Version.cmake)

if(DEFINED CASE)
    corvane_identity_version(text ${CASE})
    return()
endif()

set(cases
    "1 4 19 1905|1.04.019 (1905)"
    "2 10 5 7|2.10.005 (7)"
    "1 0 0 0|1.00.000 (0)"
    "3 99 999 12345|3.99.999 (12345)"
    "1 100 0 1|refused"
    "1 4 1000 1|refused")
set(failures 0)
foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 version)
    list(GET entry 1 expected)
    string(REPLACE " " ";" parts "${version}")
    execute_process(COMMAND ${CMAKE_COMMAND} "-DCASE=${parts}" -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(expected STREQUAL "refused")
        if(status EQUAL 0 OR NOT errors MATCHES "does not fit")
            message(SEND_ERROR "${version}: accepted, expected to be refused")
        endif()
        continue()
    endif()
    corvane_identity_version(text ${parts})
    if(NOT status EQUAL 0 OR NOT text STREQUAL expected)
        message(SEND_ERROR "${version}: \"${text}\", expected \"${expected}\" ${errors}")
    endif()
endforeach()
