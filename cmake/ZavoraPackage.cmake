# The SDK's CMake package (find_package(Zavora) gives Zavora::core, Zavora::ogl, Zavora::gui) and
# the Debian package made by CPack (`make package`).
include(CMakePackageConfigHelpers)
set(ZAVORA_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zavora)

install(EXPORT ZavoraTargets NAMESPACE Zavora:: DESTINATION ${ZAVORA_INSTALL_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(cmake/ZavoraConfig.cmake.in ${CMAKE_BINARY_DIR}/ZavoraConfig.cmake
  INSTALL_DESTINATION ${ZAVORA_INSTALL_CMAKE_DIR}
  PATH_VARS ZAVORA_INSTALL_PLUGIN_DIR)
# Plug-ins are built against one host release: a package of another major version does not match.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZavoraConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ZavoraConfig.cmake ${CMAKE_BINARY_DIR}/ZavoraConfigVersion.cmake
  DESTINATION ${ZAVORA_INSTALL_CMAKE_DIR} COMPONENT Development)

# One Debian package with the viewer, the libraries, the plug-in and the SDK (headers, CMake and
# pkg-config files). Its dependencies are worked out from the installed binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zavora developers <zavora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Graph viewer with a neighbourhood highlighter, and its plug-in SDK")
set(CPACK_PACKAGE_DESCRIPTION
  "The zavora viewer and command line, the host libraries libzavora-core, libzavora-db, libzavora-ogl and libzavora-gui, the neighbourhood highlighter plug-in, and the headers, CMake package and pkg-config files to build plug-ins against them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own libraries are found by the run paths; dpkg-shlibdeps must look there too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Debug information stays in the build folder; the package carries stripped binaries.
set(CPACK_STRIP_FILES ON)
include(CPack)
