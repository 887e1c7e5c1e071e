#include "host/core/MultilevelLayout.h"

#include "host/core/LayoutControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace zvr {

namespace {

const unsigned int NONE = std::numeric_limits<unsigned int>::max();
using EndList = std::vector<std::pair<unsigned int, unsigned int>>;

// Spring-electrical forces (attraction d^2 / K along edges, repulsion C K^2 / d between
// nodes) with the natural length K = 1.
const float C = 0.2f;
const unsigned int EXACT_REPULSION_LIMIT = 1000; // nodes; all pairs exactly below this, else Barnes-Hut
const unsigned int COARSEST = 50;                // nodes; coarsening stops here

/// One level of the hierarchy: an undirected simple graph as adjacency lists, and for every
/// node its node in the next coarser level.
struct Level {
  unsigned int n = 0;
  std::vector<unsigned int> start, adjacent; // adjacency of node i: adjacent[start[i] .. start[i+1])
  EndList edges;                             // each edge once, first < second
  std::vector<unsigned int> parent;
};

/// `ends` without loops and duplicates, each as (smaller, larger), sorted.
EndList simpleEdges(EndList ends) {
  for (auto& e : ends)
    if (e.first > e.second) std::swap(e.first, e.second);
  ends.erase(std::remove_if(ends.begin(), ends.end(), [](const auto& e) { return e.first == e.second; }), ends.end());
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  return ends;
}

Level makeLevel(unsigned int n, EndList edges) {
  Level level;
  level.n = n;
  level.edges = std::move(edges);
  level.start.assign(n + 1, 0);
  for (const auto& e : level.edges) {
    ++level.start[e.first + 1];
    ++level.start[e.second + 1];
  }
  for (unsigned int i = 0; i < n; ++i)
    level.start[i + 1] += level.start[i];
  level.adjacent.resize(level.start[n]);
  std::vector<unsigned int> fill(level.start.begin(), level.start.end() - 1);
  for (const auto& e : level.edges) {
    level.adjacent[fill[e.first]++] = e.second;
    level.adjacent[fill[e.second]++] = e.first;
  }
  return level;
}

/// The next coarser level of `fine`: neighbours matched in pairs (in a random order), then the
/// unmatched neighbours of one node paired with each other (the leaves of a star), the rest
/// kept alone. Fills fine.parent.
Level coarsen(Level& fine, std::mt19937& rng) {
  std::vector<unsigned int> order(fine.n);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<unsigned int>& group = fine.parent;
  group.assign(fine.n, NONE);
  std::vector<unsigned int> groupSize;
  unsigned int groups = 0;
  for (unsigned int u : order) {
    if (group[u] != NONE) continue;
    unsigned int best = NONE, bestDegree = NONE;
    for (unsigned int k = fine.start[u]; k < fine.start[u + 1]; ++k) {
      const unsigned int v = fine.adjacent[k];
      const unsigned int degree = fine.start[v + 1] - fine.start[v];
      if (group[v] == NONE && degree < bestDegree) {
        best = v;
        bestDegree = degree;
      }
    }
    if (best != NONE) group[u] = group[best] = groups++;
  }
  std::vector<unsigned int> waiting(fine.n, NONE); // per node, an unmatched neighbour waiting for a partner
  for (unsigned int u : order) {
    if (group[u] != NONE) continue;
    if (fine.start[u] == fine.start[u + 1]) {
      group[u] = groups++;
      continue;
    }
    const unsigned int hub = fine.adjacent[fine.start[u]];
    if (waiting[hub] != NONE) {
      group[u] = group[waiting[hub]];
      waiting[hub] = NONE;
    } else {
      waiting[hub] = u;
      group[u] = groups++;
    }
  }
  EndList coarseEdges;
  coarseEdges.reserve(fine.edges.size());
  for (const auto& e : fine.edges)
    if (group[e.first] != group[e.second]) coarseEdges.emplace_back(group[e.first], group[e.second]);
  return makeLevel(groups, simpleEdges(std::move(coarseEdges)));
}

/// Counts the iterations done over all levels, for the progress report and the cancel.
class Progress {
public:
  Progress(LayoutControl* control, double total) : control(control), total(total) {}
  /// False when cancelled.
  bool step(double work) {
    done += work;
    if (control == nullptr) return true;
    control->setProgress(int(std::min(999.0, 1000 * done / total)));
    return !control->cancelled();
  }

private:
  LayoutControl* control;
  double total, done = 0;
};

double levelWork(const Level& level) { return double(level.n) + double(level.edges.size()); }

unsigned int iterationsFor(const Level& level) { return level.n <= EXACT_REPULSION_LIMIT ? 100 : 40; }

/// A Barnes-Hut quadtree over the nodes: a group of nodes far away compared with its size
/// repels as one node at its centre of mass, so that repulsion costs about log n per node
/// however crowded the layout is.
class QuadTree {
public:
  QuadTree(const std::vector<float>& x, const std::vector<float>& y) : x(x), y(y), order(x.size()) {
    std::iota(order.begin(), order.end(), 0u);
    float minX = *std::min_element(x.begin(), x.end()), maxX = *std::max_element(x.begin(), x.end());
    float minY = *std::min_element(y.begin(), y.end()), maxY = *std::max_element(y.begin(), y.end());
    const float size = std::max({maxX - minX, maxY - minY, 1e-3f});
    cells.reserve(2 * x.size() / LEAF + 16);
    build(0, unsigned(order.size()), minX, minY, size, 0);
  }
  /// Adds to (fx, fy) the repulsion C K^2 / d on the point (px, py), node `self` excluded.
  void repulsion(unsigned int self, float px, float py, float& fx, float& fy) const { visit(0, self, px, py, fx, fy); }

private:
  static constexpr unsigned int LEAF = 8;
  static constexpr int MAX_DEPTH = 24;
  static constexpr float THETA2 = 1.0f; // (size / distance)^2 below which a cell acts as one node
  struct Cell {
    float cx, cy, size;  // centre of mass, side
    unsigned int count;  // nodes below
    unsigned int begin, end; // the nodes in order[begin, end) for a leaf
    int child[4];        // -1: none; all -1: a leaf
  };

