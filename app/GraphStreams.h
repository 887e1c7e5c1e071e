#pragma once

#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"

#include <QString>

#include <string>

namespace zvr {
class Graph;
} // namespace zvr

namespace zavora {

/// The commands' graph arguments as Unix tools take them: "-" is standard input or output.

/// Whether `path` names standard input or output.
inline bool isStandardStream(const std::string& path) { return path == "-"; }

/// Reads the whole of standard input into `bytes`; false with the system's reason in `error`.
bool readStandardInput(std::string& bytes, std::string& error);

/// Reads the graph at `path` as zvr::importGraphFile does; "-" reads standard input (the format
/// from the content; "<stdin>" in messages). Null with one line in `error`.
zvr::Graph* readGraphArgument(const std::string& path, std::string& error, zvr::GraphFileInfo* info = nullptr,
                              const zvr::GraphReadOptions& options = zvr::GraphReadOptions());

/// Writes `graph` to `path` in the format named `formatName` (any case; empty: the one the file
/// name asks for); "-" writes to standard output and needs `formatName` and a format that makes
/// one file. False with one line in `error`; `badArgument` tells a refused argument (exit 2)
/// from a failed write (exit 1).
bool writeGraphArgument(zvr::Graph* graph, const std::string& path, const std::string& formatName,
                        const zvr::GraphWriteOptions& options, std::string& error, bool& badArgument);

/// Checks `formatName` (empty passes) names a format that is written; else fills `error`.
bool checkWritableFormat(const std::string& formatName, std::string& error);

/// Makes a write to a closed pipe fail with EPIPE (reported as an error) instead of ending the
/// process silently with SIGPIPE.
void reportBrokenPipes();

/// Flushes standard output; false with the system's reason ("No space left on device") when any
/// write to it failed.
bool finishStandardOutput(std::string& error);

/// For help texts: "DOT, GraphML, ..." (the formats read, from the registry), and those written.
QString readableFormatNames();
QString writableFormatNames();
/// "DOT (.dot, .gv), ..." with the extensions, of the formats written.
QString writableFormatList();

} // namespace zavora
