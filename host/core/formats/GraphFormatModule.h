#pragma once

#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"

#include <string>
#include <vector>

namespace zvr {

class Graph;

/// What a format can hold, for the lists made from the registry and for the round-trip tests.
struct GraphFormatCapabilities {
  enum Flag : unsigned {
    READ = 1u << 0,
    WRITE = 1u << 1,
    POSITIONS = 1u << 2,
    COLORS = 1u << 3,
    SIZES = 1u << 4,
    GRAPH_ATTRIBUTES = 1u << 5,
    MULTI_FILE = 1u << 6,
    TYPED_ATTRIBUTES = 1u << 7,
    DIRECTION = 1u << 8,
  };
  GraphFormatCapabilities() = default;
  /// From Flag values or-ed together.
  explicit GraphFormatCapabilities(unsigned flags)
      : read(flags & READ), write(flags & WRITE), positions(flags & POSITIONS), colors(flags & COLORS),
        sizes(flags & SIZES), graphAttributes(flags & GRAPH_ATTRIBUTES), multiFile(flags & MULTI_FILE),
        typedAttributes(flags & TYPED_ATTRIBUTES), direction(flags & DIRECTION) {}

  bool read = false;            ///< the module reads it
  bool write = false;           ///< the module writes it
  bool positions = false;       ///< node positions
  bool colors = false;          ///< node and edge colours
  bool sizes = false;           ///< node sizes
  bool graphAttributes = false; ///< the graph's own attributes (its name)
  bool multiFile = false;       ///< a write makes more than one file (CSV: edges and nodes)
  bool typedAttributes = false; ///< attributes carry their type (text "7" stays text)
  bool direction = false;       ///< the file says whether the edges are directed, and the reader tells
};

/// How a format is named and listed: menus, dialog filters, `--help` and the README come from this.
struct GraphFormatDescription {
  std::string name;                    ///< "GraphML"; also the `--format` name, any case
  std::vector<std::string> extensions; ///< without the dot, the usual one first ("graphml", "xml")
  std::string description;             ///< one line for help texts
  GraphFormatCapabilities capabilities;
  GraphFormat format = GraphFormat::UNKNOWN; ///< the enum value older callers know it by, if any
};

/// One output file of a write: where it goes and its finished (uncompressed) bytes.
struct GraphOutputFile {
  std::string path;
  std::string bytes;
};

/// One graph file format: its detection, reader, writer and description side by side. A module
/// is stateless and lives for the whole program; it is listed once in GraphFormatRegistry.cpp.
class GraphFormatModule {
public:
  virtual ~GraphFormatModule() = default;

  virtual const GraphFormatDescription& description() const = 0;

  /// How sure the module is that a file starting with `head` (at most its first 4 KiB, inflated,
  /// without a byte-order mark) named `nameHint` is in its format: 0 (not at all) to 100 (its
  /// magic words). The highest answer wins; the name decides only between look-alikes.
  /// Constant time in the size of the file.
  virtual int detect(const std::string& head, const std::string& nameHint) const = 0;

  /// Reads `bytes` into a new root graph (the caller deletes it) as importGraphFile describes,
  /// filling `info`; null with one line in `error` ("FILE:LINE: message") when malformed.
  virtual Graph* read(const std::string& bytes, const std::string& sourceName, const GraphReadOptions& options,
                      std::string& error, GraphFileInfo& info) const;

  /// Appends the files that hold `graph` when written to `path` (the main one first; `path` may
  /// be empty when only the bytes are wanted) to `files`. False with `error` when the format
  /// cannot be written. Linear in the size of the graph.
  virtual bool write(Graph* graph, const GraphWriteOptions& options, const std::string& path,
                     std::vector<GraphOutputFile>& files, std::string& error) const;
};

} // namespace zvr
