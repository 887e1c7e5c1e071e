/*
 * Hands the bytes to the reader of their format, and reports empty input or any other format
 * through errorMessage and a null result.
 */
#include "host/core/IgraphImport.h"

#include "host/core/GmlImport.h"
#include "host/core/GraphmlImport.h"
#include "host/core/PajekImport.h"

namespace zvr {

Graph* importWithIgraph(GraphFormat format, const std::string& bytes, const std::string& sourceName,
                        std::string& errorMessage, GraphFileInfo& info) {
  // Checked before the format, so empty bytes are reported as an empty file whatever the format
  // is.
  if (bytes.empty()) {
    errorMessage = sourceName + ": the file is empty";
    return nullptr;
  }
  switch (format) {
  case GraphFormat::GRAPHML: return importGraphml(bytes, sourceName, errorMessage, info);
  case GraphFormat::GML: return importGml(bytes, sourceName, errorMessage, info);
  case GraphFormat::PAJEK: return importPajek(bytes, sourceName, errorMessage, info);
  default: break;
  }
  errorMessage = sourceName + ": not a GraphML, GML or Pajek file";
  return nullptr;
}

} // namespace zvr
