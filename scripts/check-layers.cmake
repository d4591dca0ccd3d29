# Checks that the libraries stand in layers: the folders in the order of the
# table below, no cycle among the links that the CMakeLists declare, no link
# or #include against the order, no #include of a library's header from a
# library that does not link it (directly or through others), no #include
# through a macro, no include directory of a target but the top folder, and
# no source or header of the product that no target names (the CMakeLists
# list headers with their library, so a header-only file has a layer too).
#
#   cmake -P scripts/check-layers.cmake
#
# It configures the project in a scratch directory (nothing is built), reads
# the link graph that --graphviz writes and the sources, folder and include
# directories of every target, and fails with a message naming the cycle,
# the link, the include, the directory or the file.
#
# The same file serves as the hook that the scratch configure includes after
# project(): at the end of the top directory it writes what it finds of every
# target, so that the script needs no list of targets of its own.

# The layers, each product folder with the folders below it that its files
# may include and its targets link (its own folder is always allowed):
# platform at the bottom; shell and runner above it, side by side; forms
# above shell; app on top; the stand-in engine apart from all of them. A
# folder that holds targets and stands in no row fails the check, so a new
# folder gets its place here.
set(kvl_layers
  "platform|"
  "shell|platform"
  "runner|platform"
  "forms|shell,platform"
  "app|forms,shell,runner,platform"
  "engine|")

cmake_minimum_required(VERSION 3.25)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  # Inside the scratch configure, at the end of the top directory, for
  # every target: "target|absolute source" lines into one file, and into
  # another "target|dir|<its folder>" and "target|include|<directory>"
  # lines, every include directory it adds, by include_directories(),
  # target_include_directories() or an -I style compile option, and those
  # of the compile flags (CMAKE_CXX_FLAGS and the like) of every folder
  # ("*" for the target).
  function(kvl_layers_dump)
    set(sources_text "")
    set(lines "")
    set(dirs "${CMAKE_SOURCE_DIR}")
    while(dirs)
      list(POP_FRONT dirs dir)
      string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
      foreach(variable IN ITEMS CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_C_FLAGS_${config}
                                CMAKE_CXX_FLAGS_${config})
        get_directory_property(flags DIRECTORY "${dir}" DEFINITION ${variable})
        separate_arguments(options UNIX_COMMAND "${flags}")
        kvl_layers_option_dirs("*" "${dir}" "${options}" lines)
      endforeach()
      get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
      list(APPEND dirs ${subdirs})
      get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
      foreach(target IN LISTS targets)
        get_target_property(base ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
          if(sources AND NOT source MATCHES "^\\$<")
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${base}")
            string(APPEND sources_text "${target}|${path}\n")
          endif()
        endforeach()
        string(APPEND lines "${target}|dir|${base}\n")
        foreach(property IN ITEMS INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES
                                  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
          get_target_property(includes ${target} ${property})
          foreach(include IN LISTS includes)
            if(include)
              kvl_layers_strip_genex("${include}" include)
              get_filename_component(path "${include}" ABSOLUTE BASE_DIR "${base}")
              string(APPEND lines "${target}|include|${path}\n")
            endif()
          endforeach()
        endforeach()
        foreach(property IN ITEMS COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS)
          get_target_property(options ${target} ${property})
          if(options)
            kvl_layers_option_dirs(${target} "${base}" "${options}" lines)
          endif()
        endforeach()
      endforeach()
    endwhile()
    file(WRITE "${KVL_LAYERS_SOURCES}" "${sources_text}")
    file(WRITE "${KVL_LAYERS_TARGETS}" "${lines}")
  endfunction()
  # The text of a generator expression's arguments ($<BUILD_INTERFACE:dir>
  # gives dir), so a directory given through one is still seen.
  function(kvl_layers_strip_genex text result)
    string(REGEX REPLACE "\\$<[A-Za-z_]+:" "" text "${text}")
    string(REPLACE ">" "" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
  endfunction()
  # Appends "target|include|<directory>" for the -I, -iquote, -isystem and
  # -idirafter options (joined or apart) among options.
  function(kvl_layers_option_dirs target base options lines_var)
    set(lines "${${lines_var}}")
    set(next FALSE)
    foreach(option IN LISTS options)
      kvl_layers_strip_genex("${option}" option)
      set(dir "")
      if(next)
        set(dir "${option}")
        set(next FALSE)
      elseif(option MATCHES "^-(I|iquote|isystem|idirafter)$")
        set(next TRUE)
      elseif(option MATCHES "^-(I|iquote|isystem|idirafter)(.+)$")
        set(dir "${CMAKE_MATCH_2}")
      endif()
      if(NOT dir STREQUAL "")
        get_filename_component(path "${dir}" ABSOLUTE BASE_DIR "${base}")
        string(APPEND lines "${target}|include|${path}\n")
      endif()
    endforeach()
    set(${lines_var} "${lines}" PARENT_SCOPE)
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kvl_layers_dump)
  return()
endif()

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(tmp "$ENV{TMPDIR}")
else()
  set(tmp "/tmp")
endif()
# The random part is seeded by the clock's second: the tree's path keeps two
# checks of different trees started at once apart.
string(RANDOM LENGTH 10 tag)
string(MD5 path_tag "${source_dir}")
string(SUBSTRING "${path_tag}" 0 8 path_tag)
string(APPEND tag "-${path_tag}")
set(work "${tmp}/kvl-layers-${tag}")
file(MAKE_DIRECTORY "${work}/graph")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${source_dir}" -B "${work}/build"
          "--graphviz=${work}/graph/deps.dot"
          "-DCMAKE_PROJECT_INCLUDE=${CMAKE_CURRENT_LIST_FILE}"
          "-DKVL_LAYERS_SOURCES=${work}/sources.txt"
          "-DKVL_LAYERS_TARGETS=${work}/targets.txt"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "The project could not be configured:\n${output}")
endif()

# The declared links between the project's own targets ("a -> b" in the
# comments of the graph; imported targets carry "::").
file(STRINGS "${work}/graph/deps.dot" edge_lines REGEX "// [^ ]+ -> [^ ]+$")
file(STRINGS "${work}/sources.txt" source_lines)
file(STRINGS "${work}/targets.txt" target_lines)
file(REMOVE_RECURSE "${work}")

# The table: "below_<folder>" holds the folders that folder stands on.
set(layer_folders "")
foreach(row IN LISTS kvl_layers)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 folder)
  list(LENGTH parts count)
  set("below_${folder}" "")
  if(count GREATER 1)
    list(GET parts 1 below)
    string(REPLACE "," ";" "below_${folder}" "${below}")
  endif()
  list(APPEND layer_folders ${folder})
