/*
 * Lets commands take a file or a standard stream through the same calls. Reading passes a path to
 * the importer, or gathers standard input in memory and imports the bytes. Writing settles the
 * format before any output, then exports to the file or sends the module's bytes to standard
 * output. Failures there are gathered at the end by finishStandardOutput; for a closed pipe to
 * reach it, reportBrokenPipes must have run before the write.
 */
#include "app/GraphStreams.h"

#include "host/core/Graph.h"
#include "host/core/formats/GraphFormatRegistry.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zavora {

// Appends in pieces of up to 65536 bytes, keeping what `bytes` already held. A count of zero means
// either the end or a failure, so the stream's error flag decides which.
bool readStandardInput(std::string& bytes, std::string& error) {
  char buffer[1 << 16];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0) bytes.append(buffer, count);
  if (!std::ferror(stdin)) return true;
  error = std::string("<stdin>: ") + std::strerror(errno);
  return false;
}

zvr::Graph* readGraphArgument(const std::string& path, std::string& error, zvr::GraphFileInfo* info,
                              const zvr::GraphReadOptions& options) {
  if (!isStandardStream(path)) return zvr::importGraphFile(path, error, info, options);
  std::string bytes;
  if (!readStandardInput(bytes, error)) return nullptr;
  return zvr::importGraphBytes(std::move(bytes), "<stdin>", error, info, options);
}

bool checkWritableFormat(const std::string& formatName, std::string& error) {
  if (formatName.empty()) return true;
  const zvr::GraphFormatModule* module = zvr::findGraphFormat(formatName);
  // A format that can be read but not written is refused with the same message as an unknown name.
  if (module != nullptr && module->description().capabilities.write) return true;
  error = "unknown format to write '" + formatName + "'; written are " + zvr::graphFormatNames(true);
  return false;
}

bool writeGraphArgument(zvr::Graph* graph, const std::string& path, const std::string& formatName,
                        const zvr::GraphWriteOptions& options, std::string& error, bool& badArgument) {
  // Stays true through the argument checks, so each early return among them counts as a refused
  // argument; it is cleared just before the real work starts.
  badArgument = true;
  if (!checkWritableFormat(formatName, error)) return false;
  const zvr::GraphFormatModule* module = formatName.empty() ? nullptr : zvr::findGraphFormat(formatName);
  if (!isStandardStream(path)) {
    badArgument = false;
    return module ? zvr::exportGraph(graph, path, error, *module, options)
                  : zvr::exportGraph(graph, path, error, zvr::GraphFormat::UNKNOWN, options);
  }
  if (module == nullptr) {
    error = "-: give the format to write with --format NAME (" + zvr::graphFormatNames(true) + ")";
    return false;
  }
  if (module->description().capabilities.multiFile) {
    error = "-: " + module->description().name + " is written as more than one file; give a file name";
    return false;
  }
  badArgument = false;
  std::vector<zvr::GraphOutputFile> files;
  // The module fills `files` first, so when it fails this function has sent nothing to standard
  // output.
  if (!module->write(graph, options, path, files, error)) return false;
  // A short write only ends the loop: the stream keeps its error flag, and finishStandardOutput
  // turns that into the message.
  for (const zvr::GraphOutputFile& file : files)
    if (std::fwrite(file.bytes.data(), 1, file.bytes.size(), stdout) != file.bytes.size()) break;
  if (!finishStandardOutput(error)) {
    error = "-: " + error;
    return false;
  }
  return true;
}

void reportBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

bool finishStandardOutput(std::string& error) {
  // Flushed before the flag is looked at, since buffered bytes may fail only now.
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return true;
  // A failed flush sets errno now; an earlier failed write left its errno.
  error = errno != 0 ? std::strerror(errno) : "cannot write to the standard output";
  return false;
}

QString readableFormatNames() { return QString::fromStdString(zvr::graphFormatNames(false)); }
QString writableFormatNames() { return QString::fromStdString(zvr::graphFormatNames(true)); }
QString writableFormatList() { return QString::fromStdString(zvr::graphFormatList(true)); }

} // namespace zavora
