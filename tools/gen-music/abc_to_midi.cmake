# Runs abc2midi and fails the build on any error or warning it prints, since it exits 0 even when it
# has dropped notes or misread a bar. Called with -DABC=<in.abc> -DOUT=<out.mid>.
execute_process(COMMAND abc2midi "${ABC}" -o "${OUT}"
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR log MATCHES "Error|Warning")
  message(FATAL_ERROR "abc2midi ${ABC}:\n${log}")
endif()
