#pragma once

#include <graphviz/cgraph.h>

namespace zvr {
namespace internal {

/// Hands a root graph of Graphviz's parser over to be closed (agclose) on a worker thread, in a
/// Graphviz session of its own: the reader returns without waiting for the walk that frees every
/// node, edge and string. The graph must not be used afterwards. Graphs handed over before exit
/// are closed before the process ends.
void releaseParsedGraph(Agraph_t* g);

/// Returns once every graph handed over so far is closed.
void waitForParsedGraphReleases();

} // namespace internal
} // namespace zvr
