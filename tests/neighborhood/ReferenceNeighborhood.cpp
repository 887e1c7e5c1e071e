/*
 * Gathers the nodes and edges around a centre, then grows or shrinks that set as the distance
 * changes. The constructor does the first collection: walk() files nodes and edges under the level
 * where it first meets them, and limit() trims the result when a maximum is set.
 * updateWithDistance() moves one level at a time, using those per-level lists to take nodes away
 * or put them back, and walks only for a level that has no entry yet. In reachable mode a graph
 * algorithm recomputes the whole set instead.
 */
#include "tests/neighborhood/ReferenceNeighborhood.h"

#include "host/core/BooleanProperty.h"
#include "host/core/DataSet.h"

#include <algorithm>
#include <cmath>
#include <deque>

using zvr::edge;
using zvr::node;

namespace zvrtest {

namespace {
// Plain < is false both ways for NaN, which would make NaN equivalent to every number and break
// the map's ordering. Here all NaNs form one group after the numbers.
struct NanLast {
  bool operator()(double a, double b) const {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
  }
};

template <class T> std::vector<T> drain(zvr::Iterator<T>* it) {
  std::vector<T> out;
  while (it->hasNext()) out.push_back(it->next());
  delete it;
  return out;
}
} // namespace

ReferenceNeighborhood::ReferenceNeighborhood(zvr::Graph* graph, node centre, int type, unsigned int dist, bool reachable,
                                             const std::string& propertyName, int nbNodes)
    : currentDist(dist), graph(graph), centre(centre), type(type), reachable(reachable), nbNodes(nbNodes) {
  if (!propertyName.empty()) property = graph->getProperty<zvr::DoubleProperty>(propertyName);
  nodes.push_back(centre);
  if (reachable) {
    reachableStep(dist);
    return;
  }
  collect(centre, dist, 1, false, type == 2);
}

void ReferenceNeighborhood::collect(node n, unsigned int dist, unsigned int level, bool noRecursion, bool track) {
  Met met[2];
  if (type != 1) walk(true, n, dist, level, noRecursion, track ? &met[0] : nullptr);
  if (type != 0) walk(false, n, dist, level, noRecursion, track ? &met[1] : nullptr);
  if (nbNodes > 0) limit();
  if (!track) return;
  for (int w = 0; w < 2; ++w) {
    reached[w] = met[w].all;
    // The centre counts as reached even if no cycle led back to it, so a later step that meets it
    // does not make it an outer node.
    reached[w].insert(centre);
    // The level of first meeting can exceed the shortest distance. With edges from the centre to a
    // and b, a to c, c to d and b to d, a walk of 3 that takes a first meets d at level 3, though
    // b gives distance 2. Growth must continue from true distances, so they are computed
    // separately.
    std::set<node> exact = atExactDistance(w == 0, dist);
    for (node y : met[w].order)
      if (exact.count(y)) outer[w].push_back(y);
  }
  outerLevel = dist;
}

void ReferenceNeighborhood::walk(bool input, node x, unsigned int dist, unsigned int level, bool noRecursion, Met* met) {
  for (node y : drain(input ? graph->getInNodes(x) : graph->getOutNodes(x))) {
    if (!hasNode(y)) {
      nodes.push_back(y);
      nodesAtDist[level].push_back(y);
    }
    edge e = input ? graph->existEdge(y, x, true) : graph->existEdge(x, y, true);
    if (!hasEdge(e)) {
      edges.push_back(e);
      edgesAtDist[level].push_back(e);
    }
    // Recorded even when the other walk has already put y in nodes, since this walk still has to
    // continue from it.
    if (met != nullptr && met->all.insert(y).second) met->order.push_back(y);
  }
  // All direct neighbours are listed before the descent, so they get earlier places in nodes than
  // what lies behind them; limit() without a property cuts from the end.
  if (dist > 1 && !noRecursion)
    for (node y : drain(input ? graph->getInNodes(x) : graph->getOutNodes(x)))
      walk(input, y, dist - 1, level + 1, false, met);
}

void ReferenceNeighborhood::limit() {
  if (property == nullptr) {
    if (nodes.size() > static_cast<size_t>(nbNodes) + 1) nodes.resize(static_cast<size_t>(nbNodes) + 1);
  } else {
    nodesAtDist[currentDist].clear();
    // Smallest values are kept first, ties in collection order. The centre is placed beforehand,
    // so at its own turn it is counted but not added again: with nbNodes 2 and the centre
    // smallest, it stays with the next two.
    std::map<double, std::vector<node>, NanLast> nodesTokeep;
    for (node n : nodes) nodesTokeep[property->getNodeValue(n)].push_back(n);
    nodes.clear();
    nodes.push_back(centre);
    int counter = 0;
    bool full = false;
    for (const auto& group : nodesTokeep) {
      for (node n : group.second) {
        if (counter > nbNodes) {
          full = true;
          break;
        }
        ++counter;
        if (n != centre) {
          nodes.push_back(n);
          nodesAtDist[currentDist].push_back(n);
        }
      }
      if (full) break;
    }
  }
  // Trimming nodes can leave edges with a missing end, so only those with both ends kept remain.
  std::vector<edge> kept;
  for (edge e : edges)
    if (hasNode(graph->source(e)) && hasNode(graph->target(e))) kept.push_back(e);
  edges = kept;
}

// Starts from a selection holding just the centre and replaces both lists, in the graph's own
// iteration order. Neither type nor nbNodes has an effect here.
void ReferenceNeighborhood::reachableStep(unsigned int dist) {
  zvr::BooleanProperty nodesSelection(graph);
  for (node n : drain(graph->getNodes())) nodesSelection.setNodeValue(n, false);
  nodesSelection.setNodeValue(centre, true);
  zvr::DataSet dataSet;
  dataSet.set("distance", dist);
  dataSet.set("direction", 2);
  dataSet.set("startingnodes", &nodesSelection);
  zvr::BooleanProperty result(graph);
  std::string errorMsg;
  graph->applyPropertyAlgorithm("Reachable Sub-Graph", &result, errorMsg, nullptr, &dataSet);
  nodes.clear();
  edges.clear();
  for (node n : drain(graph->getNodes()))
    if (result.getNodeValue(n)) nodes.push_back(n);
  for (edge e : drain(graph->getEdges()))
    if (result.getEdgeValue(e)) edges.push_back(e);
}

void ReferenceNeighborhood::updateWithDistance(unsigned int dist) {
  if (reachable) {
    reachableStep(dist);
    currentDist = dist;
    return;
  }
  while (currentDist < dist) {
    unsigned int next = currentDist + 1;
    // Shrinking leaves the stored lists in place, so going from 3 to 2 and back to 3 restores
    // level 3 without a walk.
    if (nodesAtDist.count(next)) {
      for (node n : nodesAtDist[next]) nodes.push_back(n);
      for (edge e : edgesAtDist[next]) edges.push_back(e);
    } else if (type != 2) {
      // limit() may clear and refill this very list during the loop, so index and size are read
      // anew each time; an iterator would be invalidated.
      for (size_t i = 0; i < nodesAtDist[currentDist].size(); ++i) collect(nodesAtDist[currentDist][i], next, next, true, false);
    } else {
      // The bare index creates an entry for this level even if no node was met there, as the
      // indexing in the branch above does, so count() finds it later.
      nodesAtDist[currentDist];
      std::vector<node> from[2];
      if (outerLevel == currentDist) {
        from[0] = outer[0];
        from[1] = outer[1];
      }
      for (int w = 0; w < 2; ++w) {
        Met met;
        for (node x : from[w]) {
          walk(w == 0, x, next, next, true, &met);
          if (nbNodes > 0) limit();
        }
        outer[w].clear();
        // Only nodes new to this walk become its next outer nodes, so a cycle does not send it
        // over old ground.
        for (node y : met.order)
          if (reached[w].insert(y).second) outer[w].push_back(y);
      }
      outerLevel = next;
    }
    currentDist = next;
  }
  while (currentDist > dist) {
    for (node n : nodesAtDist[currentDist]) nodes.erase(std::remove(nodes.begin(), nodes.end(), n), nodes.end());
    for (edge e : edgesAtDist[currentDist]) edges.erase(std::remove(edges.begin(), edges.end(), e), edges.end());
    --currentDist;
  }
}

// Searches breadth first, so the first distance stored for a node is its shortest and emplace
// ignores later ones. Nodes at dist are not expanded; a dist of 0 gives just the centre.
std::set<node> ReferenceNeighborhood::atExactDistance(bool input, unsigned int dist) const {
  std::map<node, unsigned int> distance{{centre, 0}};
  std::deque<node> queue{centre};
  while (!queue.empty()) {
    node x = queue.front();
    queue.pop_front();
    if (distance[x] == dist) continue;
    for (node y : drain(input ? graph->getInNodes(x) : graph->getOutNodes(x)))
      if (distance.emplace(y, distance[x] + 1).second) queue.push_back(y);
  }
  std::set<node> exact;
  for (const auto& d : distance)
    if (d.second == dist) exact.insert(d.first);
  return exact;
}

bool ReferenceNeighborhood::hasNode(node n) const { return std::find(nodes.begin(), nodes.end(), n) != nodes.end(); }

bool ReferenceNeighborhood::hasEdge(edge e) const { return std::find(edges.begin(), edges.end(), e) != edges.end(); }

} // namespace zvrtest
