#pragma once

#include "host/core/GraphFileFormat.h"

#include <memory>
#include <string>

namespace zvr {

class Graph;

/// A place graphs are read from and written to that is not a file, named by a URI scheme
/// ("postgresql://..."). The library that provides one registers it at start-up with
/// registerGraphSource; importGraphFile and exportGraph then hand every location of that scheme
/// to it instead of opening a file. Calls may come from several threads at once.
class GraphSource {
public:
  virtual ~GraphSource() = default;
  /// A new root graph (the caller deletes it) read from `location`, or null with one line in
  /// `error` that names the location; `info` as a file read fills it.
  virtual Graph* read(const std::string& location, const GraphReadOptions& options, std::string& error,
                      GraphFileInfo& info) = 0;
  /// Writes `graph` to `location`; false with one line in `error`.
  virtual bool write(Graph* graph, const std::string& location, std::string& error) = 0;
};

/// Hands locations "SCHEME://..." (the scheme in lower case, without "://") to `source`, replacing
/// any source of that scheme. A null `source` removes the scheme.
void registerGraphSource(const std::string& scheme, std::shared_ptr<GraphSource> source);

/// The source registered for the scheme of `location`, or null when it has none (a plain path).
std::shared_ptr<GraphSource> graphSourceFor(const std::string& location);

} // namespace zvr
