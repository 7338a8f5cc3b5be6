# SPDX-License-Identifier: BSD-3-Clause
cmake_minimum_required(VERSION 3.25)
# Compares the library's exported dynamic symbols with the names listed in
# tests/exports/*.txt (one file per family built), and checks that each
# listed name is one of the library's published names. -DSANITIZED=ON
# passes over the symbols that sanitizer instrumentation adds.
foreach(var LIBRARY EXPORTS_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_exports.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
# AddressSanitizer's ODR indicators beside exported globals, the type
# information of function types (_ZTIF/_ZTSF) that clang's UBSan function
# check emits, and the bounds of the fuzzer's coverage sections.
set(instrumentation "^$")
if(SANITIZED)
  set(instrumentation "^(__odr_asan|_ZTIF|_ZTSF|__start___sancov|__stop___sancov)")
endif()
set(exported "")
foreach(line ${nm_lines})
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^ @]+)")
    set(kind ${CMAKE_MATCH_1})
    set(symbol ${CMAKE_MATCH_2})
    # Skip absolute version-node symbols and the instrumentation's own.
    if(NOT kind STREQUAL "A" AND NOT symbol MATCHES "${instrumentation}")
      list(APPEND exported ${symbol})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES exported)

file(GLOB lists ${EXPORTS_DIR}/*.txt)
set(expected "")
foreach(f ${lists})
  file(STRINGS ${f} names REGEX "^[A-Za-z_]")
  list(APPEND expected ${names})
endforeach()
list(REMOVE_DUPLICATES expected)

if(DEFINED ALL_NAMES AND EXISTS ${ALL_NAMES})
  file(STRINGS ${ALL_NAMES} published)
  foreach(name ${expected})
    if(NOT name IN_LIST published)
      message(SEND_ERROR "listed but not a published name: ${name}")
    endif()
  endforeach()
endif()

set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
set(extra ${exported})
list(REMOVE_ITEM extra ${expected})
list(LENGTH expected n_expected)
if(missing)
  message(SEND_ERROR "not exported: ${missing}")
endif()
if(extra)
  message(SEND_ERROR "exported but not listed: ${extra}")
endif()
if(missing OR extra)
  message(FATAL_ERROR "export list mismatch")
endif()
message(STATUS "${n_expected} exported names match")
