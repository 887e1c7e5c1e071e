#pragma once

#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zvrtest {

/// The neighbourhood collection written as plainly as possible, to check the fast view against:
/// linear searches, a walk that descends into every neighbour again (no visited set, no memo),
/// existEdge for every pair met. It follows the same rules as the view, including its choices:
/// a distance change goes through each level in turn; with IN_OUT (2) each walk continues in its
/// own direction from the nodes at exactly the outer distance of that walk; NaN ranks last.
/// Exponential in the distance: for small graphs only.
class ReferenceNeighborhood {
public:
  /// `type`: 0 input edges, 1 output edges, 2 both.
  ReferenceNeighborhood(zvr::Graph* graph, zvr::node centre, int type, unsigned int dist, bool reachable,
                        const std::string& propertyName, int nbNodes);

  void updateWithDistance(unsigned int dist);

  std::vector<zvr::node> nodes;
  std::vector<zvr::edge> edges;
  std::map<unsigned int, std::vector<zvr::node>> nodesAtDist;
  std::map<unsigned int, std::vector<zvr::edge>> edgesAtDist;
  unsigned int currentDist;

private:
  // A walk's record of what it met: every node (with the centre), in first-met order.
  struct Met {
    std::vector<zvr::node> order;
    std::set<zvr::node> all;
  };
  void collect(zvr::node n, unsigned int dist, unsigned int level, bool noRecursion, bool track);
  void walk(bool input, zvr::node x, unsigned int dist, unsigned int level, bool noRecursion, Met* met);
  void limit();
  void reachableStep(unsigned int dist);
  std::set<zvr::node> atExactDistance(bool input, unsigned int dist) const;
  bool hasNode(zvr::node n) const;
  bool hasEdge(zvr::edge e) const;

  zvr::Graph* graph;
  zvr::node centre;
  int type;
  bool reachable;
  int nbNodes;
  zvr::DoubleProperty* property = nullptr;

  // IN_OUT only: per walk (0 input, 1 output), the nodes it reached and its outer nodes.
  std::set<zvr::node> reached[2];
  std::vector<zvr::node> outer[2];
  unsigned int outerLevel = 0;
};

} // namespace zvrtest
