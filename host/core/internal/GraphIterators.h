#pragma once

#include "host/core/Graph.h"

#include <vector>

namespace zvr {
namespace internal {

/// The elements of one iterator, then those of another. Owns both.
template <class T> class ConcatIterator : public Iterator<T> {
public:
  ConcatIterator(Iterator<T>* first, Iterator<T>* second) : first(first), second(second) {}
  ~ConcatIterator() override {
    delete first;
    delete second;
  }
  bool hasNext() override { return first->hasNext() || second->hasNext(); }
  T next() override { return first->hasNext() ? first->next() : second->next(); }

private:
  Iterator<T>* first;
  Iterator<T>* second;
};

/// The other ends of the edges of a walk around a node: targets (of output edges) or sources
/// (of input edges). Owns the edge iterator, not the graph.
class EndIterator : public Iterator<node> {
public:
  EndIterator(const Graph* g, Iterator<edge>* edges, bool targets) : graph(g), edges(edges), targets(targets) {}
  ~EndIterator() override { delete edges; }
  bool hasNext() override { return edges->hasNext(); }
  node next() override {
    const std::pair<node, node>& ends = graph->ends(edges->next());
    return targets ? ends.second : ends.first;
  }

private:
  const Graph* graph;
  Iterator<edge>* edges;
  bool targets;
};

template <class T> Iterator<T>* emptyIterator() { return new CopyIterator<T, std::vector<T>>(std::vector<T>()); }

} // namespace internal
} // namespace zvr
