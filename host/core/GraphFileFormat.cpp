/*
 * Finds the format module for a name or for the bytes of a file and uses it to read a graph.
 * importGraphFile asks for a registered source first; otherwise it loads the bytes and passes them
 * to importGraphBytes, which decodes them, detects the format from the content and lets the module
 * build the graph. Both paths add the degree properties last and give the graph to the caller, who
 * owns it.
 */
#include "host/core/GraphFileFormat.h"

#include "host/core/DegreeProperties.h"
#include "host/core/Graph.h"
#include "host/core/formats/GraphFormatRegistry.h"
#include "host/core/formats/GraphSource.h"
#include "host/core/internal/GraphFileBytes.h"

#include <memory>

namespace zvr {

std::string graphFormatName(GraphFormat format) {
  const GraphFormatModule* module = findGraphFormat(format);
  return module ? module->description().name : "unknown";
}

std::string supportedGraphFormats() { return graphFormatList(false) + "; any of them gzip-compressed (.gz)"; }

GraphFormat graphFormatFromName(const std::string& fileName) {
  const GraphFormatModule* module = graphFormatForFileName(fileName);
  return module ? module->description().format : GraphFormat::UNKNOWN;
}

GraphFormat detectGraphFormat(const std::string& bytes, const std::string& nameHint) {
  const GraphFormatModule* module = detectGraphFormatModule(bytes, nameHint);
  return module ? module->description().format : GraphFormat::UNKNOWN;
}

// Text other than the three words leaves `header` as it was.
bool parseCsvHeader(const std::string& text, CsvHeader& header) {
  if (text == "yes") header = CsvHeader::YES;
  else if (text == "no") header = CsvHeader::NO;
  else if (text == "auto") header = CsvHeader::AUTO;
  else return false;
  return true;
}

Graph* importGraphBytes(std::string bytes, const std::string& sourceName, std::string& errorMessage, GraphFileInfo* info,
                        const GraphReadOptions& options) {
  GraphFileInfo local;
  // Without an `info` from the caller a local one takes its place, so the code below need not test
  // for null. The reset keeps results of an earlier read from surviving in a reused object.
  GraphFileInfo& out = info ? *info : local;
  out = GraphFileInfo();
  // The one byte source: gzip inflated once within its limit, UTF-16/32 text decoded, a byte-order
  // mark dropped (the file path has done it already; decoding plain UTF-8 again changes nothing).
  if (!internal::decodeGraphBytes(bytes, sourceName, errorMessage, &out.compressed)) return nullptr;
  const GraphFormatModule* module = detectGraphFormatModule(bytes, sourceName);
  if (module == nullptr || !module->description().capabilities.read) {
    errorMessage = sourceName + ": not a graph file of a known format; readable are " + supportedGraphFormats();
    return nullptr;
  }
  out.format = module->description().format;
  out.formatName = module->description().name;
  // Held by a smart pointer until the end, so the graph is freed if adding the properties throws.
  std::unique_ptr<Graph> graph(module->read(bytes, sourceName, options, errorMessage, out));
  if (!graph) return nullptr;
  addDegreeProperties(graph.get());
  return graph.release();
}

Graph* importGraphFile(const std::string& path, std::string& errorMessage, GraphFileInfo* info,
                       const GraphReadOptions& options) {
  if (std::shared_ptr<GraphSource> source = graphSourceFor(path)) {
    GraphFileInfo local;
    GraphFileInfo& out = info ? *info : local;
    out = GraphFileInfo();
    std::unique_ptr<Graph> graph(source->read(path, options, errorMessage, out));
    if (!graph) return nullptr;
    addDegreeProperties(graph.get());
    return graph.release();
  }
  std::string bytes;
  bool compressed = false;
  if (!internal::readGraphFileBytes(path, bytes, errorMessage, &compressed)) return nullptr;
  Graph* graph = importGraphBytes(std::move(bytes), path, errorMessage, info, options);
  // importGraphBytes resets `info` and gets bytes that are already inflated, so it cannot tell
  // that the file was compressed. The flag from reading the file has to be put back after that
  // call, not before it.
  if (graph && info) info->compressed = compressed;
  return graph;
}

} // namespace zvr
