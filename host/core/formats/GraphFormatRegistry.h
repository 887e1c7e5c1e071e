#pragma once

#include "host/core/formats/GraphFormatModule.h"

#include <string>
#include <vector>

namespace zvr {

/// Every graph file format, in the order they are listed (DOT first). Each module appears once:
/// adding a format is its module and one line in GraphFormatRegistry.cpp.
const std::vector<const GraphFormatModule*>& graphFormatModules();

/// The module named `name` (any case: "graphml", "GraphML"), or null.
const GraphFormatModule* findGraphFormat(const std::string& name);
/// The module of an older caller's enum value, or null.
const GraphFormatModule* findGraphFormat(GraphFormat format);
/// The module whose extension ends `fileName` (".gz" looked through), or null.
const GraphFormatModule* graphFormatForFileName(const std::string& fileName);
/// The module that is surest a file starting with `bytes` is in its format (the name only
/// breaks ties between look-alikes), or null when none recognises it.
const GraphFormatModule* detectGraphFormatModule(const std::string& bytes, const std::string& nameHint);

/// "DOT (.dot, .gv), GraphML (.graphml, .xml), ..." for the formats that are read, or written.
std::string graphFormatList(bool writable);
/// "DOT, GraphML, GML, ..." : the names alone, of the formats read or written.
std::string graphFormatNames(bool writable);
/// The file dialog filter of the formats read (every extension first, then one entry per format,
/// each also ".gz"), or written (one entry per format); "All files (*)" last.
std::string graphFileDialogFilter(bool writable);

/// The Markdown table of the formats and what each holds, as the README shows it.
std::string graphFormatTable();

} // namespace zvr
