#include "host/core/MultilevelLayout.h"

#include "host/core/LayoutControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>

namespace zvr {

namespace {

using EndList = std::vector<std::pair<unsigned int, unsigned int>>;
const unsigned int UNREACHED = std::numeric_limits<unsigned int>::max();

// Pivots: each is a breadth-first search over its component, and every node's stress is taken
// against every pivot. Measured on the shapes of GraphShapes.h at 10^4 nodes, 30 pivots with 30
// rounds gave the same stress (within 3%, often lower after the polish) as 50 pivots with 60
// rounds, in a third of the time. The distance table (pivots x nodes) is capped at 2 * 10^7
// entries (80 MB): a component of a million nodes gets 20, never fewer than MIN_PIVOTS.
const unsigned int MAX_PIVOTS = 30;
const unsigned int MIN_PIVOTS = 16;
const double DISTANCE_TABLE_ENTRIES = 2e7;

// Stress majorization rounds. The start (classical scaling over the pivots) is already right in
// the large, so the rounds set the local structure; they stop early once the nodes move by less
// than STILL of an edge length on average.
const unsigned int STRESS_ROUNDS = 30;
const double STILL = 1e-3;

// Classical scaling can put nodes whose distances to all pivots agree (the leaves of a star)
// on one point, where the stress has no direction to part them: each starts this far (in edge
// lengths) from its exact place, in a direction from a fixed seed.
const double START_JITTER = 0.05;

// Power iteration for the two main axes of the pivots' scaling: the k x k matrix converges in a
// few dozen steps; these are cheap (k^2 each) next to one search.
const unsigned int POWER_STEPS = 200;

// The polish after the stress: spring-electrical forces (natural length K = 1, the stress's edge
// length; repulsion C K^2 / d) undo what sparse stress leaves folded, because only pivots push
// nodes apart there: two branches of a tree far apart in the graph may lie on top of each other.
// C was measured on the shapes: 0.2 left the cliques of a ring crossed and leaves on their
// branches, 1 stretched the ring of cliques. The repulsion reaches REACH edge lengths (exact up
// to SMALL_GRAPH nodes, else through a Barnes-Hut quadtree): enough to part folded branches,
// while repulsion from farther would only bend the stress's global shape (a grid bulges, a
// tree's leaves are pushed off their branches). Each node moves at most STEP, cooled by a
// constant factor each round so that the polish ends still: up to SMALL_GRAPH nodes 100 rounds
// cooling by 0.97 (the last moves are 5% of the first), which on graphs of a few hundred nodes
// brings the crossings to sfdp's or below; above, 40 rounds cooling by 0.93 (the same last
// step), what the time allows at 10^5 nodes.
const float C = 0.5f;
const float STEP = 1.f;
const unsigned int SMALL_GRAPH = 1000;
const unsigned int SMALL_ROUNDS = 100;
const float SMALL_COOLING = 0.97f;
const unsigned int LARGE_ROUNDS = 40;
const float LARGE_COOLING = 0.93f;
const float REACH = 5.f;

// The hierarchy for graphs larger than COARSEST nodes (the size up to which the stress and an
// exact polish take a tenth of a second): each finer level starts at its coarser level's places,
// LEVEL_JITTER apart, and is polished for LEVEL_ROUNDS rounds cooling by LEVEL_COOLING (the last
// step a tenth of the first). Measured at 10^4 nodes: 20 rounds per level part a tree's branches
// as well as 30 (crossings and neighbourhood within noise) in two thirds of the time; without
// the hierarchy even 100 rounds at the finest level left ten times sfdp's crossings on a tree.
const unsigned int COARSEST = 1000;
const unsigned int LEVEL_ROUNDS = 20;
const float LEVEL_COOLING = 0.88f;
const double LEVEL_JITTER = 0.1;
// On the finest level of a hierarchy of FINEST_STRESS_NODES nodes or more, before its polish,
// FINEST_STRESS_ROUNDS rounds of sparse stress against pivots of the whole graph: the levels'
// polish bends the coarsest level's shape a little at every level (the polish sees REACH edge
// lengths only), which adds up over the eight levels and more from 10^5 nodes on: at 2 * 10^5 it left
// 1.12 times sfdp's stress on a grid, 1.90 on a random geometric graph and 1.19 on a
// preferential-attachment graph (layout_quality_table); 10 rounds brought them to 0.70, 0.36 and
// 0.98 for about a tenth more time, while 40 made the preferential graph's worse (a hub's many
// neighbours at equal distances from every pivot bunch up). Only for graphs of mean degree
// FINEST_STRESS_DEGREE or more: on a tree the pivots' pull folds branches that are as far from
// every pivot onto each other, which the polish does not undo (a tree of 2000 nodes: eight
// times sfdp's crossings); cycles hold the neighbours of a grid or a mesh in place. At 10^4
// nodes the stress was within 1.04 times sfdp's without the rounds, and they cost a fifth more
// time there (the time ratio above its 0.2 target on the grid, the block model and the dense
// random graph).
const unsigned int FINEST_STRESS_ROUNDS = 10;
const double FINEST_STRESS_DEGREE = 3.0;
const unsigned int FINEST_STRESS_NODES = 100000;

/// Whether the finest level of a graph of `n` nodes and `adjacencyEntries` gets stress rounds.
bool finestStress(unsigned int n, std::size_t adjacencyEntries) {
  return n >= FINEST_STRESS_NODES && double(adjacencyEntries) >= FINEST_STRESS_DEGREE * n;
}

// Components are set in rows, this many edge lengths apart.
const double COMPONENT_GAP = 1.0;

/// An undirected simple graph as adjacency lists: the neighbours of node i are
/// adjacent[start[i] .. start[i + 1]).
struct Adjacency {
  unsigned int n = 0;
  std::vector<unsigned int> start, adjacent;
  unsigned int degree(unsigned int i) const { return start[i + 1] - start[i]; }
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

Adjacency makeAdjacency(unsigned int n, const EndList& edges) {
  Adjacency a;
  a.n = n;
  a.start.assign(n + 1, 0);
  for (const auto& e : edges) {
    ++a.start[e.first + 1];
    ++a.start[e.second + 1];
  }
  for (unsigned int i = 0; i < n; ++i)
    a.start[i + 1] += a.start[i];
  a.adjacent.resize(a.start[n]);
  std::vector<unsigned int> fill(a.start.begin(), a.start.end() - 1);
  for (const auto& e : edges) {
    a.adjacent[fill[e.first]++] = e.second;
    a.adjacent[fill[e.second]++] = e.first;
  }
  return a;
}

/// Counts the work done over all components, for the progress report and the cancel.
class Progress {
public:
  Progress(LayoutControl* control, double total) : control(control), total(std::max(total, 1.0)) {}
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

unsigned int pivotCount(unsigned int n) {
  const auto affordable = unsigned(std::max<double>(MIN_PIVOTS, DISTANCE_TABLE_ENTRIES / std::max(n, 1u)));
  return std::min({n, MAX_PIVOTS, affordable});
}

unsigned int polishRounds(unsigned int n) { return n <= SMALL_GRAPH ? SMALL_ROUNDS : LARGE_ROUNDS; }

/// A polish round's work in the units of componentWork (a node visit or an adjacency entry).
double polishWork(unsigned int n, std::size_t adjacencyEntries) {
  return (n <= SMALL_GRAPH ? double(n) * n / 2 : double(n) * 20) + double(adjacencyEntries);
}

/// The work of stressLayout on a graph of n nodes.
double stressWork(unsigned int n, std::size_t adjacencyEntries) {
  const double k = pivotCount(n);
  return k * (n + adjacencyEntries) + STRESS_ROUNDS * (n * k + adjacencyEntries) +
         polishRounds(n) * polishWork(n, adjacencyEntries);
}

/// About the work of layOutConnected on a component: the stress on the coarsest level, and the
/// levels' polish, each level about half the size of the one below it.
double componentWork(unsigned int n, std::size_t adjacencyEntries) {
  if (n <= COARSEST) return stressWork(n, adjacencyEntries);
  const double k = pivotCount(n);
  const double finestStressWork = finestStress(n, adjacencyEntries)
                                      ? k * (n + adjacencyEntries) + FINEST_STRESS_ROUNDS * (n * k + adjacencyEntries)
                                      : 0.0;
  return stressWork(COARSEST, std::size_t(double(adjacencyEntries) * COARSEST / n)) +
         2.0 * LEVEL_ROUNDS * polishWork(n, adjacencyEntries) + finestStressWork;
}

/// Breadth-first distances from `source` into `distance` (UNREACHED elsewhere).
void searchFrom(const Adjacency& g, unsigned int source, unsigned int* distance, std::vector<unsigned int>& queue) {
  std::fill(distance, distance + g.n, UNREACHED);
  queue.clear();
  queue.push_back(source);
  distance[source] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const unsigned int u = queue[head];
    for (unsigned int k = g.start[u]; k < g.start[u + 1]; ++k) {
      const unsigned int v = g.adjacent[k];
      if (distance[v] == UNREACHED) {
        distance[v] = distance[u] + 1;
        queue.push_back(v);
      }
    }
  }
}

/// A Barnes-Hut quadtree over the nodes: a group of nodes far away compared with its size
/// repels as one node at its centre of mass, so that repulsion costs about log n per node
/// however crowded the layout is.
class QuadTree {
public:
  /// Repulsion reaches `reach` (a node farther away exerts none).
  QuadTree(const std::vector<float>& x, const std::vector<float>& y, float reach)
      : x(x), y(y), reach2(reach * reach), order(x.size()) {
    std::iota(order.begin(), order.end(), 0u);
    float minX = *std::min_element(x.begin(), x.end()), maxX = *std::max_element(x.begin(), x.end());
    float minY = *std::min_element(y.begin(), y.end()), maxY = *std::max_element(y.begin(), y.end());
    const float size = std::max({maxX - minX, maxY - minY, 1e-3f});
    cells.reserve(2 * x.size() / LEAF + 16);
    build(0, unsigned(order.size()), minX, minY, size, 0);
  }
  /// Adds to (fx, fy) the repulsion C K^2 / d on the point (px, py) from the nodes within reach,
  /// node `self` excluded.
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
      if (d2 > reach2) return;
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
        const float d2 = jx * jx + jy * jy;
        if (d2 > reach2) continue;
        const float f = C / std::max(d2, 1e-4f);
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
  float reach2;
  std::vector<unsigned int> order;
  std::vector<Cell> cells;
};

/// Moves the nodes along spring-electrical forces (attraction d^2 / K along edges, repulsion
/// C K^2 / d within REACH, K = 1), each node by at most STEP cooled every round (see
/// SMALL_GRAPH). False when cancelled. A round costs about n log n plus the edges.
bool polish(const Adjacency& g, std::vector<double>& px, std::vector<double>& py, unsigned int rounds, float cooling,
            Progress& progress) {
  const unsigned int n = g.n;
  float step = STEP;
  std::vector<float> x(px.begin(), px.end()), y(py.begin(), py.end());
  std::vector<float> dx(n), dy(n);
  for (unsigned int round = 0; round < rounds; ++round) {
    std::fill(dx.begin(), dx.end(), 0.f);
    std::fill(dy.begin(), dy.end(), 0.f);
    if (n <= SMALL_GRAPH) {
      for (unsigned int i = 0; i < n; ++i)
        for (unsigned int j = i + 1; j < n; ++j) {
          const float ex = x[i] - x[j], ey = y[i] - y[j];
          const float d2 = ex * ex + ey * ey;
          if (d2 > REACH * REACH) continue;
          const float f = C / std::max(d2, 1e-4f);
          dx[i] += ex * f;
          dy[i] += ey * f;
          dx[j] -= ex * f;
          dy[j] -= ey * f;
        }
    } else {
      const QuadTree tree(x, y, REACH);
      for (unsigned int i = 0; i < n; ++i)
        tree.repulsion(i, x[i], y[i], dx[i], dy[i]);
    }
    for (unsigned int u = 0; u < n; ++u)
      for (unsigned int a = g.start[u]; a < g.start[u + 1]; ++a) {
        const unsigned int v = g.adjacent[a];
        const float ex = x[v] - x[u], ey = y[v] - y[u];
        const float f = std::sqrt(ex * ex + ey * ey); // times the vector's length: d^2 / K
        dx[u] += ex * f;
        dy[u] += ey * f;
      }
    for (unsigned int i = 0; i < n; ++i) {
      const float length2 = dx[i] * dx[i] + dy[i] * dy[i];
      if (!(length2 > 0)) continue;
      const float length = std::sqrt(length2);
      const float move = std::min(step, length);
      x[i] += dx[i] / length * move;
      y[i] += dy[i] / length * move;
    }
    step *= cooling;
    if (!progress.step(polishWork(n, g.adjacent.size()))) return false;
  }
  px.assign(x.begin(), x.end());
  py.assign(y.begin(), y.end());
  return true;
}

/// The pivots of a sparse stress layout: their graph distances to every node, and the weight of
/// each pivot's term in each node's stress.
struct PivotTable {
  unsigned int k = 0;
  std::vector<unsigned int> pivots;
  std::vector<unsigned int> distance; // row p: distances from pivot p
  std::vector<float> weight;          // row p: pivot p's weight for each node
};

/// Chooses pivotCount(n) pivots far apart (the first a node of largest degree: deterministic
/// and central; each next the node farthest from all pivots so far, the lowest index among
/// equals) and weighs them: the weight of pivot p for node i is how many nodes of p's region
/// (the nodes nearest to it) lie within half of i's distance to p, over that distance squared
/// (a pivot stands for the nodes near it, which i sees from about the same distance; Ortmann,
/// Meyerhenke and Wagner). A search per pivot, then a sort of the regions' distances. False
/// when cancelled.
bool choosePivots(const Adjacency& g, Progress& progress, PivotTable& table) {
  const unsigned int n = g.n;
  const unsigned int k = pivotCount(n);
  table.k = k;
  std::vector<unsigned int>& distance = table.distance;
  distance.assign(std::size_t(k) * n, 0);
  std::vector<unsigned int>& pivots = table.pivots;
  pivots.clear();
  pivots.reserve(k);
  std::vector<unsigned int> nearest(n, UNREACHED), region(n, 0), queue;
  queue.reserve(n);
  // The first pivot is a node of largest degree: deterministic and central; the others are each
  // the node farthest from all pivots so far (the lowest index among equals).
  unsigned int next = 0;
  for (unsigned int i = 1; i < n; ++i)
    if (g.degree(i) > g.degree(next)) next = i;
  for (unsigned int p = 0; p < k; ++p) {
    pivots.push_back(next);
    unsigned int* row = distance.data() + std::size_t(p) * n;
    searchFrom(g, next, row, queue);
    unsigned int farthest = 0;
    for (unsigned int i = 0; i < n; ++i) {
      if (row[i] < nearest[i]) {
        nearest[i] = row[i];
        region[i] = p;
      }
      if (nearest[i] > nearest[farthest]) farthest = i;
    }
    next = farthest;
    if (!progress.step(double(n) + double(g.adjacent.size()))) return false;
  }
  std::vector<std::vector<unsigned int>> regionDistances(k);
  for (unsigned int i = 0; i < n; ++i)
    regionDistances[region[i]].push_back(nearest[i]);
  for (auto& list : regionDistances)
    std::sort(list.begin(), list.end());
  table.weight.assign(std::size_t(k) * n, 0.f);
  for (unsigned int p = 0; p < k; ++p) {
    const unsigned int* row = distance.data() + std::size_t(p) * n;
    const auto& list = regionDistances[p];
    for (unsigned int i = 0; i < n; ++i) {
      const unsigned int d = row[i];
      if (d == 0) continue;
      const auto within = std::upper_bound(list.begin(), list.end(), d / 2) - list.begin();
      table.weight[std::size_t(p) * n + i] = float(double(std::max<std::ptrdiff_t>(within, 1)) / (double(d) * d));
    }
  }
  return true;
}

/// Up to `rounds` rounds of sparse stress majorization from the places in `x`, `y`: every node
/// moves to where its stress against its neighbours (length 1) and the pivots (their graph
/// distance) is least. In place (Gauss-Seidel: a node sees the moves made before it in the same
/// round), which settles in about half the rounds of moving all nodes at once; they stop early
/// once the nodes move by less than STILL of an edge length on average. A neighbour that is also
/// a pivot counts once, as a neighbour. A round costs n k plus the edges. False when cancelled.
bool stressRounds(const Adjacency& g, const PivotTable& table, unsigned int rounds, Progress& progress,
                  std::vector<double>& x, std::vector<double>& y) {
  const unsigned int n = g.n, k = table.k;
  for (unsigned int round = 0; round < rounds; ++round) {
    double moved = 0;
    for (unsigned int i = 0; i < n; ++i) {
      double sumX = 0, sumY = 0, sumWeight = 0;
      auto pull = [&](double jx, double jy, double target, double weight) {
        const double dx = x[i] - jx, dy = y[i] - jy;
        const double length = std::sqrt(dx * dx + dy * dy);
        sumX += weight * jx;
        sumY += weight * jy;
        if (length > 1e-12) {
          sumX += weight * target * dx / length;
          sumY += weight * target * dy / length;
        }
        sumWeight += weight;
      };
      for (unsigned int a = g.start[i]; a < g.start[i + 1]; ++a) {
        const unsigned int j = g.adjacent[a];
        pull(x[j], y[j], 1.0, 1.0);
      }
      for (unsigned int p = 0; p < k; ++p) {
        const unsigned int j = table.pivots[p];
        const unsigned int d = table.distance[std::size_t(p) * n + i];
        if (d <= 1) continue; // itself or a neighbour, already counted
        pull(x[j], y[j], double(d), table.weight[std::size_t(p) * n + i]);
      }
      if (!(sumWeight > 0)) continue;
      const double nx = sumX / sumWeight, ny = sumY / sumWeight;
      moved += std::hypot(nx - x[i], ny - y[i]);
      x[i] = nx;
      y[i] = ny;
    }
    if (!progress.step(double(n) * k + double(g.adjacent.size()))) return false;
    if (moved < STILL * n) break;
  }
  return true;
}

/// Lays out one connected graph of at least three nodes by sparse stress majorization: pivots
/// chosen far from each other (choosePivots), classical scaling of the distances to them for the
/// start (Brandes and Pich's pivot MDS: a ring comes out as a circle, a grid as a grid, so no
/// twist is ever made that local moves would have to undo), then STRESS_ROUNDS stressRounds and
/// the polish. The coarsest level of the hierarchy starts here: the spring-electrical layout it
/// replaces started its coarsest level from random places, and those twists survived every finer
/// level. False when cancelled.
bool stressLayout(const Adjacency& g, std::mt19937& rng, Progress& progress, std::vector<double>& x,
                  std::vector<double>& y) {
  const unsigned int n = g.n;
  PivotTable table;
  if (!choosePivots(g, progress, table)) return false;
  const unsigned int k = table.k;
  const std::vector<unsigned int>& distance = table.distance;

  // Pivot MDS: double-centred squared distances C (n x k, a row at a time from the distance
  // table), the two main eigenvectors of C^T C by power iteration, the start at C times them.
  std::vector<double> columnMean(k, 0.0), rowMean(n, 0.0);
  double grandMean = 0;
  for (unsigned int p = 0; p < k; ++p) {
    const unsigned int* row = distance.data() + std::size_t(p) * n;
    for (unsigned int i = 0; i < n; ++i) {
      const double d2 = double(row[i]) * row[i];
      columnMean[p] += d2;
      rowMean[i] += d2;
    }
    columnMean[p] /= n;
    grandMean += columnMean[p];
  }
  grandMean /= k;
  std::vector<double> ci(k);
  auto centredRow = [&](unsigned int i) {
    for (unsigned int p = 0; p < k; ++p) {
      const double d = distance[std::size_t(p) * n + i];
      ci[p] = -0.5 * (d * d - rowMean[i] / k - columnMean[p] + grandMean);
    }
  };
  std::vector<double> ctc(std::size_t(k) * k, 0.0);
  for (unsigned int i = 0; i < n; ++i) {
    centredRow(i);
    for (unsigned int p = 0; p < k; ++p)
      for (unsigned int q = p; q < k; ++q)
        ctc[std::size_t(p) * k + q] += ci[p] * ci[q];
  }
  for (unsigned int p = 0; p < k; ++p)
    for (unsigned int q = 0; q < p; ++q)
      ctc[std::size_t(p) * k + q] = ctc[std::size_t(q) * k + p];
  std::vector<std::vector<double>> axes;
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<double> v(k), w(k);
    for (double& value : v)
      value = unit(rng);
    for (unsigned int step = 0; step < POWER_STEPS; ++step) {
      for (const auto& found : axes) { // stay orthogonal to the axes found
        const double along = std::inner_product(v.begin(), v.end(), found.begin(), 0.0);
        for (unsigned int p = 0; p < k; ++p)
          v[p] -= along * found[p];
      }
      for (unsigned int p = 0; p < k; ++p)
        w[p] = std::inner_product(v.begin(), v.end(), ctc.begin() + std::size_t(p) * k, 0.0);
      const double length = std::sqrt(std::inner_product(w.begin(), w.end(), w.begin(), 0.0));
      if (!(length > 0)) break;
      for (unsigned int p = 0; p < k; ++p)
        v[p] = w[p] / length;
    }
    axes.push_back(v);
  }
  x.assign(n, 0.0);
  y.assign(n, 0.0);
  std::normal_distribution<double> jitter(0.0, START_JITTER);
  for (unsigned int i = 0; i < n; ++i) {
    centredRow(i);
    x[i] = std::inner_product(ci.begin(), ci.end(), axes[0].begin(), 0.0);
    y[i] = std::inner_product(ci.begin(), ci.end(), axes[1].begin(), 0.0);
  }
  // Classical scaling shrinks what does not fit in two dimensions: scale the start so that the
  // edges are one long on average, the length stress asks of them.
  double edgeLength = 0;
  for (unsigned int u = 0; u < n; ++u)
    for (unsigned int a = g.start[u]; a < g.start[u + 1]; ++a)
      edgeLength += std::hypot(x[u] - x[g.adjacent[a]], y[u] - y[g.adjacent[a]]);
  edgeLength /= double(g.adjacent.size());
  const double scale = edgeLength > 1e-9 ? 1.0 / edgeLength : 1.0;
  for (unsigned int i = 0; i < n; ++i) {
    x[i] = x[i] * scale + jitter(rng);
    y[i] = y[i] * scale + jitter(rng);
  }

