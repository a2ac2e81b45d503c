# dvio-copy writes a file to a "device" node and reads it back through the
# plug-in; the copy must be byte-identical.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(RANDOM LENGTH 70000 ALPHABET "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n" payload)
file(WRITE ${WORK}/input.bin "${payload}")
file(TOUCH ${WORK}/device)
execute_process(COMMAND ${TOOL} --plugin ${PLUGIN} --to ${WORK}/device ${WORK}/input.bin
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dvio-copy --to failed: ${rc}")
endif()
execute_process(COMMAND ${TOOL} --plugin ${PLUGIN} --from ${WORK}/device ${WORK}/output.bin
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dvio-copy --from failed: ${rc}")
endif()
file(SHA256 ${WORK}/input.bin in_hash)
file(SHA256 ${WORK}/output.bin out_hash)
if(NOT in_hash STREQUAL out_hash)
  message(FATAL_ERROR "round trip changed the data")
endif()
execute_process(COMMAND ${TOOL} --plugin ${PLUGIN} --to ${WORK}/missing-device ${WORK}/input.bin
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "cannot open")
  message(FATAL_ERROR "a missing device must fail clearly: ${rc} ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
