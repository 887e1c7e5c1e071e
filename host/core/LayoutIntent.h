#pragma once

#include "host/core/LayoutEngine.h"

#include <string>

namespace zvr {

class Graph;

/// What a graph's file asked of its layout, as a whole: DOT's "layout" (the engine) and
/// "rankdir" graph attributes, and whether some nodes must share a layer ("rank=same"). The DOT
/// reader keeps it in the graph (setLayoutIntent); the layout's automatic choice and the engines
/// that understand it follow it (LayoutEngines.h).
struct LayoutIntent {
  std::string engine; ///< the engine the file names, "" for none
  RankDirection rankDirection = RankDirection::TOP_TO_BOTTOM;
  bool rankDirectionGiven = false;
  bool sameRank = false; ///< some nodes carry a rank group (propertyNames::RANK_GROUP)

  /// Whether the file asks for a layered drawing (a rank direction or same-rank groups).
  bool layered() const { return rankDirectionGiven || sameRank; }
};

/// Reads a "rankdir" value (TB, LR, BT, RL, in any case, blanks around ignored) into `direction`;
/// false, leaving it, for anything else.
bool readRankDirection(const std::string& text, RankDirection& direction);
/// "TB", "LR", "BT" or "RL".
const char* rankDirectionName(RankDirection direction);

/// Keeps `intent`'s engine and rank direction in `graph` as its "layout" and "rankdir"
/// attributes (Graph::setAttribute; set only for what the intent gives), as a file's reader
/// keeps them. The same-rank groups are the caller's, one per node in RANK_GROUP.
void setLayoutIntent(Graph* graph, const LayoutIntent& intent);
/// The intent kept in `graph`'s root (nothing asked for a null graph; an unreadable rankdir is
/// none).
/// Constant time, plus linear in the nodes to see whether RANK_GROUP holds a group.
LayoutIntent layoutIntentOf(Graph* graph);

} // namespace zvr
