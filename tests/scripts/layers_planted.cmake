# The layers check catches what it is there for: a copy of the tree passes
# it, and each fault planted against the layers makes it fail with a message
# naming the file or target: an include against the links or the order of
# the layers, an include through a macro, an include directory a target
# adds, a link against the order, a header that no CMakeLists names.
#
#   cmake -DWORK_DIR=<scratch directory> -P tests/scripts/layers_planted.cmake

cmake_minimum_required(VERSION 3.25)

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
# The copy lies in the directory the test is given (ctest gives its build
# directory), fresh on each run.
if(NOT WORK_DIR)
  message(FATAL_ERROR "Give the scratch directory: -DWORK_DIR=<dir>")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
set(tree "${WORK_DIR}/tree")
file(MAKE_DIRECTORY "${tree}")
file(GLOB top RELATIVE "${source_dir}" "${source_dir}/*")
foreach(entry IN LISTS top)
  # Only what a configure reads: no build directories, no history.
  if(entry MATCHES "^(\\.|build)")
    continue()
  endif()
  file(COPY "${source_dir}/${entry}" DESTINATION "${tree}")
endforeach()

# file | where the text goes (top or end) | text planted, \n for a line
# break | what the check must say (besides the file's name)
set(cases
  "shell/ChildForm.cpp|top|#define KVL_MAIN_WINDOW \"app/KVLSHL.h\"\\n#include KVL_MAIN_WINDOW|shell/ChildForm.cpp: #include KVL_MAIN_WINDOW"
  "shell/CMakeLists.txt|end|target_include_directories(kvl_shell_windows PRIVATE \${CMAKE_SOURCE_DIR}/app)|kvl_shell_windows (shell) adds the include directory app"
  "shell/CMakeLists.txt|end|target_compile_options(kvl_shell_logic PRIVATE -iquote \${CMAKE_SOURCE_DIR}/forms)|kvl_shell_logic (shell) adds the include directory forms"
  "forms/CMakeLists.txt|end|string(APPEND CMAKE_CXX_FLAGS \" -I\${CMAKE_SOURCE_DIR}/app\")|the compile flags add the include directory app"
  "shell/CMakeLists.txt|end|target_link_libraries(kvl_shell_logic PUBLIC kvl_runner_logic)|kvl_shell_logic (shell) links kvl_runner_logic (runner)"
  "shell/ChildForm.cpp|top|#include \"runner/logic/RunSession.h\"|shell/ChildForm.cpp (shell) includes runner/logic/RunSession.h (runner)"
  "shell/logic/Lib1.cpp|top|#include \"shell/ChildHost.h\"|shell/logic/Lib1.cpp (kvl_shell_logic) includes shell/ChildHost.h (kvl_shell_windows)"
  "shell/logic/Companions.h|top|#include \"forms/logic/FormItem.h\"|shell/logic/Companions.h (kvl_shell_logic) includes forms/logic/FormItem.h (kvl_forms_logic)"
  "shell/plots/logic/PlotDef.cpp|top|#include \"shell/plots/Plotf.h\"|shell/plots/logic/PlotDef.cpp (kvl_shell_logic) includes shell/plots/Plotf.h (kvl_shell_windows)"
  "platform/TextFile.cpp|top|#include \"../shell/logic/Lib1.h\"|platform/TextFile.cpp (kvl_platform) includes ../shell/logic/Lib1.h (kvl_shell_logic)"
  "shell/tables/logic/TableData.h|top|#include <shell/tables/Table.h>|shell/tables/logic/TableData.h (kvl_shell_logic) includes shell/tables/Table.h (kvl_shell_windows)"
  "shell/logic/Planted.h|top|#pragma once|Files that no CMakeLists names:")

# Each case plants its fault in a copy of its own, and the checks of the
# unchanged copy and of every case run at the same time: each one
# configures the project, which takes seconds.
# The fields of a case: file, where, line and expected.
function(parse_case entry)
  string(REPLACE "|" ";" parts "${entry}")
  set(index 0)
  foreach(field IN ITEMS file where line expected)
    list(GET parts ${index} value)
    set(${field} "${value}" PARENT_SCOPE)
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()
set(commands COMMAND sh -c "\"$0\" -P \"$1/scripts/check-layers.cmake\" >\"$1.out\" 2>&1\necho $? >\"$1.code\""
             "${CMAKE_COMMAND}" "${tree}")
set(index 0)
foreach(entry IN LISTS cases)
  parse_case("${entry}")
  string(REPLACE "\\n" "\n" text "${line}")
  set(copy "${WORK_DIR}/case${index}")
  file(COPY "${tree}/" DESTINATION "${copy}")
  set(path "${copy}/${file}")
  set(before "")
  if(EXISTS "${path}")
    file(READ "${path}" before)
  endif()
  if(where STREQUAL "top")
    file(WRITE "${path}" "${text}\n${before}")
  else()
    file(WRITE "${path}" "${before}\n${text}\n")
  endif()
  list(APPEND commands COMMAND sh -c "\"$0\" -P \"$1/scripts/check-layers.cmake\" >\"$1.out\" 2>&1\necho $? >\"$1.code\""
                       "${CMAKE_COMMAND}" "${copy}")
  math(EXPR index "${index} + 1")
endforeach()
execute_process(${commands})

function(read_check copy result output)
  file(READ "${copy}.code" code)
  string(STRIP "${code}" code)
  file(READ "${copy}.out" out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

read_check("${tree}" code out)
if(NOT code EQUAL 0)
  file(REMOVE_RECURSE "${WORK_DIR}")
  message(FATAL_ERROR "The unchanged copy fails the check:\n${out}")
endif()

set(failures "")
set(index 0)
foreach(entry IN LISTS cases)
  parse_case("${entry}")
  read_check("${WORK_DIR}/case${index}" code out)
  math(EXPR index "${index} + 1")
  string(FIND "${out}" "${expected}" at)
  # A planted source is named; a CMakeLists is named by its target.
  set(named 0)
  if(where STREQUAL "top")
    string(FIND "${out}" "${file}" named)
  endif()
  if(code EQUAL 0)
    string(APPEND failures "${file} with ${line}: the check passed\n")
  elseif(at EQUAL -1 OR named EQUAL -1)
    string(APPEND failures "${file} with ${line}: expected\n${expected}\nbut got\n${out}\n")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "Every planted fault fails the layers check.")
