# Run by CPack after it made the Debian packages (CPACK_POST_BUILD_SCRIPTS): mends, in each
# package, what CPack 3.25 makes otherwise than Debian's policy and lintian ask, and packs the
# package again, with root as the owner of every file whoever runs CPack.
#
# The package: CPack gives it postinst and postrm scripts that only run ldconfig whenever a
# shared object lies in usr/lib or in a folder right below it. The libraries in usr/lib/corvane
# are private, found through the run path of the binaries that load them, and ldconfig has
# nothing to do for them: each script that is that script of CPack and nothing else goes.
#
# The debug package (.ddeb): its md5sums name the files by their paths in CPack's staging
# folder, its debug files are marked executable, and it has no documentation folder. The
# md5sums are written again with the files' paths in the package, the debug files become
# plain files (0644), and its documentation folder is a link to the one of the package it
# belongs to (and depends on), as in Debian's own debug packages.

# Drops from the unpacked package `tree` the maintainer scripts that only run ldconfig; sets
# `changed` when it drops any.
function(drop_ldconfig_scripts tree changed)
    # CPack's script: the shell, set -e, and ldconfig inside one test of the first argument.
    string(CONCAT ldconfig_only "^#!/bin/sh\n+set -e\n+"
           "if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n[ \t]*ldconfig\nfi\n*$")
    foreach(script postinst postrm)
        set(path "${tree}/DEBIAN/${script}")
        if(NOT EXISTS "${path}")
            continue()
        endif()
        file(READ "${path}" text)
        if(text MATCHES "${ldconfig_only}")
            file(REMOVE "${path}")
            set(${changed} TRUE PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# Mends the unpacked debug package `tree` of the package `owner`.
function(mend_debug_package tree owner)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
    list(SORT files)
    set(sums "")
    foreach(file IN LISTS files)
        file(MD5 "${tree}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
        file(CHMOD "${tree}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${owner}" "${tree}/usr/share/doc/${owner}-dbgsym" SYMBOLIC)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/mend")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}"
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND dpkg-deb --field "${package}" Package
                    OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    set(changed FALSE)
    if(name MATCHES "^(.+)-dbgsym$")
        mend_debug_package("${tree}" "${CMAKE_MATCH_1}")
        set(changed TRUE)
    else()
        drop_ldconfig_scripts("${tree}" changed)
    endif()
    if(changed)
        execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${package}"
                        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        message(STATUS "Mended ${name} for Debian's policy: ${package}")
    endif()
    file(REMOVE_RECURSE "${tree}")
endforeach()
