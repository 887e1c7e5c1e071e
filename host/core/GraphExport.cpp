/*
 * Renders a graph into the bytes of one or more output files in memory and then hands the finished
 * set to a single writer call. The format module comes from the registry, by format or by file
 * name, and files whose names end in .gz are compressed before the hand-over, so a failure to
 * render or compress returns before the writer is called. A location claimed by a graph source
 * takes another path: that source writes the graph itself. graphText runs the same module without
 * a path and returns its text uncompressed.
 */
#include "host/core/GraphExport.h"

#include "host/core/formats/GraphFormatRegistry.h"
#include "host/core/formats/GraphSource.h"
#include "host/core/internal/OutputFiles.h"

#include <zlib.h>

#include <cstring>
#include <memory>

namespace zvr {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool gzip(const std::string& input, std::string& output) {
  z_stream stream;
  std::memset(&stream, 0, sizeof(stream));
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound gives the worst case, so one deflate call can finish the stream; the extra 32
  // bytes also keep the buffer from being empty when its first byte is addressed.
  output.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(&output[0]);
  stream.avail_out = static_cast<uInt>(output.size());
  const int status = deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  // Z_STREAM_END alone means that the whole stream, trailer included, fitted; Z_OK here would mean
  // the output ran out of room.
  return status == Z_STREAM_END;
}

/// Hands the finished bytes of every output file to the one place that writes files: all of them
/// whole or none (an edge list and its node table are one graph); a FIFO or a device is written
/// in place, never replaced by a regular file.
bool writeOutputs(const std::vector<GraphOutputFile>& files, std::string& error) {
  std::vector<internal::OutputFile> outputs;
  outputs.reserve(files.size());
  for (const GraphOutputFile& file : files) outputs.push_back(internal::OutputFile{file.path, file.bytes});
  return internal::writeOutputFiles(outputs, error);
}

std::string writableExtensions() {
  std::string out;
  for (const GraphFormatModule* module : graphFormatModules())
    if (module->description().capabilities.write)
      for (const std::string& extension : module->description().extensions) out += (out.empty() ? "." : ", .") + extension;
  return out;
}

} // namespace

bool isWritableGraphFormat(GraphFormat format) {
  const GraphFormatModule* module = findGraphFormat(format);
  return module != nullptr && module->description().capabilities.write;
}

std::string csvNodeTablePath(const std::string& path) {
  std::string base = path, suffix;
  // The .gz is set aside so that the real extension is found: "edges.csv.gz" becomes "edges.csv"
  // and ends as "edges.nodes.csv.gz".
  if (endsWith(base, ".gz")) {
    base.resize(base.size() - 3);
    suffix = ".gz";
  }
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  std::string extension = ".csv";
  // A dot counts only after the last slash. In "run.1/edges" it belongs to the directory, so the
  // default extension stays and the result is "run.1/edges.nodes.csv".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = base.substr(dot);
    base.resize(dot);
  }
  return base + ".nodes" + extension + suffix;
}

std::string graphText(Graph* graph, GraphFormat format, const GraphWriteOptions& options, std::string* nodeTable) {
  const GraphFormatModule* module = findGraphFormat(format);
  std::vector<GraphOutputFile> files;
  std::string error;
  if (module == nullptr || !module->write(graph, options, std::string(), files, error) || files.empty()) return std::string();
  // A format that yields a single file leaves nodeTable as the caller set it.
  if (nodeTable && files.size() > 1) *nodeTable = files[1].bytes;
  return files[0].bytes;
}

bool exportGraph(Graph* graph, const std::string& path, std::string& errorMessage, const GraphFormatModule& module,
                 const GraphWriteOptions& options) {
  std::vector<GraphOutputFile> files;
  if (!module.write(graph, options, path, files, errorMessage)) return false;
  for (GraphOutputFile& file : files) {
    std::string packed;
    // The name tested is the file's own, not `path`, since a module may return several files.
    if (!endsWith(file.path, ".gz")) continue;
    if (!gzip(file.bytes, packed)) {
      errorMessage = file.path + ": cannot compress the graph";
      return false;
    }
    file.bytes.swap(packed);
  }
  return writeOutputs(files, errorMessage);
}

bool exportGraph(Graph* graph, const std::string& path, std::string& errorMessage, GraphFormat format,
                 const GraphWriteOptions& options) {
  // Asked first, so for such a location `format` and `options` play no part.
  if (std::shared_ptr<GraphSource> source = graphSourceFor(path)) return source->write(graph, path, errorMessage);
  const GraphFormatModule* module = format == GraphFormat::UNKNOWN ? graphFormatForFileName(path) : findGraphFormat(format);
  if (module == nullptr || !module->description().capabilities.write) {
    errorMessage = path + ": cannot tell the format to write from the name; write " + writableExtensions() +
                   " (each optionally followed by .gz)";
    return false;
  }
  return exportGraph(graph, path, errorMessage, *module, options);
}

} // namespace zvr
