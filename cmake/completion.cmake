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

# "  -h, --help" gives h:--help (the short option and its long form); the long
# options alone, for their unique prefixes.
set(pairs "")
string(REGEX MATCHALL "\n  -[a-zA-Z], --[-a-z]+" lines "${help}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n  -([a-zA-Z]), (--[-a-z]+)$" "\\1:\\2" pair "${line}")
  list(APPEND pairs ${pair})
endforeach()
set(long_options "")
foreach(o IN LISTS options)
  if(o MATCHES "^--")
    list(APPEND long_options ${o})
  endif()
endforeach()

# "  Hn(n, x)   arity 2 ..." gives Hn; the first line of --list is the path
# of the plug-in.
set(functions "")
string(REGEX MATCHALL "\n  [A-Za-z_][A-Za-z0-9_]*\\(" rows "${list}")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n  ([A-Za-z0-9_]+)\\($" "\\1" name "${row}")
  list(APPEND functions ${name})
endforeach()

# "  Hn(n, x)   Hermite ..." gives the call form 'Hn(n, x)', quoted for the
# shell.
set(forms "")
string(REGEX MATCHALL "\n  [A-Za-z_][A-Za-z0-9_]*\\([^)\n]*\\)" rows "${list}")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n  " "" form "${row}")
  list(APPEND forms "'${form}'")
endforeach()

list(LENGTH functions n)
list(LENGTH forms n_forms)
list(LENGTH pairs n_pairs)
if(NOT n_forms EQUAL n OR n_pairs EQUAL 0)
  message(FATAL_ERROR "no call forms or short options found in the output of ${COMMAND}")
endif()
if(n EQUAL 0 OR NOT options MATCHES "--help")
  message(FATAL_ERROR "no function names or options found in the output of ${COMMAND}")
endif()
list(JOIN options " " MATHPHYS_OPTIONS)
list(JOIN functions " " MATHPHYS_FUNCTION_NAMES)
list(JOIN forms " " MATHPHYS_FUNCTION_FORMS)
list(JOIN pairs " " MATHPHYS_SHORT_OPTIONS)
list(JOIN long_options " " MATHPHYS_LONG_OPTIONS)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
