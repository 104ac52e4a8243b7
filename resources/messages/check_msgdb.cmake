# Checks the generated BRELO.db with the sqlite3 program: both tables with
# every language column, a text in every column of every row, and as many
# message rows as the source has keys.
set(langs eng kor chs cht fra esp per ptb rus jpn are)

function(query sql outvar)
  execute_process(COMMAND ${SQLITE3} -batch -noheader ${DB} "${sql}"
    OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sqlite3 failed on '${sql}': ${err}")
  endif()
  set(${outvar} "${out}" PARENT_SCOPE)
endfunction()

function(expect sql want)
  query("${sql}" got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "'${sql}' gave '${got}', expected '${want}'")
  endif()
endfunction()

if(NOT EXISTS ${DB})
  message(FATAL_ERROR "${DB} was not generated")
endif()

set(msgcols "msg_ID")
set(rescols "str_ID")
set(emptymsg "0")
set(emptyres "0")
foreach(l ${langs})
  string(APPEND msgcols ",msgstr_${l}")
  string(APPEND rescols ",str_${l}")
  string(APPEND emptymsg "+(msgstr_${l} IS NULL OR msgstr_${l}='')")
  string(APPEND emptyres "+(str_${l} IS NULL OR str_${l}='')")
endforeach()
# The columns in their order, by the table information.
string(REPLACE "," "|" want_msg "${msgcols}")
string(REPLACE "," "|" want_res "${rescols}")
query("SELECT group_concat(name,'|') FROM pragma_table_info('MsgString')" got)
if(NOT got STREQUAL want_msg)
  message(FATAL_ERROR "MsgString columns: ${got}")
endif()
query("SELECT group_concat(name,'|') FROM pragma_table_info('ResourceString')" got)
if(NOT got STREQUAL want_res)
  message(FATAL_ERROR "ResourceString columns: ${got}")
endif()

expect("SELECT count(*) FROM MsgString WHERE (${emptymsg}) > 0" "0")
expect("SELECT count(*) FROM ResourceString WHERE (${emptyres}) > 0" "0")

file(STRINGS ${MSG} lines REGEX "^[A-Z][0-9][0-9][0-9][0-9][0-9]?\t")
list(LENGTH lines keys)
expect("SELECT count(*) FROM MsgString" "${keys}")

# Texts the program relies on.
expect("SELECT msgstr_eng FROM MsgString WHERE msg_ID='M0055'" "The design file of the project does not exist.")
expect("SELECT count(*) FROM MsgString WHERE msg_ID='m0055'" "0")
expect("SELECT str_kor FROM ResourceString WHERE str_ID=2319" "Software\\Vantro\\BreloPlastora")
expect("SELECT typeof(str_ID) FROM ResourceString WHERE str_ID=2282" "integer")
