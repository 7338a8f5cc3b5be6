cmake_minimum_required(VERSION 3.25)
# Runs the derivi tool the way a user would: info, a subcommand on the
# embedded sample and on files, and a bad command line.
file(MAKE_DIRECTORY ${WORK})

function(run expect_ok)
  execute_process(COMMAND ${DERIVI} ${ARGN} WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "derivi ${ARGN} failed (${rc}): ${out}${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "derivi ${ARGN} should have failed: ${out}")
  endif()
  set(last_output "${out}${err}" PARENT_SCOPE)
endfunction()

run(TRUE info)
if(NOT last_output MATCHES "v2.0 gold SP1" OR NOT last_output MATCHES "dispatch")
  message(FATAL_ERROR "info output: ${last_output}")
endif()
run(TRUE absdiff sample.png)
run(TRUE absdiff sample sample same.pgm)
run(TRUE absdiff same.pgm sample.png back.png)
file(READ ${WORK}/same.pgm same HEX)
# 512x512 grey, all zero: the header then only "00" bytes.
string(SUBSTRING "${same}" 0 30 header)
string(SUBSTRING "${same}" 30 -1 body)
string(LENGTH "${body}" body_len)
if(NOT header STREQUAL "50350a353132203531320a3235350a" OR NOT body_len EQUAL 524288
   OR body MATCHES "[1-9a-f]")
  message(FATAL_ERROR "sample minus itself is not all zero")
endif()
run(FALSE absdiff only-two-args x.png)
if(NOT last_output MATCHES "usage: derivi absdiff")
  message(FATAL_ERROR "no usage message: ${last_output}")
endif()
run(FALSE absdiff missing.png sample out.png)
run(FALSE no-such-command)

# norm: the sample's brightest pixel, a zero difference and relative norm,
# and a bad norm kind.
run(TRUE norm sample --type inf)
if(NOT last_output MATCHES "ruxiNorm_Inf_8u_C1MR: 255")
  message(FATAL_ERROR "norm output: ${last_output}")
endif()
run(TRUE norm sample same.pgm --type l1 --mask sample.png)
run(TRUE norm same.pgm same.pgm --relative)
if(NOT last_output MATCHES "ruxiNormRel_L2_8u_C1MR: 0\n")
  message(FATAL_ERROR "norm --relative output: ${last_output}")
endif()
run(FALSE norm sample --type l3)
if(NOT last_output MATCHES "usage: derivi norm")
  message(FATAL_ERROR "no usage message: ${last_output}")
endif()
