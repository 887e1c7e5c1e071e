/*
 * Carries the layout wishes of a graph between its "layout" and "rankdir" attributes and a
 * LayoutIntent. One table of direction names serves both ways, so what is written reads back as
 * the same direction. Writing goes to the graph given, while reading takes the attributes from its
 * root.
 */
#include "host/core/LayoutIntent.h"

#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/StringProperty.h"

#include <cctype>

namespace zvr {

namespace {

struct DirectionName {
  const char* name;
  RankDirection direction;
};
const DirectionName DIRECTION_NAMES[] = {{"TB", RankDirection::TOP_TO_BOTTOM},
                                         {"LR", RankDirection::LEFT_TO_RIGHT},
                                         {"BT", RankDirection::BOTTOM_TO_TOP},
                                         {"RL", RankDirection::RIGHT_TO_LEFT}};

} // namespace

bool readRankDirection(const std::string& text, RankDirection& direction) {
  std::string word;
  // Blanks inside the word go too, so " l r" reads as LR. The casts keep isspace and toupper
  // defined for bytes above 127.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) word += char(std::toupper(static_cast<unsigned char>(c)));
  for (const DirectionName& d : DIRECTION_NAMES)
    if (word == d.name) {
      direction = d.direction;
      return true;
    }
  return false;
}

const char* rankDirectionName(RankDirection direction) {
  for (const DirectionName& d : DIRECTION_NAMES)
    if (d.direction == direction) return d.name;
  return "TB";
}

void setLayoutIntent(Graph* graph, const LayoutIntent& intent) {
  if (graph == nullptr) return;
  if (!intent.engine.empty()) graph->setAttribute("layout", intent.engine);
  if (intent.rankDirectionGiven) graph->setAttribute("rankdir", rankDirectionName(intent.rankDirection));
}

LayoutIntent layoutIntentOf(Graph* graph) {
  LayoutIntent intent;
  if (graph == nullptr) return intent;
  // The file's graph-wide attributes are the root graph's, whatever part of it is laid out.
  const Graph* root = graph->getRoot();
  intent.engine = root->getAttribute("layout");
  // A missing or unknown rankdir leaves the default direction in place and the flag false, since
  // readRankDirection writes only on a match.
  intent.rankDirectionGiven = readRankDirection(root->getAttribute("rankdir"), intent.rankDirection);
  // Unlike the attributes, groups are looked up on `graph` itself and only its own nodes count;
  // the first non-zero one settles it.
  if (graph->existProperty(propertyNames::RANK_GROUP))
    if (auto* groups = dynamic_cast<IntegerProperty*>(graph->getProperty(propertyNames::RANK_GROUP)))
      for (node n : iterate(graph->getNodes()))
        if (groups->getNodeValue(n) != 0) {
          intent.sameRank = true;
          break;
        }
  return intent;
}

} // namespace zvr
