# One smoke run of a benchmark program: `PROGRAM --smoke` must end with exit code 0 and print
# its summary line, "NAME: ratio R against BASELINE (goal G)" (NAME may go on with ".part" or
# "_part"), with R a number. Run by CTest: cmake -DPROGRAM=... -DNAME=... -P SmokeRun.cmake
execute_process(COMMAND ${PROGRAM} --smoke RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${NAME} --smoke ended with ${status}\n--- output:\n${out}\n--- errors:\n${err}")
endif()
if(NOT out MATCHES "(^|\n)${NAME}([._][a-z0-9_]+)?: ratio [0-9]+\\.[0-9]+ against [^\n]+ \\(goal [0-9.]+[,)]")
  message(FATAL_ERROR "${NAME} --smoke printed no summary line \"${NAME}: ratio R against BASELINE (goal G)\"\n--- output:\n${out}\n--- errors:\n${err}")
endif()
message(STATUS "${out}")
