# Debug information of the builds that users get, and where it goes.
#
# A build given no type (`cmake -S . -B build`, with a generator of one configuration) is the
# release build. Release builds are compiled with debug information (-g, which leaves the code
# as it is) so that a crash from a user's machine can be read; the packages carry their
# binaries without it and the debug information apart:
# - Debian: CPack moves it into the debug package refhost-dbgsym (cmake/Packaging.cmake);
# - Windows: corvane_separate_debug_info() moves it out of the DLL into a file beside it.

get_property(corvane_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(NOT corvane_multi_config AND NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "The build type (Debug, Release, RelWithDebInfo)"
        FORCE)
endif()
add_compile_options("$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:C,CXX>>:-g>")

# corvane_separate_debug_info(<target>): on Windows, each build of the module <target> moves
# its debug information into <file>.debug beside it (objcopy --only-keep-debug) and leaves the
# module stripped, tied to that file by a .gnu_debuglink section (its name and checksum), where
# a debugger looks for it. The stripped module is the one the tests load and the zip holds.
function(corvane_separate_debug_info target)
    if(NOT WIN32)
        return()
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
                $<TARGET_FILE_NAME:${target}>.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-all
                --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
                $<TARGET_FILE_NAME:${target}>
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        VERBATIM)
endfunction()