endforeach()

# The folder a path of the tree lies in: its first part ("shell" for
# shell/plots/Plotf.h), "." for the top folder. The tests and the top
# folder's targets (kvl_dist gathers the programs) stand above everything.
function(kvl_folder_of rel result)
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()

# Whether folder "from" may include or link what lies in folder "to".
function(kvl_layer_allows from to result)
  if(from STREQUAL to OR from MATCHES "^(tests|\\.)$" OR to IN_LIST "below_${from}")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Every target's folder; every target of the product stands in the table,
# and adds no include directory but the top folder of the tree: the
# includes are checked as the compiler finds them from there and from the
# including file's own folder, and another directory would let a file reach
# a header under a name this check does not follow.
set(targets "")
set(unplaced "")
set(faults "")
foreach(line IN LISTS target_lines)
  string(REGEX MATCH "^([^|]+)\\|([a-z]+)\\|(.*)$" _ "${line}")
  set(target "${CMAKE_MATCH_1}")
  set(kind "${CMAKE_MATCH_2}")
  set(path "${CMAKE_MATCH_3}")
  file(RELATIVE_PATH rel "${source_dir}" "${path}")
  if(kind STREQUAL "dir")
    kvl_folder_of("${rel}" folder)
    set("folder_${target}" "${folder}")
    list(APPEND targets ${target})
    if(NOT folder MATCHES "^(tests|\\.)$" AND NOT folder IN_LIST layer_folders)
      string(APPEND unplaced "  ${target} in ${folder}/\n")
    endif()
    continue()
  endif()
  if(target STREQUAL "*")
    set(folder "")
  else()
    set(folder "${folder_${target}}")
  endif()
  if(folder STREQUAL "tests" OR rel STREQUAL "" OR rel MATCHES "^\\.\\./")
    continue()
  endif()
  if(target STREQUAL "*")
    string(APPEND faults "  the compile flags add the include directory ${rel}\n")
  else()
    string(APPEND faults "  ${target} (${folder}) adds the include directory ${rel}\n")
  endif()
endforeach()
if(unplaced)
  message(FATAL_ERROR "Targets in folders that have no row in the table of layers "
                      "(scripts/check-layers.cmake):\n${unplaced}")
endif()
if(faults)
  message(FATAL_ERROR "Include directories inside the tree other than its top folder:\n"
                      "${faults}")
endif()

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

# No link against the order of the layers, whether or not it makes a cycle.
foreach(from IN LISTS nodes)
  foreach(to IN LISTS "links_${from}")
    if(NOT DEFINED "folder_${from}" OR NOT DEFINED "folder_${to}")
      continue()
    endif()
    kvl_layer_allows("${folder_${from}}" "${folder_${to}}" allowed)
    if(NOT allowed)
      string(APPEND faults "  ${from} (${folder_${from}}) links ${to} (${folder_${to}})\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Links against the order of the layers:\n${faults}")
endif()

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

# An include names its header in quotes or angle brackets: a name that a
# macro gives is known only to the compiler, so the check could not follow
# it. (%: is the digraph of #.)
set(faults "")
foreach(rel IN LISTS owned)
  file(STRINGS "${source_dir}/${rel}" lines REGEX "^[ \t]*(#|%:)[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*(#|%:)[ \t]*include[ \t]*[\"<]")
      string(APPEND faults "  ${rel}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes through a macro, which the check cannot follow:\n${faults}")
endif()

set(faults "")
set(order_faults "")
foreach(rel IN LISTS owned)
  get_filename_component(dir "${rel}" DIRECTORY)
  kvl_folder_of("${rel}" from_folder)
  file(STRINGS "${source_dir}/${rel}" includes REGEX "^[ \t]*(#|%:)[ \t]*include[ \t]*[\"<]")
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
    kvl_folder_of("${included}" to_folder)
    kvl_layer_allows("${from_folder}" "${to_folder}" allowed)
    if(NOT allowed)
      string(APPEND order_faults "  ${rel} (${from_folder}) includes ${name} (${to_folder})\n")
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
set(message "")
if(order_faults)
  string(APPEND message "Files include headers of a layer above their own, or beside it:\n"
                        "${order_faults}")
endif()
if(faults)
  string(APPEND message "Files include headers of libraries that theirs does not link:\n"
                        "${faults}")
endif()
if(message)
  message(FATAL_ERROR "${message}")
endif()

list(LENGTH nodes count)
message(STATUS "Layers hold: ${count} targets link without a cycle and in the order of the "
               "layers, and every include follows a link and that order.")