  int build(unsigned int begin, unsigned int end, float x0, float y0, float size, int depth) {
    const int index = int(cells.size());
    cells.push_back(Cell{0, 0, size, end - begin, begin, end, {-1, -1, -1, -1}});
    double sx = 0, sy = 0;
    for (unsigned int k = begin; k < end; ++k) {
      sx += x[order[k]];
      sy += y[order[k]];
    }
    cells[index].cx = float(sx / (end - begin));
    cells[index].cy = float(sy / (end - begin));
    if (end - begin <= LEAF || depth >= MAX_DEPTH) return index;
    const float half = size / 2, midX = x0 + half, midY = y0 + half;
    auto* first = order.data() + begin;
    auto* last = order.data() + end;
    auto* splitY = std::partition(first, last, [&](unsigned int i) { return y[i] < midY; });
    auto* splitLowX = std::partition(first, splitY, [&](unsigned int i) { return x[i] < midX; });
    auto* splitHighX = std::partition(splitY, last, [&](unsigned int i) { return x[i] < midX; });
    const unsigned int bounds[5] = {begin, unsigned(splitLowX - order.data()), unsigned(splitY - order.data()),
                                    unsigned(splitHighX - order.data()), end};
    const float corners[4][2] = {{x0, y0}, {midX, y0}, {x0, midY}, {midX, midY}};
    for (int q = 0; q < 4; ++q)
      if (bounds[q + 1] > bounds[q]) {
        const int child = build(bounds[q], bounds[q + 1], corners[q][0], corners[q][1], half, depth + 1);
        cells[index].child[q] = child;
      }
    return index;
  }

  void visit(int index, unsigned int self, float px, float py, float& fx, float& fy) const {
    const Cell& cell = cells[index];
    const float ex = px - cell.cx, ey = py - cell.cy;
    const float d2 = std::max(ex * ex + ey * ey, 1e-4f);
    const bool leaf = cell.child[0] < 0 && cell.child[1] < 0 && cell.child[2] < 0 && cell.child[3] < 0;
    if (!leaf && cell.size * cell.size < THETA2 * d2) {
      const float f = C * float(cell.count) / d2;
      fx += ex * f;
      fy += ey * f;
      return;
    }
    if (leaf) {
      for (unsigned int k = cell.begin; k < cell.end; ++k) {
        const unsigned int j = order[k];
        if (j == self) continue;
        const float jx = px - x[j], jy = py - y[j];
        const float f = C / std::max(jx * jx + jy * jy, 1e-4f);
        fx += jx * f;
        fy += jy * f;
      }
      return;
    }
    for (int child : cell.child)
      if (child >= 0) visit(child, self, px, py, fx, fy);
  }

