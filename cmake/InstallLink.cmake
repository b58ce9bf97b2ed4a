# Run by the install step (cmake --install, CPack), included from an install(CODE) rule that
# sets LINK_LIKE, a symbolic link of the build with an absolute target, and LINK_DESTINATION,
# the new link's path below the install prefix: makes a symbolic link at LINK_DESTINATION to the
# same target. As Debian's policy asks, the target is written relative to the link's folder
# when both lie in the same top-level folder (/usr/lib/corvane to /usr/lib/...), else absolute.
file(READ_SYMLINK "${LINK_LIKE}" target)
if(NOT IS_ABSOLUTE "${target}")
    message(FATAL_ERROR "${LINK_LIKE} does not point to an absolute path: ${target}")
endif()
set(link "${CMAKE_INSTALL_PREFIX}/${LINK_DESTINATION}")
get_filename_component(folder "${link}" DIRECTORY)
string(REGEX MATCH "^/[^/]*" link_top "${link}")
string(REGEX MATCH "^/[^/]*" target_top "${target}")
if(link_top STREQUAL target_top)
    file(RELATIVE_PATH target "${folder}" "${target}")
endif()

message(STATUS "Installing: $ENV{DESTDIR}${link} -> ${target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${folder}")
file(CREATE_LINK "${target}" "$ENV{DESTDIR}${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${link}")
