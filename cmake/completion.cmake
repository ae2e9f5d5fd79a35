# Writes the bash completion of the mathphys command from the command
# itself: the options are the lines of --help that begin with an option, the
# function names the first column of --list.
#   cmake -D COMMAND=mathphys -D TEMPLATE=completion.bash.in -D OUTPUT=file -P completion.cmake
execute_process(COMMAND ${COMMAND} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} --help failed: ${status}")
endif()
execute_process(COMMAND ${COMMAND} --list OUTPUT_VARIABLE list RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} --list failed: ${status}")
endif()

# "  --table CALL     tabulate ..." and "  -h, --help" give --table, -h, --help.
set(options "")
string(REGEX MATCHALL "\n  -[-a-zA-Z]+(, --[-a-z]+)?" lines "${help}")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "-[-a-zA-Z]+" names "${line}")
  list(APPEND options ${names})
endforeach()
list(REMOVE_DUPLICATES options)

# "  Hn(n, x)   arity 2 ..." gives Hn; the first line of --list is the path
# of the plug-in.
set(functions "")
string(REGEX MATCHALL "\n  [A-Za-z_][A-Za-z0-9_]*\\(" rows "${list}")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n  ([A-Za-z0-9_]+)\\($" "\\1" name "${row}")
  list(APPEND functions ${name})
endforeach()

list(LENGTH functions n)
if(n EQUAL 0 OR NOT options MATCHES "--help")
  message(FATAL_ERROR "no function names or options found in the output of ${COMMAND}")
endif()
list(JOIN options " " MATHPHYS_OPTIONS)
list(JOIN functions " " MATHPHYS_FUNCTION_NAMES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
