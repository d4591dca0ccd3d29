# Checks that the libraries stand in layers: no cycle among the links that
# the CMakeLists declare, no #include of a library's header from a library
# that does not link it (directly or through others), and no source or
# header of the product that no target names (the CMakeLists list headers
# with their library, so a header-only file has a layer too).
#
#   cmake -P scripts/check-layers.cmake
#
# It configures the project in a scratch directory (nothing is built), reads
# the link graph that --graphviz writes and the source list of every target,
# and fails with a message naming the cycle, the include or the file.
#
# The same file serves as the hook that the scratch configure includes after
# project(): at the end of the top directory it writes every target's
# sources, so that the script needs no table of its own.

cmake_minimum_required(VERSION 3.25)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  # Inside the scratch configure: list "target|absolute source" lines.
  function(kvl_layers_dump_sources)
    set(lines "")
    set(dirs "${CMAKE_SOURCE_DIR}")
    while(dirs)
      list(POP_FRONT dirs dir)
      get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
      list(APPEND dirs ${subdirs})
      get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
      foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        get_target_property(base ${target} SOURCE_DIR)
        if(NOT sources)
          continue()
        endif()
        foreach(source IN LISTS sources)
          if(source MATCHES "^\\$<")
            continue()
          endif()
          get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${base}")
          string(APPEND lines "${target}|${path}\n")
        endforeach()
      endforeach()
    endwhile()
    file(WRITE "${KVL_LAYERS_SOURCES}" "${lines}")
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kvl_layers_dump_sources)
  return()
endif()

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(tmp "$ENV{TMPDIR}")
else()
  set(tmp "/tmp")
endif()
string(RANDOM LENGTH 10 tag)
set(work "${tmp}/kvl-layers-${tag}")
file(MAKE_DIRECTORY "${work}/graph")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${source_dir}" -B "${work}/build"
          "--graphviz=${work}/graph/deps.dot"
          "-DCMAKE_PROJECT_INCLUDE=${CMAKE_CURRENT_LIST_FILE}"
          "-DKVL_LAYERS_SOURCES=${work}/sources.txt"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "The project could not be configured:\n${output}")
endif()

# The declared links between the project's own targets ("a -> b" in the
# comments of the graph; imported targets carry "::").
file(STRINGS "${work}/graph/deps.dot" edge_lines REGEX "// [^ ]+ -> [^ ]+$")
file(STRINGS "${work}/sources.txt" source_lines)
file(REMOVE_RECURSE "${work}")

set(nodes "")
foreach(line IN LISTS edge_lines)
  string(REGEX MATCH "// ([^ ]+) -> ([^ ]+)$" _ "${line}")
  set(from "${CMAKE_MATCH_1}")
  set(to "${CMAKE_MATCH_2}")
  if(from STREQUAL to OR from MATCHES "::" OR to MATCHES "::")
    continue()
  endif()
  list(APPEND nodes ${from} ${to})
  list(APPEND "links_${from}" ${to})
endforeach()
list(REMOVE_DUPLICATES nodes)

# No cycle: take away, again and again, the targets that link nothing that is
# left; whatever cannot be taken away lies on a cycle.
set(left ${nodes})
set(removed TRUE)
while(removed)
  set(removed FALSE)
  foreach(node IN LISTS left)
    set(leaf TRUE)
    foreach(to IN LISTS "links_${node}")
      if(to IN_LIST left)
        set(leaf FALSE)
        break()
      endif()
    endforeach()
    if(leaf)
      list(REMOVE_ITEM left ${node})
      set(removed TRUE)
    endif()
  endforeach()
endwhile()
# Targets that only link into a cycle are not part of it: take away, in the
# same way, those that nothing left links.
set(removed TRUE)
while(removed)
  set(removed FALSE)
  foreach(node IN LISTS left)
    set(linked FALSE)
    foreach(other IN LISTS left)
      if(node IN_LIST "links_${other}")
        set(linked TRUE)
        break()
      endif()
    endforeach()
    if(NOT linked)
      list(REMOVE_ITEM left ${node})
      set(removed TRUE)
    endif()
  endforeach()