  const std::vector<float>& x;
  const std::vector<float>& y;
  std::vector<unsigned int> order;
  std::vector<Cell> cells;
};

/// Moves the nodes of `level` along the forces for `iterations` rounds, each node by `step`,
/// adapted as the energy falls or rises and cooled a little every round. False when cancelled.
bool refine(const Level& level, std::vector<float>& x, std::vector<float>& y, unsigned int iterations, float step,
            Progress& progress) {
  const unsigned int n = level.n;
  std::vector<float> dx(n), dy(n);
  double lastEnergy = std::numeric_limits<double>::max();
  int improved = 0;
  for (unsigned int iteration = 0; iteration < iterations; ++iteration) {
    std::fill(dx.begin(), dx.end(), 0.f);
    std::fill(dy.begin(), dy.end(), 0.f);
    auto repel = [&](unsigned int i, unsigned int j) {
      const float ex = x[i] - x[j], ey = y[i] - y[j];
      const float d2 = std::max(ex * ex + ey * ey, 1e-4f);
      const float f = C / d2; // times the vector's length: C K^2 / d
      dx[i] += ex * f;
      dy[i] += ey * f;
      dx[j] -= ex * f;
      dy[j] -= ey * f;
    };
    if (n <= EXACT_REPULSION_LIMIT) {
      for (unsigned int i = 0; i < n; ++i)
        for (unsigned int j = i + 1; j < n; ++j)
          repel(i, j);
    } else {
      const QuadTree tree(x, y);
      for (unsigned int i = 0; i < n; ++i)
        tree.repulsion(i, x[i], y[i], dx[i], dy[i]);
    }
    for (const auto& e : level.edges) {
      const float ex = x[e.second] - x[e.first], ey = y[e.second] - y[e.first];
      const float f = std::sqrt(ex * ex + ey * ey); // times the vector's length: d^2 / K
      dx[e.first] += ex * f;
      dy[e.first] += ey * f;
      dx[e.second] -= ex * f;
      dy[e.second] -= ey * f;
    }
    double energy = 0;
    for (unsigned int i = 0; i < n; ++i) {
      const float length2 = dx[i] * dx[i] + dy[i] * dy[i];
      if (!(length2 > 0)) continue;
      const float length = std::sqrt(length2);
      const float move = std::min(step, length);
      x[i] += dx[i] / length * move;
      y[i] += dy[i] / length * move;
      energy += length2;
    }
    if (energy < lastEnergy) {
      if (++improved >= 5) {
        improved = 0;
        step /= 0.9f;
      }
    } else {
      improved = 0;
      step *= 0.9f;
    }
    step *= 0.97f;
    lastEnergy = energy;
    if (!progress.step(levelWork(level))) return false;
  }
  return true;
}

} // namespace

bool computeMultilevelLayout(unsigned int numberOfNodes, const EndList& edges, LayoutControl* control,
                             std::vector<Coord>& positions, std::string& error) {
  for (const auto& e : edges)
    if (e.first >= numberOfNodes || e.second >= numberOfNodes) {
      error = "An edge refers to a node that is not in the graph";
      return false;
    }
  positions.assign(numberOfNodes, Coord(0.f, 0.f, 0.f));
  if (numberOfNodes < 2) return true;

  std::mt19937 rng(20261221);
  std::vector<Level> levels;
  levels.push_back(makeLevel(numberOfNodes, simpleEdges(edges)));
  while (levels.back().n > COARSEST) {
    Level coarser = coarsen(levels.back(), rng);
    const bool enough = coarser.n * 5 <= levels.back().n * 4; // at least a fifth fewer nodes
    levels.push_back(std::move(coarser));
    if (!enough) break;
  }
  double total = 0;
  for (const Level& level : levels)
    total += levelWork(level) * iterationsFor(level);
  Progress progress(control, total);

  // The coarsest level from random positions over the area its nodes need.
  const Level& coarsest = levels.back();
  const float side = std::sqrt(float(coarsest.n));
  std::uniform_real_distribution<float> spread(-side / 2, side / 2);
  std::vector<float> x(coarsest.n), y(coarsest.n);
  for (unsigned int i = 0; i < coarsest.n; ++i) {
    x[i] = spread(rng);
    y[i] = spread(rng);
  }
  if (!refine(coarsest, x, y, 3 * iterationsFor(coarsest), side / 4, progress)) {
    error = "cancelled";
    return false;
  }
  std::uniform_real_distribution<float> jitter(-0.25f, 0.25f);
  for (std::size_t l = levels.size() - 1; l-- > 0;) {
    const Level& fine = levels[l];
    // A coarse node stands for about n_fine / n_coarse nodes: the area grows by that much.
    const float scale = std::sqrt(float(fine.n) / float(levels[l + 1].n));
    std::vector<float> fx(fine.n), fy(fine.n);
    for (unsigned int i = 0; i < fine.n; ++i) {
      fx[i] = x[fine.parent[i]] * scale + jitter(rng);
      fy[i] = y[fine.parent[i]] * scale + jitter(rng);
    }
    x.swap(fx);
    y.swap(fy);
    if (!refine(fine, x, y, iterationsFor(fine), 1.f, progress)) {
      error = "cancelled";
      return false;
    }
  }
  for (unsigned int i = 0; i < numberOfNodes; ++i)
    positions[i] = Coord(x[i], y[i], 0.f);
  if (control != nullptr) control->setProgress(1000);
  return true;
}

} // namespace zvr
