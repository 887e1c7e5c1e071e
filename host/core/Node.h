#pragma once

#include <climits>
#include <cstddef>
#include <functional>

namespace zvr {

/// A node of a graph: an unsigned id. The default node holds the invalid id (all bits set).
struct node {
  unsigned int id;
  node() : id(UINT_MAX) {}
  explicit node(unsigned int j) : id(j) {}
  bool isValid() const { return id != UINT_MAX; }
  bool operator==(const node n) const { return id == n.id; }
  bool operator!=(const node n) const { return id != n.id; }
  bool operator<(const node n) const { return id < n.id; }
};

/// An edge of a graph: an unsigned id. The default edge holds the invalid id (all bits set).
struct edge {
  unsigned int id;
  edge() : id(UINT_MAX) {}
  explicit edge(unsigned int j) : id(j) {}
  bool isValid() const { return id != UINT_MAX; }
  bool operator==(const edge e) const { return id == e.id; }
  bool operator!=(const edge e) const { return id != e.id; }
  bool operator<(const edge e) const { return id < e.id; }
};

} // namespace zvr

namespace std {
template <> struct hash<zvr::node> {
  size_t operator()(const zvr::node n) const noexcept { return n.id; }
};
template <> struct hash<zvr::edge> {
  size_t operator()(const zvr::edge e) const noexcept { return e.id; }
};
} // namespace std
