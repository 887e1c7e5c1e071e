/*
 * Scores a finished drawing against its graph: how far distances follow path lengths, how often
 * edges cross, and how well nearest nodes match neighbours. Edges are pairs of indices into the
 * positions, taken as undirected; loops, repeats and pairs with an index out of range are dropped
 * before anything is counted. The two scores that sample draw from a generator seeded by the
 * caller, so the same input and seed give the same score on one build.
 */
#include "host/core/LayoutQuality.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace zvr::layoutQuality {

namespace {

using EndList = std::vector<std::pair<unsigned int, unsigned int>>;
const unsigned int UNREACHED = std::numeric_limits<unsigned int>::max();

/// The simple undirected graph of `edges` on n nodes as adjacency lists.
struct Neighbours {
  // The neighbours of node i are adjacent[start[i]] up to, but not including, adjacent[start[i +
  // 1]]. For edges 0-1 and 1-2 on three nodes, start is 0,1,3,4 and adjacent is 1,0,2,1.
  std::vector<unsigned int> start, adjacent;
  Neighbours(std::size_t n, const EndList& edges) : start(n + 1, 0) {
    EndList simple;
    simple.reserve(edges.size());
    for (auto e : edges) {
      if (e.first >= n || e.second >= n || e.first == e.second) continue;
      // With the smaller index first, 1-2 and 2-1 become equal, so sorting brings them together
      // and unique keeps one.
      if (e.first > e.second) std::swap(e.first, e.second);
      simple.push_back(e);
    }
    std::sort(simple.begin(), simple.end());
    simple.erase(std::unique(simple.begin(), simple.end()), simple.end());
    for (const auto& e : simple) {
      ++start[e.first + 1];
      ++start[e.second + 1];
    }
    for (std::size_t i = 0; i < n; ++i)
      start[i + 1] += start[i];
    adjacent.resize(start[n]);
    // A separate write cursor per node, because start must still mark where each list begins once
    // the lists are filled.
    std::vector<unsigned int> fill(start.begin(), start.end() - 1);
    for (const auto& e : simple) {
      adjacent[fill[e.first]++] = e.second;
      adjacent[fill[e.second]++] = e.first;
    }
  }
};

// Positive when c lies left of the line from a to b, negative when right, zero when the three are
// in line.
double cross(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool segmentsMeet(const Coord& a, const Coord& b, const Coord& c, const Coord& d) {
  const double d1 = cross(c[0], c[1], d[0], d[1], a[0], a[1]), d2 = cross(c[0], c[1], d[0], d[1], b[0], b[1]);
  const double d3 = cross(a[0], a[1], b[0], b[1], c[0], c[1]), d4 = cross(a[0], a[1], b[0], b[1], d[0], d[1]);
  // A true crossing has the ends of each segment strictly on opposite sides of the other. For
  // (0,0)-(2,2) and (0,2)-(2,0) the values are -4, 4, 4, -4.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto onSegment = [](const Coord& p, const Coord& q, const Coord& r) { // r on pq, given collinear
    return std::min(p[0], q[0]) <= r[0] && r[0] <= std::max(p[0], q[0]) && std::min(p[1], q[1]) <= r[1] &&
           r[1] <= std::max(p[1], q[1]);
  };
  // Touching ends and overlaps in line count as meeting too. A zero only says the point is on the
  // endless line, so its place within the segment is checked as well.
  return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) || (d3 == 0 && onSegment(a, b, c)) ||
         (d4 == 0 && onSegment(a, b, d));
}

} // namespace

double normalisedStress(const std::vector<Coord>& positions, const EndList& edges, unsigned int sources,
                        unsigned int pairsPerSource, unsigned int seed) {
  const std::size_t n = positions.size();
  if (n < 2) return 0;
  const Neighbours g(n, edges);
  std::mt19937 rng(seed);
  std::vector<unsigned int> distance(n), queue;
  queue.reserve(n);
  double sumRatio = 0, sumRatio2 = 0; // of |xi - xj| / d, for the optimal scale
  std::size_t pairs = 0;
  for (unsigned int s = 0; s < sources; ++s) {
    const auto source = unsigned(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
    std::fill(distance.begin(), distance.end(), UNREACHED);
    distance[source] = 0;
    // The queue is never popped: after the search it holds the nodes reachable from the source,
    // with the source itself at index 0.
    queue.assign(1, source);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const unsigned int u = queue[head];
      for (unsigned int a = g.start[u]; a < g.start[u + 1]; ++a)
        if (distance[g.adjacent[a]] == UNREACHED) {
          distance[g.adjacent[a]] = distance[u] + 1;
          queue.push_back(g.adjacent[a]);
        }
    }
    // A source without neighbours adds no pairs, so the mean may rest on fewer than sources *
    // pairsPerSource.
    if (queue.size() < 2) continue;
    for (unsigned int t = 0; t < pairsPerSource; ++t) {
      // Starting at index 1 leaves out the source, so the distance divided by is at least 1 and
      // never UNREACHED.
      const unsigned int target = queue[std::uniform_int_distribution<std::size_t>(1, queue.size() - 1)(rng)];
      const double ratio = double(positions[source].dist(positions[target])) / distance[target];
      sumRatio += ratio;
      sumRatio2 += ratio * ratio;
      ++pairs;
    }
  }
  if (pairs == 0) return 0;
  // sum (s r - 1)^2 = s^2 sum r^2 - 2 s sum r + pairs, least at s = sum r / sum r^2.
  if (!(sumRatio2 > 0)) return 1;
  // Fitting the scale first makes the score independent of the drawing's size. Ratios 1 and 3 give
  // scale 4 / 10 = 0.4 and stress (1.6 - 3.2 + 2) / 2 = 0.2. The clamp below catches rounding that
  // dips under zero.
  const double scale = sumRatio / sumRatio2;
  return std::max(0.0, scale * scale * sumRatio2 - 2 * scale * sumRatio + double(pairs)) / double(pairs);
}

