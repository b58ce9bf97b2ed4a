# The project's version as every part of the build sees it. The top CMakeLists.txt sets it once,
# as project(VERSION MAJOR.MINOR.PATCH.BUILD); this writes it, with the texts derived from it,
# into the generated header Platform/Version.h (see Platform/Version.h.in), which C++ and the
# resource compiler read alike, and which CorvanePlatform's users find on their include path.

# corvane_identity_version(<out> <major> <minor> <patch> <build>): the version text the
# plug-in's identity has always shown: the minor number in two digits, the patch number in
# three, then the build in brackets, e.g. "1.04.019 (1905)" for 1.4.19 build 1905. A number too
# wide for its digits stops the configure step.
function(corvane_identity_version out major minor patch build)
    set(padded)
    foreach(part IN ITEMS "minor;${minor};2" "patch;${patch};3")
        list(GET part 0 name)
        list(GET part 1 value)
        list(GET part 2 width)
        string(LENGTH "${value}" length)
        if(NOT value MATCHES "^[0-9]+$" OR length GREATER width)
            message(FATAL_ERROR "The ${name} version ${value} does not fit ${width} digits")
        endif()
        math(EXPR zeros "${width} - ${length}")
        string(REPEAT "0" ${zeros} padding)
        list(APPEND padded "${padding}${value}")
    endforeach()
    list(GET padded 0 minor_text)
    list(GET padded 1 patch_text)
    set(${out} "${major}.${minor_text}.${patch_text} (${build})" PARENT_SCOPE)
endfunction()

# The function alone, for a script that includes this file.
if(CMAKE_SCRIPT_MODE_FILE)
    return()
endif()

if(PROJECT_VERSION_TWEAK STREQUAL "")
    message(FATAL_ERROR "The project version needs its build number: MAJOR.MINOR.PATCH.BUILD")
endif()
set(CORVANE_RELEASE "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CORVANE_BUILD "${PROJECT_VERSION_TWEAK}")
corvane_identity_version(CORVANE_IDENTITY_VERSION ${PROJECT_VERSION_MAJOR}
                         ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${CORVANE_BUILD})
set(CORVANE_VENDOR "The Corvane developers")
set(CORVANE_COPYRIGHT "Copyright (c) 2026 ${CORVANE_VENDOR}")
set(CORVANE_HOMEPAGE "https://corvane.example.org/")
set(CORVANE_EMAIL "corvane@example.org")

set(CORVANE_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/Platform/Version.h.in
               ${CORVANE_GENERATED_INCLUDE_DIR}/Platform/Version.h @ONLY)
