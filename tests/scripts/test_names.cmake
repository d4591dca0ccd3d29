# Every test has a stable, readable name: `ctest -R <name>` and
# `ctest --rerun-failed` find it again in the next build. A table row named
# by GoogleTest's default gets the raw bytes of its parameter (pointers
# included) in its name; every row needs a name of its own (a name generator,
# see tests/support/TestNames.h).
#
#   cmake -DBUILD_DIR=<build directory> -DCTEST=<ctest> -P tests/scripts/test_names.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${CTEST}" -N WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N failed:\n${out}")
endif()
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(faults "")
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *Test +#[0-9]+: (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  math(EXPR count "${count} + 1")
  string(LENGTH "${name}" length)
  # Letters, digits and the separators that GoogleTest and the table names
  # use; no blank, no "<" of a printed object; no hexadecimal address; no
  # table row known by its number alone.
  if(NOT name MATCHES "^[A-Za-z0-9_./-]+$" OR name MATCHES "0x[0-9A-Fa-f]+"
     OR name MATCHES "/[0-9]+$" OR length GREATER 120)
    string(APPEND faults "  ${name}\n")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "ctest -N listed no test:\n${out}")
endif()
if(faults)
  message(FATAL_ERROR "Test names that hold bytes or are not readable:\n${faults}")
endif()
message(STATUS "Every test name is readable.")
