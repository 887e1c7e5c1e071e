# Helpers shared by the project's CMakeLists.

# Public headers reach a library's users as "host/LIB/X.h" through a tree of links in the build
# folder (include/zavora once installed); its internal/ folder only through a private tree of the
# library itself. So neither the build's own targets nor an SDK user can include another library's
# internals, while every #include keeps its "host/LIB/X.h" spelling.
#
# zavora_library_headers(TARGET) links the headers listed in TARGET's sources (*.h, and the *.cxx
# template bodies they include) into those trees, sets TARGET's include folders and installs the
# public ones. Call it after the add_library() that lists the sources.
set(ZAVORA_PUBLIC_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
set(ZAVORA_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/zavora)

function(zavora_library_headers target)
  file(RELATIVE_PATH folder ${ZAVORA_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  set(private_dir ${CMAKE_CURRENT_BINARY_DIR}/private-include)
  get_target_property(sources ${target} SOURCES)
  set(has_internal OFF)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(h|cxx)$")
      continue()
    endif()
    if(source MATCHES "^internal/")
      set(link ${private_dir}/${folder}/${source})
      set(has_internal ON)
    else()
      set(link ${ZAVORA_PUBLIC_INCLUDE_DIR}/${folder}/${source})
      get_filename_component(subfolder ${source} DIRECTORY)
      install(FILES ${source} DESTINATION ${ZAVORA_INSTALL_INCLUDE_DIR}/${folder}/${subfolder} COMPONENT Development)
    endif()
    get_filename_component(link_dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${link_dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${link} SYMBOLIC)
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE
      $<BUILD_INTERFACE:${ZAVORA_PUBLIC_INCLUDE_DIR}> $<INSTALL_INTERFACE:${ZAVORA_INSTALL_INCLUDE_DIR}>)
  else()
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${ZAVORA_PUBLIC_INCLUDE_DIR}> $<INSTALL_INTERFACE:${ZAVORA_INSTALL_INCLUDE_DIR}>)
    if(has_internal)
      target_include_directories(${target} PRIVATE ${private_dir})
    endif()
  endif()
endfunction()

# A white-box test or benchmark of LIBRARY that reaches into its internal/ folder says so here;
# nothing else can.
function(zavora_reach_internals target library)
  get_target_property(library_dir ${library} BINARY_DIR)
  target_include_directories(${target} PRIVATE ${library_dir}/private-include)
endfunction()

# The folders outside host/ (the plug-in, the viewer, the tests and benchmarks) include their own
# files as "app/X.h", "tests/support/X.h", ...: this tree links those folders and nothing of host/.
set(ZAVORA_COMPONENT_INCLUDE_DIR ${CMAKE_BINARY_DIR}/component-include)
foreach(folder app interactors tests bench)
  file(MAKE_DIRECTORY ${ZAVORA_COMPONENT_INCLUDE_DIR})
  file(CREATE_LINK ${ZAVORA_SOURCE_ROOT}/${folder} ${ZAVORA_COMPONENT_INCLUDE_DIR}/${folder} SYMBOLIC)
endforeach()

# Adds the listed folders (relative to the current source folder), which must exist: a missing
# folder is a broken checkout, not an optional part.
function(zavora_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt is missing")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# Installs a host library for SDK users as Zavora::NAME (export set ZavoraTargets, see
# cmake/ZavoraPackage.cmake): a shared one with its SONAME version (libzavora-NAME.so.ZAVORA_SOVERSION) and a
# pkg-config file zavora-NAME.pc requiring PKG_REQUIRES.
function(zavora_install_library target name)
  cmake_parse_arguments(ARG "" "" "PKG_REQUIRES" ${ARGN})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  add_library(Zavora::${name} ALIAS ${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${target} PROPERTIES
      VERSION ${ZAVORA_SOVERSION}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
      SOVERSION ${ZAVORA_SOVERSION}
      INSTALL_RPATH "$ORIGIN")
  endif()
  install(TARGETS ${target} EXPORT ZavoraTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  if(type STREQUAL "SHARED_LIBRARY")
    list(JOIN ARG_PKG_REQUIRES " " ZAVORA_PC_REQUIRES)
    set(ZAVORA_PC_NAME ${target})
    get_target_property(ZAVORA_PC_LIB ${target} OUTPUT_NAME)
    file(RELATIVE_PATH ZAVORA_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
    string(REGEX REPLACE "/$" "" ZAVORA_PC_TO_PREFIX "${ZAVORA_PC_TO_PREFIX}")
    configure_file(${ZAVORA_SOURCE_ROOT}/cmake/zavora.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${target}.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${target}.pc
      DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
  endif()
endfunction()
