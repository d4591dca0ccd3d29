# The layers check catches what it is there for: a copy of the tree passes
# it, and each include planted against the layers (or a header that no
# CMakeLists names) makes it fail with a message naming the file.
#
#   cmake -DWORK_DIR=<scratch directory> -P tests/scripts/layers_planted.cmake

cmake_minimum_required(VERSION 3.25)

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
# The copy lies in the directory the test is given (ctest gives its build
# directory), fresh on each run.
if(NOT WORK_DIR)
  message(FATAL_ERROR "Give the scratch directory: -DWORK_DIR=<dir>")
endif()
set(tree "${WORK_DIR}/tree")
file(REMOVE_RECURSE "${tree}")
file(MAKE_DIRECTORY "${tree}")
file(GLOB top RELATIVE "${source_dir}" "${source_dir}/*")
foreach(entry IN LISTS top)
  # Only what a configure reads: no build directories, no history.
  if(entry MATCHES "^(\\.|build)")
    continue()
  endif()
  file(COPY "${source_dir}/${entry}" DESTINATION "${tree}")
endforeach()

set(failures "")

function(run_check result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -P "${tree}/scripts/check-layers.cmake"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

run_check(code out)
if(NOT code EQUAL 0)
  file(REMOVE_RECURSE "${tree}")
  message(FATAL_ERROR "The unchanged copy fails the check:\n${out}")
endif()

# file | line planted at its top | what the check must say (besides the
# file's name)
set(cases
  "shell/logic/Lib1.cpp|#include \"shell/ChildHost.h\"|shell/logic/Lib1.cpp (kvl_shell_logic) includes shell/ChildHost.h (kvl_shell_windows)"
  "shell/logic/Companions.h|#include \"forms/logic/FormItem.h\"|shell/logic/Companions.h (kvl_shell_logic) includes forms/logic/FormItem.h (kvl_forms_logic)"
  "shell/plots/logic/PlotDef.cpp|#include \"shell/plots/Plotf.h\"|shell/plots/logic/PlotDef.cpp (kvl_shell_logic) includes shell/plots/Plotf.h (kvl_shell_windows)"
  "platform/TextFile.cpp|#include \"../shell/logic/Lib1.h\"|platform/TextFile.cpp (kvl_platform) includes ../shell/logic/Lib1.h (kvl_shell_logic)"
  "shell/tables/logic/TableData.h|#include <shell/tables/Table.h>|shell/tables/logic/TableData.h (kvl_shell_logic) includes shell/tables/Table.h (kvl_shell_windows)"
  "shell/logic/Planted.h|#pragma once|Files that no CMakeLists names:")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  set(path "${tree}/${file}")
  set(existed FALSE)
  set(before "")
  if(EXISTS "${path}")
    set(existed TRUE)
    file(READ "${path}" before)
  endif()
  file(WRITE "${path}" "${line}\n${before}")
  run_check(code out)
  if(existed)
    file(WRITE "${path}" "${before}")
  else()
    file(REMOVE "${path}")
  endif()
  string(FIND "${out}" "${expected}" at)
  string(FIND "${out}" "${file}" named)
  if(code EQUAL 0)
    string(APPEND failures "${file} with ${line}: the check passed\n")
  elseif(at EQUAL -1 OR named EQUAL -1)
    string(APPEND failures "${file} with ${line}: expected\n${expected}\nbut got\n${out}\n")
  endif()
endforeach()

file(REMOVE_RECURSE "${tree}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "Every planted fault fails the layers check.")