std::size_t edgeCrossings(const std::vector<Coord>& positions, const EndList& edges) {
  const std::size_t n = positions.size();
  EndList segments;
  segments.reserve(edges.size());
  for (auto e : edges) {
    if (e.first >= n || e.second >= n || e.first == e.second) continue;
    if (e.first > e.second) std::swap(e.first, e.second);
    segments.push_back(e);
  }
  std::sort(segments.begin(), segments.end());
  segments.erase(std::unique(segments.begin(), segments.end()), segments.end());
  auto minX = [&](const std::pair<unsigned int, unsigned int>& e) {
    return std::min(positions[e.first][0], positions[e.second][0]);
  };
  // Ordered by left end, the segments can be swept: the inner loop stops at the first one starting
  // beyond the current right end, as all later ones do too. Each pair is seen once, but long
  // overlapping edges still cost quadratic time.
  std::sort(segments.begin(), segments.end(), [&](const auto& a, const auto& b) { return minX(a) < minX(b); });
  std::size_t crossings = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const auto& e = segments[i];
    const Coord &a = positions[e.first], &b = positions[e.second];
    const float maxX = std::max(a[0], b[0]), lowY = std::min(a[1], b[1]), highY = std::max(a[1], b[1]);
    for (std::size_t j = i + 1; j < segments.size() && minX(segments[j]) <= maxX; ++j) {
      const auto& f = segments[j];
      // Edges sharing a node meet there in any drawing, so they are not counted.
      if (f.first == e.first || f.first == e.second || f.second == e.first || f.second == e.second) continue;
      const Coord &c = positions[f.first], &d = positions[f.second];
      if (std::max(c[1], d[1]) < lowY || std::min(c[1], d[1]) > highY) continue;
      if (segmentsMeet(a, b, c, d)) ++crossings;
    }
  }
  return crossings;
}

double neighbourhoodPreservation(const std::vector<Coord>& positions, const EndList& edges, unsigned int sampledNodes,
                                 unsigned int seed) {
  const std::size_t n = positions.size();
  const Neighbours g(n, edges);
  std::vector<unsigned int> asked;
  for (unsigned int i = 0; i < n; ++i)
    if (g.start[i + 1] > g.start[i]) asked.push_back(i);
  if (asked.empty()) return 1;
  // Shuffling and then cutting samples without repeats.
  if (asked.size() > sampledNodes) {
    std::mt19937 rng(seed);
    std::shuffle(asked.begin(), asked.end(), rng);
    asked.resize(sampledNodes);
  }
  std::vector<std::pair<float, unsigned int>> byDistance;
  std::vector<unsigned int> near, neighbours;
  double sum = 0;
  for (unsigned int i : asked) {
    const std::size_t k = g.start[i + 1] - g.start[i];
    byDistance.clear();
    for (unsigned int j = 0; j < n; ++j)
      if (j != i) byDistance.emplace_back(positions[i].dist(positions[j]), j);
    const std::size_t kept = std::min(k, byDistance.size());
    // Only the nearest `kept` need to come first, in any order, which avoids a full sort. Nodes
    // without neighbours were left out, so kept is at least 1. Equal distances go to the lower
    // index.
    std::nth_element(byDistance.begin(), byDistance.begin() + (kept - 1), byDistance.end());
    near.clear();
    for (std::size_t r = 0; r < kept; ++r)
      near.push_back(byDistance[r].second);
    // set_intersection needs both ranges in ascending order.
    std::sort(near.begin(), near.end());
    neighbours.assign(g.adjacent.begin() + g.start[i], g.adjacent.begin() + g.start[i + 1]);
    std::sort(neighbours.begin(), neighbours.end());
    std::vector<unsigned int> common;
    std::set_intersection(near.begin(), near.end(), neighbours.begin(), neighbours.end(), std::back_inserter(common));
    // Shared nodes over the union of both sets: 3 neighbours and 3 nearest nodes with 2 in common
    // give 2 / (3 + 3 - 2) = 0.5.
    sum += double(common.size()) / double(near.size() + neighbours.size() - common.size());
  }
  return sum / double(asked.size());
}

} // namespace zvr::layoutQuality
