#pragma once

#include "host/core/LayoutEngine.h"

#include <igraph/igraph.h>

#include <functional>
#include <mutex>
#include <string>

namespace zvr {
namespace internal {

/// Runs one igraph layout of `input` (taken as undirected) under this process's igraph
/// handlers: errors returned, warnings dropped, igraph's progress reports into `control` and
/// its interruption hook answering `control`'s cancel. `call` gets the graph and a matrix of
/// one row per node; its positions (igraph's units) go into `positions`. igraph keeps its
/// handlers, error stack and random generator process-wide and is built without thread
/// safety: calls run one after the other. The generator is seeded the same each time, so the
/// same graph gets the same picture. False with the reason in `error` ("cancelled").
bool runIgraphLayout(const LayoutInput& input, LayoutControl* control, const std::string& engineName,
                     const std::function<igraph_error_t(const igraph_t*, igraph_matrix_t*)>& call,
                     std::vector<Coord>& positions, std::string& error);

} // namespace internal
} // namespace zvr
