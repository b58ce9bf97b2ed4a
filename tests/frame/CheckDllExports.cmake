# Checks the Windows DLL as a host's loader sees it: an i386 image whose export directory names
# the module "Corvane.ext" and holds exactly the two entry names, the done function at ordinal 1
# and the entry at ordinal 2, and which imports no run-time DLL of the compiler (the C++
# run-time is inside it); and as Windows shows it: one version resource whose fixed file and
# product versions are VERSION (MAJOR.MINOR.PATCH.BUILD) and whose texts name the original file
# "Corvane.ext". Run as:
#   cmake -DLIBRARY=<dll> -DOBJDUMP=<objdump> -DVERSION=<version> -P CheckDllExports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ExportChecks.cmake)
dump_library(dump ${OBJDUMP} -p)

require_match("${dump}" "file format pei-i386" "not a 32-bit i386 image:\n${dump}")
require_match("${dump}" "\nMagic[ \t]+010b" "not a 32-bit i386 image:\n${dump}")
require_match("${dump}" "\nName [^\n]*Corvane\\.ext\n"
              "the export directory does not name the module Corvane.ext")

# The name pointer table: one "[index] name" line per name, sorted by name; the index counts
# from the ordinal base.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[[^\n]*\n)*)" table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${CMAKE_MATCH_1}")
set(exports "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\[ *([0-9]+)\\] (.+)$" "\\2@\\1" export "${entry}")
    list(APPEND exports "${export}")
endforeach()
set(expected "${ENTRY_NAME}@1;${ENTRY_NAME}_done@0")
if(NOT exports STREQUAL expected)
    message(FATAL_ERROR "exports (name@index): [${exports}], expected: [${expected}]")
endif()
require_match("${dump}" "Ordinal Base 1\n" "the ordinals do not start at 1")
require_match("${dump}" "Export Address Table[ \t]+00000002\n"
              "the export address table does not hold exactly two entries")

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
    if(import MATCHES "libstdc|libgcc|libwinpthread")
        message(FATAL_ERROR "the compiler's run-time is imported, not linked in: ${import}")
    endif()
endforeach()

# The resource directory: type 16 (a version resource), resource 1, U.S. English.
set(next "[^\n]*\n[^\n]*")
string(CONCAT entries "Entry: ID: 0x000010,${next}Name Table${next}Entry: ID: 0x000001,${next}"
       "Language Table${next}Entry: ID: 0x000409,")
require_match("${dump}" "${entries}"
              "no version resource 1 in U.S. English in the resource directory:\n${dump}")

# The resource section's bytes as one hexadecimal text, from objdump's rows of an address, up to
# sixteen bytes in four groups, and their characters.
dump_library(rows ${OBJDUMP} -s -j .rsrc)
string(REGEX MATCHALL "\n [0-9a-f]+ [0-9a-f ]+" rows "${rows}")
set(bytes "")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\n [0-9a-f]+ " "" row "${row}")
    string(SUBSTRING "${row}" 0 35 row)
    string(REPLACE " " "" row "${row}")
    string(APPEND bytes "${row}")
endforeach()

# `value` as four bytes, least significant first, in hexadecimal.
function(little_endian_32 out value)
    math(EXPR hex "${value}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" hex "${hex}")
    string(LENGTH "${hex}" length)
    math(EXPR zeros "8 - ${length}")
    string(REPEAT "0" ${zeros} padding)
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" swapped "${padding}${hex}")
    set(${out} "${swapped}" PARENT_SCOPE)
endfunction()

# VS_FIXEDFILEINFO: its signature and structure version, then the file and product versions.
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
list(GET parts 3 build)
little_endian_32(high "(${major} << 16) | ${minor}")
little_endian_32(low "(${patch} << 16) | ${build}")
require_match("${bytes}" "bd04effe00000100${high}${low}${high}${low}"
              "the version resource's fixed versions are not ${VERSION}")
# The original file name, in UTF-16.
string(HEX "Corvane.ext" name)
string(REGEX REPLACE "(..)" "\\100" name "${name}")
require_match("${bytes}" "${name}" "the version resource does not name Corvane.ext")
