/*
 * Copies chosen nodes and edges into a new root graph, finding each copied edge's ends through a
 * map from original node id to copy, then copies the property values element by element.
 */
#include "host/core/GraphCopy.h"

#include "host/core/Graph.h"
#include "host/core/PropertyInterface.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace zvr {

Graph* copyGraphPart(Graph* graph, const std::vector<node>& nodes, const std::vector<edge>& edges,
                     std::vector<node>* copies) {
  std::unique_ptr<Graph> part(newGraph());
  part->setName(graph->getName());
  std::vector<node> added;
  part->addNodes(static_cast<unsigned int>(nodes.size()), &added);
  std::unordered_map<unsigned int, node> copyOf;
  copyOf.reserve(nodes.size());
  // With nodes 7 and 3, 7 maps to added[0] and 3 to added[1]; a node listed twice keeps its first
  // copy here.
  for (size_t i = 0; i < nodes.size(); ++i) copyOf.emplace(nodes[i].id, added[i]);
  std::vector<std::pair<node, node>> ends;
  std::vector<edge> kept;
  for (edge e : edges) {
    auto s = copyOf.find(graph->source(e).id), t = copyOf.find(graph->target(e).id);
    if (s == copyOf.end() || t == copyOf.end()) continue;
    ends.emplace_back(s->second, t->second);
    // Grows in step with ends, so addedEdges[i] is the copy of kept[i].
    kept.push_back(e);
  }
  std::vector<edge> addedEdges;
  part->addEdges(ends, &addedEdges);
  for (const std::string& name : iterate(graph->getProperties())) {
    PropertyInterface* original = graph->getProperty(name);
    PropertyInterface* copy = original->clonePrototype(part.get(), name);
    // Properties that graph inherits become local here too; part now owns the copy.
    part->addLocalProperty(name, copy);
    for (size_t i = 0; i < nodes.size(); ++i) copy->copy(added[i], nodes[i], original);
    for (size_t i = 0; i < kept.size(); ++i) copy->copy(addedEdges[i], kept[i], original);
  }
  if (copies) *copies = added;
  return part.release();
}

} // namespace zvr
