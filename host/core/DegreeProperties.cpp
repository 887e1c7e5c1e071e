/*
 * Stores node degrees as DoubleProperties and tests whether such a property still equals them.
 * Both functions pair the same three names with Graph's counting methods through member pointers,
 * so a change to one pairing must be made in the other.
 */
#include "host/core/DegreeProperties.h"

#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"

namespace zvr {

void addDegreeProperties(Graph* graph) {
  if (graph == nullptr) return;
  struct Degree {
    const char* name;
    unsigned int (Graph::*count)(const node) const;
  };
  const Degree degrees[] = {{"degree", &Graph::deg}, {"indegree", &Graph::indeg}, {"outdegree", &Graph::outdeg}};
  for (const Degree& d : degrees) {
    if (graph->existProperty(d.name)) continue;
    auto* property = graph->getLocalProperty<DoubleProperty>(d.name);
    for (node n : iterate(graph->getNodes())) property->setNodeValue(n, (graph->*d.count)(n));
  }
}

} // namespace zvr

namespace zvr {

bool holdsDegrees(Graph* graph, const std::string& name) {
  auto* doubles = graph ? dynamic_cast<DoubleProperty*>(graph->getProperty(name)) : nullptr;
  if (doubles == nullptr) return false;
  unsigned int (Graph::*count)(const node) const = nullptr;
  if (name == "degree") count = &Graph::deg;
  else if (name == "indegree") count = &Graph::indeg;
  else if (name == "outdegree") count = &Graph::outdeg;
  else return false;
  // Exact comparison works because a double holds any 32-bit count: 2.5 stored for degree 2 gives
  // false. A graph without nodes gives true.
  for (node n : iterate(graph->getNodes()))
    if (doubles->getNodeValue(n) != static_cast<double>((graph->*count)(n))) return false;
  return true;
}

} // namespace zvr