  if (!stressRounds(g, table, STRESS_ROUNDS, progress, x, y)) return false;
  return polish(g, x, y, polishRounds(n), n <= SMALL_GRAPH ? SMALL_COOLING : LARGE_COOLING, progress);
}

/// The next coarser graph of `fine`: neighbours matched in pairs (in a random order, each node
/// with its unmatched neighbour of least degree), then the unmatched neighbours of one node
/// paired with each other (the leaves of a star), the rest kept alone. `parent` gets each fine
/// node's coarse node.
Adjacency coarsen(const Adjacency& fine, std::mt19937& rng, std::vector<unsigned int>& parent) {
  std::vector<unsigned int> order(fine.n);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), rng);
  parent.assign(fine.n, UNREACHED);
  unsigned int groups = 0;
  for (unsigned int u : order) {
    if (parent[u] != UNREACHED) continue;
    unsigned int best = UNREACHED, bestDegree = UNREACHED;
    for (unsigned int a = fine.start[u]; a < fine.start[u + 1]; ++a) {
      const unsigned int v = fine.adjacent[a];
      if (parent[v] == UNREACHED && fine.degree(v) < bestDegree) {
        best = v;
        bestDegree = fine.degree(v);
      }
    }
    if (best != UNREACHED) parent[u] = parent[best] = groups++;
  }
  std::vector<unsigned int> waiting(fine.n, UNREACHED); // per node, an unmatched neighbour waiting for a partner
  for (unsigned int u : order) {
    if (parent[u] != UNREACHED) continue;
    const unsigned int hub = fine.adjacent[fine.start[u]]; // connected: every node has a neighbour
    if (waiting[hub] != UNREACHED) {
      parent[u] = parent[waiting[hub]];
      waiting[hub] = UNREACHED;
    } else {
      waiting[hub] = u;
      parent[u] = groups++;
    }
  }
  EndList coarseEdges;
  coarseEdges.reserve(fine.adjacent.size() / 2);
  for (unsigned int u = 0; u < fine.n; ++u)
    for (unsigned int a = fine.start[u]; a < fine.start[u + 1]; ++a) {
      const unsigned int v = fine.adjacent[a];
      if (u < v && parent[u] != parent[v]) coarseEdges.emplace_back(parent[u], parent[v]);
    }
  return makeAdjacency(groups, simpleEdges(std::move(coarseEdges)));
}

