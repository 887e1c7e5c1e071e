/*
 * Default read and write for a format module that lacks one of the two directions: each fails with
 * one line built from the location and description().name, and leaves info or files untouched.
 */
#include "host/core/formats/GraphFormatModule.h"

namespace zvr {

Graph* GraphFormatModule::read(const std::string&, const std::string& sourceName, const GraphReadOptions&,
                               std::string& error, GraphFileInfo&) const {
  error = sourceName + ": " + description().name + " files are written here, not read";
  return nullptr;
}

bool GraphFormatModule::write(Graph*, const GraphWriteOptions&, const std::string& path, std::vector<GraphOutputFile>&,
                              std::string& error) const {
  error = path + ": " + description().name + " files are read here, not written";
  return false;
}

} // namespace zvr
