# The graph format modules, read from their registration lines in
# host/core/formats/GraphFormatRegistry.cpp: the library's sources and the fuzz targets follow from
# them, and a new line there reconfigures the build.
set(ZAVORA_GRAPH_FORMAT_REGISTRY ${ZAVORA_SOURCE_ROOT}/host/core/formats/GraphFormatRegistry.cpp)

# zavora_registered_graph_formats(OUT): the factories the registry lists ("dotFormat", ...), in its order.
function(zavora_registered_graph_formats out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZAVORA_GRAPH_FORMAT_REGISTRY})
  file(STRINGS ${ZAVORA_GRAPH_FORMAT_REGISTRY} lines REGEX "^[ \t]*ZAVORA_GRAPH_FORMAT\\([A-Za-z0-9_]+\\)")
  set(factories)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*ZAVORA_GRAPH_FORMAT\\(([A-Za-z0-9_]+)\\).*" "\\1" factory "${line}")
    list(APPEND factories ${factory})
  endforeach()
  if(NOT factories)
    message(FATAL_ERROR "no ZAVORA_GRAPH_FORMAT(...) line in ${ZAVORA_GRAPH_FORMAT_REGISTRY}")
  endif()
  set(${out} ${factories} PARENT_SCOPE)
endfunction()

# zavora_graph_format_file(FACTORY OUT): the module's file name without extension ("dotFormat": "DotFormat").
function(zavora_graph_format_file factory out)
  string(SUBSTRING ${factory} 0 1 first)
  string(SUBSTRING ${factory} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(${out} ${first}${rest} PARENT_SCOPE)
endfunction()

# zavora_graph_format_name(FACTORY OUT): its short name in lower case ("graphmlFormat": "graphml"),
# which findGraphFormat() takes for the module's own name.
function(zavora_graph_format_name factory out)
  string(REGEX REPLACE "Format$" "" name ${factory})
  string(TOLOWER ${name} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()
