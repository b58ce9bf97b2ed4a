# What `cmake --install` puts in place and the package CPack makes of it, both from the
# project's one version (cmake/Version.cmake). The binaries of the packages are stripped; their
# debug information (release builds have it, cmake/DebugInfo.cmake) is published apart.
#
# POSIX: the reference host with the plug-in, a Debian package named refhost. Programs go to
# bin/, and the plug-in, the platform libraries it and refhost load and the links to the TLS
# library files that the plug-in checks for go to lib/corvane, found through a run path relative
# to the binary; refhost reads that folder as its application folder when installed
# (Host/App/Folders.h). A desktop entry with its icon starts "refhost gui", and a manual page,
# written by hand beside the program, describes it. The package's dependencies are what
# dpkg-shlibdeps finds the binaries need; CPack strips the binaries and puts their debug
# information into a second package, refhost-dbgsym, found by the binaries' build IDs.
#
#   cmake -S . -B build && cmake --build build && cd build && cpack -G DEB
#   (or the release preset: cmake --preset release && cmake --build --preset release, in
#   build/release)
#
# Win32: the DLL for the host application, as a zip with a README.txt for Windows users and the
# licence; the DLL is the very file the Wine suite tests, stripped when it is built, and its
# debug information, Corvane.ext.debug, is put beside the zip.
#
#   cmake --preset win32 && cmake --build --preset win32 && cd build/win32 && cpack -G ZIP

set(CPACK_PACKAGE_VENDOR "${CORVANE_VENDOR}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${CORVANE_VENDOR} <${CORVANE_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${CORVANE_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Verify an amateur-radio logbook against the LoTW user inbox")

if(WIN32)
    # Texts for Windows users end their lines with CR LF.
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
                   ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
                   @ONLY NEWLINE_STYLE CRLF)
    install(TARGETS Corvane RUNTIME DESTINATION .)
    # What the package holds, built by one target.
    add_custom_target(packaged)
    add_dependencies(packaged Corvane)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt
                  ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
            DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Corvane-${PROJECT_VERSION}-win32")
    get_target_property(dll_folder Corvane RUNTIME_OUTPUT_DIRECTORY)
    set(CPACK_CORVANE_DEBUG_FILE ${dll_folder}/Corvane.ext.debug)
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackDebugFileBesideZip.cmake)
    include(CPack)
    return()
endif()

set(CORVANE_LIBRARY_DIR lib/corvane)
# What the package holds, built by one target.
add_custom_target(packaged)
add_dependencies(packaged refhost Corvane)
install(TARGETS refhost RUNTIME DESTINATION bin)
install(TARGETS Corvane CorvanePlatform CorvanePlatformGui LIBRARY DESTINATION ${CORVANE_LIBRARY_DIR})
# The TLS library files: links to the same files of the system's OpenSSL as refhost's links in
# the build (Host/App), relative ones in the package.
foreach(tls_file libeay32.dll ssleay32.dll)
    install(CODE "set(LINK_LIKE \"$<TARGET_FILE_DIR:refhost>/${tls_file}\")
                  set(LINK_DESTINATION \"${CORVANE_LIBRARY_DIR}/${tls_file}\")
                  include(\"${CMAKE_CURRENT_LIST_DIR}/InstallLink.cmake\")")
endforeach()
# The installed binaries find the libraries by a run path relative to themselves (DT_RUNPATH).
set_target_properties(refhost PROPERTIES INSTALL_RPATH "$ORIGIN/../${CORVANE_LIBRARY_DIR}")
set_target_properties(Corvane CorvanePlatform CorvanePlatformGui PROPERTIES
                      INSTALL_RPATH "$ORIGIN")
foreach(target refhost Corvane CorvanePlatform CorvanePlatformGui)
    set_property(TARGET ${target} APPEND PROPERTY LINK_OPTIONS "LINKER:--enable-new-dtags")
endforeach()

# Files made for the package go to packaging/ in the build folder, made here: a command's
# output folder is made by Ninja, not by the Makefile generators.
set(packaging_dir ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_dir})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/refhost.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/refhost.svg
        DESTINATION share/icons/hicolor/scalable/apps)
# The package's own changelog (Debian's format, compressed as Debian's policy asks, its
# maintainer the project's one address), beside the project's CHANGELOG.md, and the licence as
# its copyright file.
set(changelog ${packaging_dir}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${changelog}.txt @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${changelog}.txt ${changelog}
    COMMAND gzip -9nf ${changelog}
    DEPENDS ${changelog}.txt
    VERBATIM)
add_custom_target(refhost-changelog ALL DEPENDS ${changelog}.gz)
add_dependencies(packaged refhost-changelog)
install(FILES ${changelog}.gz ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION share/doc/refhost)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/refhost RENAME copyright)

# The manual page, rendered beside the program (Host/App/CMakeLists.txt).
add_dependencies(packaged refhost-manual)
get_target_property(REFHOST_MANUAL_PAGE refhost-manual MANUAL_PAGE)
install(FILES ${REFHOST_MANUAL_PAGE} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_NAME refhost)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
# The summary above is the first line; CPack indents these paragraphs for the control file,
# whose lines stay within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "refhost, the reference host of the Corvane plug-in, keeps an amateur-radio
logbook in SQLite, imports and exports ADIF and loads the plug-in, which
downloads the operator's report from ARRL's Logbook of The World and
reconciles the log with it: the uploaded marks, the confirmations and their
dates, IOTA references and grid squares.

It works on the command line (import, export, query, verify) or in a window.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The binaries stripped, their debug information in refhost-dbgsym; CPackDebianMend.cmake
# mends what CPack makes otherwise than Debian asks.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackDebianMend.cmake)
include(CPack)