/// Lays out one connected graph of at least three nodes on a hierarchy: coarsened until at most
/// COARSEST nodes remain, the coarsest drawn by stressLayout, each finer level started from the
/// coarser one's places (scaled so that its edges are 1 long on average, a little jitter apart)
/// and polished for LEVEL_ROUNDS rounds, the finest after FINEST_STRESS_ROUNDS stress rounds when
/// it has FINEST_STRESS_NODES nodes or more of mean degree FINEST_STRESS_DEGREE or more. The polish alone converges slowly on a large
/// graph (a large tree needs hundreds of rounds to part its branches); on the hierarchy each
/// level only corrects what its coarser level could not see. False when cancelled.
bool layOutConnected(const Adjacency& g, std::mt19937& rng, Progress& progress, std::vector<double>& x,
                     std::vector<double>& y) {
  std::vector<Adjacency> levels;
  std::vector<std::vector<unsigned int>> parents;
  const Adjacency* current = &g;
  while (current->n > COARSEST) {
    std::vector<unsigned int> parent;
    Adjacency coarser = coarsen(*current, rng, parent);
    if (coarser.n * 10 > current->n * 9) break; // a tenth fewer at least, else not worth a level
    parents.push_back(std::move(parent));
    levels.push_back(std::move(coarser));
    current = &levels.back();
  }
  if (!stressLayout(*current, rng, progress, x, y)) return false;
  std::uniform_real_distribution<double> jitter(-LEVEL_JITTER, LEVEL_JITTER);
  for (std::size_t l = levels.size(); l-- > 0;) {
    const Adjacency& fine = l == 0 ? g : levels[l - 1];
    const std::vector<unsigned int>& parent = parents[l];
    std::vector<double> fx(fine.n), fy(fine.n);
    for (unsigned int i = 0; i < fine.n; ++i) {
      fx[i] = x[parent[i]];
      fy[i] = y[parent[i]];
    }
    double length = 0;
    for (unsigned int u = 0; u < fine.n; ++u)
      for (unsigned int a = fine.start[u]; a < fine.start[u + 1]; ++a)
        length += std::hypot(fx[u] - fx[fine.adjacent[a]], fy[u] - fy[fine.adjacent[a]]);
    length /= double(fine.adjacent.size());
    const double scale = length > 1e-9 ? 1.0 / length : 1.0;
    for (unsigned int i = 0; i < fine.n; ++i) {
      fx[i] = fx[i] * scale + jitter(rng);
      fy[i] = fy[i] * scale + jitter(rng);
    }
    x.swap(fx);
    y.swap(fy);
    if (l == 0 && finestStress(g.n, g.adjacent.size())) {
      PivotTable table;
      if (!choosePivots(g, progress, table) || !stressRounds(g, table, FINEST_STRESS_ROUNDS, progress, x, y)) return false;
    }
    if (!polish(fine, x, y, LEVEL_ROUNDS, LEVEL_COOLING, progress)) return false;
  }
  return true;
}

