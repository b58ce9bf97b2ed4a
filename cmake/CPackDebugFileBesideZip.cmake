# Run by CPack after it made the Windows zip (CPACK_POST_BUILD_SCRIPTS): puts the DLL's debug
# information, CPACK_CORVANE_DEBUG_FILE (Corvane.ext.debug, which the DLL names in its
# .gnu_debuglink section), beside the zip in CPack's output folder. It is published with the
# zip, not inside it: it is needed only to read a crash report.
file(COPY "${CPACK_CORVANE_DEBUG_FILE}" DESTINATION "${CPACK_PACKAGE_DIRECTORY}")
get_filename_component(name "${CPACK_CORVANE_DEBUG_FILE}" NAME)
message(STATUS "Debug information beside the package: ${CPACK_PACKAGE_DIRECTORY}/${name}")