endwhile()
if(left)
  set(detail "")
  foreach(node IN LISTS left)
    set(inside "")
    foreach(to IN LISTS "links_${node}")
      if(to IN_LIST left)
        list(APPEND inside ${to})
      endif()
    endforeach()
    string(APPEND detail "  ${node} -> ${inside}\n")
  endforeach()
  message(FATAL_ERROR "The libraries link in a cycle:\n${detail}")
endif()

# Which targets list each file. The CMakeLists list headers too, so a header
# belongs to the library that names it, whether a source of the same name
# stands beside it or it is a header-only file.
set(owned "")
foreach(line IN LISTS source_lines)
  string(REPLACE "|" ";" parts "${line}")
  list(GET parts 0 target)
  list(GET parts 1 path)
  file(RELATIVE_PATH rel "${source_dir}" "${path}")
  if(rel MATCHES "^\\.\\./" OR rel MATCHES "^tests/")
    continue()
  endif()
  list(APPEND "owners_${rel}" ${target})
  list(APPEND owned ${rel})
endforeach()
list(REMOVE_DUPLICATES owned)

# Every source and header of the product belongs to a target: the CMakeLists
# name their files one by one, and a new file left out of them would only
# show as a link error somewhere else, or, for a header, escape the include
# check below. The product's folders are the top folders of the files that
# the targets list.
set(product_dirs "")
foreach(rel IN LISTS owned)
  string(REGEX MATCH "^[^/]+/" top "${rel}")
  list(APPEND product_dirs ${top})
endforeach()
list(REMOVE_DUPLICATES product_dirs)
set(patterns "")
foreach(dir IN LISTS product_dirs)
  list(APPEND patterns "${source_dir}/${dir}*.cpp" "${source_dir}/${dir}*.h")
endforeach()
file(GLOB_RECURSE product_sources RELATIVE "${source_dir}" ${patterns})
set(unlisted "")
foreach(rel IN LISTS product_sources)
  if(NOT rel IN_LIST owned)
    string(APPEND unlisted "  ${rel}\n")
  endif()
endforeach()
if(unlisted)
  message(FATAL_ERROR "Files that no CMakeLists names:\n${unlisted}")
endif()

function(kvl_reaches from to result)
  set(seen ${from})
  set(queue ${from})
  while(queue)
    list(POP_FRONT queue node)
    foreach(next IN LISTS "links_${node}")
      if(next STREQUAL to)
        set(${result} TRUE PARENT_SCOPE)
        return()
      endif()
      if(NOT next IN_LIST seen)
        list(APPEND seen ${next})
        list(APPEND queue ${next})
      endif()
    endforeach()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

set(faults "")
foreach(rel IN LISTS owned)
  get_filename_component(dir "${rel}" DIRECTORY)
  file(STRINGS "${source_dir}/${rel}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(include IN LISTS includes)
    string(REGEX MATCH "[\"<]([^\">]+)[\">]" _ "${include}")
    set(name "${CMAKE_MATCH_1}")
    # As the compiler looks: a quoted name beside the including file first,
    # then (angle brackets too) from the top of the tree, the one include
    # directory of the project. Names that lie outside the tree are not ours.
    set(bases "${source_dir}")
    if(include MATCHES "include[ \t]*\"")
      set(bases "${source_dir}/${dir}" "${source_dir}")
    endif()
    set(included "")
    foreach(base IN LISTS bases)
      get_filename_component(path "${name}" ABSOLUTE BASE_DIR "${base}")
      if(EXISTS "${path}")
        file(RELATIVE_PATH included "${source_dir}" "${path}")
        break()
      endif()
    endforeach()
    if(NOT included OR NOT DEFINED "owners_${included}")
      continue()
    endif()
    foreach(from IN LISTS "owners_${rel}")
      set(reached FALSE)
      foreach(to IN LISTS "owners_${included}")
        if(to STREQUAL from)
          set(reached TRUE)
        else()
          kvl_reaches(${from} ${to} reached)
        endif()
        if(reached)
          break()
        endif()
      endforeach()
      if(NOT reached)
        string(REPLACE ";" ", " to "${owners_${included}}")
        string(APPEND faults "  ${rel} (${from}) includes ${name} (${to})\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Files include headers of libraries that theirs does not link:\n"
                      "${faults}")
endif()

list(LENGTH nodes count)
message(STATUS "Layers hold: ${count} targets link without a cycle, and every include follows a link.")