/// One connected component of the whole graph.
struct Component {
  std::vector<unsigned int> nodes; // indices in the whole graph, ascending
  std::size_t adjacencyEntries = 0;
};

/// Sets the components' drawings in rows, tallest first, into a square about as wide as their
/// total area (each box one gap from its neighbours); single nodes come last, so they fill the
/// last rows as a compact grid. Linear plus a sort.
void packInRows(const std::vector<Component>& components, std::vector<double>& x, std::vector<double>& y) {
  struct Box {
    double minX, minY, maxX, maxY;
  };
  std::vector<Box> boxes(components.size());
  double area = 0;
  for (std::size_t c = 0; c < components.size(); ++c) {
    Box b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
          -std::numeric_limits<double>::max()};
    for (unsigned int v : components[c].nodes) {
      b.minX = std::min(b.minX, x[v]);
      b.maxX = std::max(b.maxX, x[v]);
      b.minY = std::min(b.minY, y[v]);
      b.maxY = std::max(b.maxY, y[v]);
    }
    boxes[c] = b;
    area += (b.maxX - b.minX + COMPONENT_GAP) * (b.maxY - b.minY + COMPONENT_GAP);
  }
  std::vector<std::size_t> order(components.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  auto height = [&](std::size_t c) { return boxes[c].maxY - boxes[c].minY; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (components[a].nodes.size() == 1 || components[b].nodes.size() == 1)
      return components[a].nodes.size() > components[b].nodes.size();
    return height(a) > height(b);
  });
  const double rowWidth = std::max(std::sqrt(area), boxes[order.front()].maxX - boxes[order.front()].minX);
  double left = 0, top = 0, rowHeight = 0;
  for (std::size_t c : order) {
    const double w = boxes[c].maxX - boxes[c].minX, h = height(c);
    if (left > 0 && left + w > rowWidth) {
      left = 0;
      top -= rowHeight + COMPONENT_GAP;
      rowHeight = 0;
    }
    const double shiftX = left - boxes[c].minX, shiftY = top - boxes[c].maxY;
    for (unsigned int v : components[c].nodes) {
      x[v] += shiftX;
      y[v] += shiftY;
    }
    left += w + COMPONENT_GAP;
    rowHeight = std::max(rowHeight, h);
  }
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
  const Adjacency whole = makeAdjacency(numberOfNodes, simpleEdges(edges));

  // Components by search from each node not yet reached, in index order.
  std::vector<unsigned int> componentOf(numberOfNodes, UNREACHED);
  std::vector<Component> components;
  for (unsigned int s = 0; s < numberOfNodes; ++s) {
    if (componentOf[s] != UNREACHED) continue;
    const auto id = unsigned(components.size());
    components.emplace_back();
    Component& c = components.back();
    componentOf[s] = id;
    c.nodes.push_back(s);
    for (std::size_t head = 0; head < c.nodes.size(); ++head) {
      const unsigned int u = c.nodes[head];
      c.adjacencyEntries += whole.degree(u);
      for (unsigned int a = whole.start[u]; a < whole.start[u + 1]; ++a)
        if (componentOf[whole.adjacent[a]] == UNREACHED) {
          componentOf[whole.adjacent[a]] = id;
          c.nodes.push_back(whole.adjacent[a]);
        }
    }
    std::sort(c.nodes.begin(), c.nodes.end());
  }
  double total = 0;
  for (const Component& c : components)
    if (c.nodes.size() >= 3) total += componentWork(unsigned(c.nodes.size()), c.adjacencyEntries);
  Progress progress(control, total);

  // Single nodes stay out of the stress (they have no distances) and two joined nodes are one
  // edge apart; every larger component is laid out on its own, then all are packed.
  std::mt19937 rng(20261221);
  std::vector<double> x(numberOfNodes, 0.0), y(numberOfNodes, 0.0);
  std::vector<unsigned int> local(numberOfNodes, UNREACHED);
  for (const Component& c : components) {
    if (c.nodes.size() == 2) x[c.nodes[1]] = 1.0;
    if (c.nodes.size() < 3) continue;
    const auto m = unsigned(c.nodes.size());
    for (unsigned int i = 0; i < m; ++i)
      local[c.nodes[i]] = i;
    Adjacency g;
    g.n = m;
    g.start.resize(m + 1);
    g.adjacent.reserve(c.adjacencyEntries);
    for (unsigned int i = 0; i < m; ++i) {
      g.start[i] = unsigned(g.adjacent.size());
      const unsigned int u = c.nodes[i];
      for (unsigned int a = whole.start[u]; a < whole.start[u + 1]; ++a)
        g.adjacent.push_back(local[whole.adjacent[a]]);
    }
    g.start[m] = unsigned(g.adjacent.size());
    std::vector<double> cx, cy;
    if (!layOutConnected(g, rng, progress, cx, cy)) {
      error = "cancelled";
      return false;
    }
    for (unsigned int i = 0; i < m; ++i) {
      x[c.nodes[i]] = cx[i];
      y[c.nodes[i]] = cy[i];
    }
  }
  if (components.size() > 1) packInRows(components, x, y);
  for (unsigned int i = 0; i < numberOfNodes; ++i)
    positions[i] = Coord(float(x[i]), float(y[i]), 0.f);
  if (control != nullptr) control->setProgress(1000);
  return true;
}

} // namespace zvr
