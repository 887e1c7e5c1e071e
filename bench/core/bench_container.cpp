// MutableContainer against the plain containers it stands for, doing the same work in the same
// run: the dense state against std::vector, the sparse state against absl::flat_hash_map (whose
// ratios carry the targets), a plain open-addressing table (key and value in one cell) and
// std::unordered_map (reads, writes over stored ids in their order and shuffled, a fill by
// increasing id, each write widening the range, and a fill given room for its values), and a
// short-lived sparse container of positions (filled, read, destroyed: what an overlay does on
// each hover) against an unordered_map of the same values, and the whole life of an overlay's
// properties (below). Reads are checked to give the values written. Prints the time ratios at
// the end ("dense get ratio: 1.3x").
#include "host/core/ColorProperty.h"
#include "host/core/Coord.h"
#include "host/core/Graph.h"
#include "host/core/GraphDecorator.h"
#include "host/core/LayoutProperty.h"
#include "host/properties/MutableContainer.h"

#include "bench/core/PlainProbingMap.h"
#include "bench/support/PairedBenchmarks.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using zvr::MutableContainer;

constexpr unsigned int DENSE_SIZE = 1u << 20;   // 1M consecutive ids, all set
constexpr unsigned int SPARSE_COUNT = 1u << 14; // 16K ids spread over 0..SPARSE_SPAN
constexpr unsigned int SPARSE_SPAN = 1u << 28;

/// Deterministic read order: a permutation of the written ids, so reads are not sequential.
std::vector<unsigned int> shuffled(std::vector<unsigned int> ids, unsigned int seed) {
  std::mt19937 random(seed);
  std::shuffle(ids.begin(), ids.end(), random);
  return ids;
}

const std::vector<unsigned int>& denseReadOrder() {
  static const std::vector<unsigned int> order = [] {
    std::vector<unsigned int> ids(DENSE_SIZE);
    for (unsigned int i = 0; i < DENSE_SIZE; ++i) ids[i] = i;
    return shuffled(ids, 1);
  }();
  return order;
}

const std::vector<unsigned int>& sparseIds() {
  static const std::vector<unsigned int> ids = [] {
    std::mt19937 random(2);
    std::vector<unsigned int> result;
    std::unordered_map<unsigned int, bool> seen;
    while (result.size() < SPARSE_COUNT) {
      unsigned int id = random() % SPARSE_SPAN;
      if (seen.emplace(id, true).second) result.push_back(id);
    }
    return result;
  }();
  return ids;
}

// Reads of every id, half of them misses in the sparse case (id + 1 is almost never written).
const std::vector<unsigned int>& sparseReadOrder() {
  static const std::vector<unsigned int> order = [] {
    std::vector<unsigned int> ids;
    for (unsigned int id : sparseIds()) {
      ids.push_back(id);
      ids.push_back(id + 1);
    }
    return shuffled(ids, 3);
  }();
  return order;
}

double denseValue(unsigned int id) { return double(id) + 1.0; }

/// What the sparse fills store: id + 1 for a written id, the default 0 elsewhere.
double sparseValue(unsigned int id) {
  static const std::vector<unsigned int> sorted = [] {
    std::vector<unsigned int> ids = sparseIds();
    std::sort(ids.begin(), ids.end());
    return ids;
  }();
  return std::binary_search(sorted.begin(), sorted.end(), id) ? double(id) + 1.0 : 0.0;
}

/// Times reading every id of `order` through `read` into a buffer the optimiser must keep, the
/// same loop for the container and for its baseline.
/// The reads are checked afterwards against `expected(id)`.
template <class Read, class Expected>
void timeReads(benchmark::State& state, const std::vector<unsigned int>& order, Read read, Expected expected) {
  std::vector<double> out(order.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < order.size(); ++k) out[k] = read(order[k]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  for (std::size_t k = 0; k < order.size(); ++k)
    if (out[k] != expected(order[k])) {
      state.SkipWithError("a read gave another value than the one written");
      break;
    }
  state.SetItemsProcessed(state.iterations() * order.size());
}

// ---- dense -----------------------------------------------------------------------------

void BM_DenseGet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  c.setAll(0.0);
  for (unsigned int i = 0; i < DENSE_SIZE; ++i) c.set(i, double(i) + 1.0);
  if (c.getState() != MutableContainer<double>::VECT) state.SkipWithError("not dense");
  timeReads(state, denseReadOrder(), [&c](unsigned int id) { return c.get(id); }, denseValue);
}

void BM_DenseGet_Vector(benchmark::State& state) {
  std::vector<double> v(DENSE_SIZE);
  for (unsigned int i = 0; i < DENSE_SIZE; ++i) v[i] = double(i) + 1.0;
  timeReads(state, denseReadOrder(), [&v](unsigned int id) { return v[id]; }, denseValue);
}

void BM_DenseSet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  for (unsigned int i = 0; i < DENSE_SIZE; ++i) c.set(i, 1.0);
  const std::vector<unsigned int>& order = denseReadOrder();
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) c.set(i, value);
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

void BM_DenseSet_Vector(benchmark::State& state) {
  std::vector<double> v(DENSE_SIZE, 1.0);
  const std::vector<unsigned int>& order = denseReadOrder();
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) v[i] = value;
    benchmark::DoNotOptimize(v.data());
    value += 1.0;
  }
  state.SetItemsProcessed(state.iterations() * order.size());
}

// ---- sparse ----------------------------------------------------------------------------

void BM_SparseGet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  for (unsigned int id : sparseIds()) c.set(id, double(id) + 1.0);
  if (c.getState() != MutableContainer<double>::HASH) state.SkipWithError("not sparse");
  timeReads(state, sparseReadOrder(), [&c](unsigned int id) { return c.get(id); }, sparseValue);
}

template <class MAP> void BM_SparseGet_Map(benchmark::State& state) {
  MAP m;
  for (unsigned int id : sparseIds()) m.emplace(id, double(id) + 1.0);
  const double defaultValue = 0.0;
  timeReads(state, sparseReadOrder(), [&m, defaultValue](unsigned int id) {
    auto found = m.find(id);
    return found != m.end() ? found->second : defaultValue;
  }, sparseValue);
}

void BM_SparseGet_Plain(benchmark::State& state) {
  zvr::bench::PlainProbingMap<unsigned int, double> m;
  for (unsigned int id : sparseIds()) m[id] = double(id) + 1.0;
  timeReads(state, sparseReadOrder(), [&m](unsigned int id) {
    const double* found = m.find(id);
    return found != nullptr ? *found : 0.0;
  }, sparseValue);
}

// Overwrites of every stored id, in the order they were written (a refill: the container's
// write looks at the entry after the previous one first) or in a shuffled order (every write
// probes the index).
const std::vector<unsigned int>& sparseSetOrder(bool shuffledOrder) {
  static const std::vector<unsigned int> mixed = shuffled(sparseIds(), 4);
  return shuffledOrder ? mixed : sparseIds();
}

template <bool SHUFFLED> void BM_SparseSet_Container(benchmark::State& state) {
  MutableContainer<double> c;
  for (unsigned int id : sparseIds()) c.set(id, 1.0);
  const std::vector<unsigned int>& order = sparseSetOrder(SHUFFLED);
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) c.set(i, value);
    value += 1.0;
  }
  if (c.get(order.front()) != value - 1.0) state.SkipWithError("a write was lost");
  state.SetItemsProcessed(state.iterations() * order.size());
}

template <bool SHUFFLED> void BM_SparseSet_Plain(benchmark::State& state) {
  zvr::bench::PlainProbingMap<unsigned int, double> m;
  for (unsigned int id : sparseIds()) m[id] = 1.0;
  const std::vector<unsigned int>& order = sparseSetOrder(SHUFFLED);
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) m[i] = value;
    benchmark::DoNotOptimize(m.size());
    value += 1.0;
  }
  if (*m.find(order.front()) != value - 1.0) state.SkipWithError("a write was lost");
  state.SetItemsProcessed(state.iterations() * order.size());
}

template <bool SHUFFLED, class MAP> void BM_SparseSet_Map(benchmark::State& state) {
  MAP m;
  for (unsigned int id : sparseIds()) m.emplace(id, 1.0);
  const std::vector<unsigned int>& order = sparseSetOrder(SHUFFLED);
  double value = 2.0;
  for (auto _ : state) {
    for (unsigned int i : order) m[i] = value;
    benchmark::DoNotOptimize(m.size());
    value += 1.0;
  }
  if (m.find(order.front())->second != value - 1.0) state.SkipWithError("a write was lost");
  state.SetItemsProcessed(state.iterations() * order.size());
}

// ---- a sparse fill in increasing id order ---------------------------------------------------
// Every write widens the sparse range (as the edges of a hub, added one after the other, do):
// the state decision is taken for a new range on each write. A fresh container each time.

const std::vector<unsigned int>& ascendingSparseIds() {
  static const std::vector<unsigned int> ids = [] {
    std::vector<unsigned int> sorted = sparseIds();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }();
  return ids;
}

void BM_SparseFillAscending_Container(benchmark::State& state) {
  const std::vector<unsigned int>& ids = ascendingSparseIds();
  for (auto _ : state) {
    MutableContainer<double> c;
    for (unsigned int id : ids) c.set(id, double(id));
    if (c.getState() != MutableContainer<double>::HASH || c.numberOfNonDefaultValues() != ids.size())
      state.SkipWithError("not a sparse container of every id");
    benchmark::DoNotOptimize(c.get(ids.back()));
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}

template <class MAP> void BM_SparseFillAscending_Map(benchmark::State& state) {
  const std::vector<unsigned int>& ids = ascendingSparseIds();
  for (auto _ : state) {
    MAP m;
    for (unsigned int id : ids) m.emplace(id, double(id));
    benchmark::DoNotOptimize(m.find(ids.back())->second);
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}

// ---- a sparse fill told its count ---------------------------------------------------------
// What a property of a small sub-graph of a large graph does: 2,000 scattered ids, the container
// given room for them (it takes it when it goes sparse, at the second write); the map reserves
// as much. A fresh container each time.

constexpr unsigned int ROOM_COUNT = 2000;

const std::vector<unsigned int>& roomIds() {
  static const std::vector<unsigned int> ids(sparseIds().begin(), sparseIds().begin() + ROOM_COUNT);
  return ids;
}

void BM_SparseFillWithRoom_Container(benchmark::State& state) {
  const std::vector<unsigned int>& ids = roomIds();
  for (auto _ : state) {
    MutableContainer<zvr::Color> c;
    c.setSparseRoom(ROOM_COUNT);
    for (unsigned int id : ids) c.set(id, zvr::Color(id % 251, 1, 2, 3));
    if (c.getState() != MutableContainer<zvr::Color>::HASH || c.numberOfNonDefaultValues() != ids.size())
      state.SkipWithError("not a sparse container of every id");
    benchmark::DoNotOptimize(c.get(ids.back()));
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}

template <template <class...> class MAP> void BM_SparseFillWithRoom_Map(benchmark::State& state) {
  const std::vector<unsigned int>& ids = roomIds();
  for (auto _ : state) {
    MAP<unsigned int, zvr::Color> m;
    m.reserve(ROOM_COUNT);
    for (unsigned int id : ids) m.emplace(id, zvr::Color(id % 251, 1, 2, 3));
    benchmark::DoNotOptimize(m.find(ids.back())->second);
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}

// ---- a sparse container of positions, built and torn down -------------------------------

void BM_SparseCoordLifetime_Container(benchmark::State& state) {
  const std::vector<unsigned int>& ids = sparseIds();
  for (auto _ : state) {
    MutableContainer<zvr::Coord> c;
    for (unsigned int id : ids) c.set(id, zvr::Coord(float(id), 1.f, 2.f));
    float sum = 0;
    for (unsigned int id : ids) sum += c.get(id)[0];
    benchmark::DoNotOptimize(sum);
    if (c.getState() != MutableContainer<zvr::Coord>::HASH) state.SkipWithError("not sparse");
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}

template <template <class...> class MAP> void BM_SparseCoordLifetime_Map(benchmark::State& state) {
  const std::vector<unsigned int>& ids = sparseIds();
  for (auto _ : state) {
    MAP<unsigned int, zvr::Coord> m;
    for (unsigned int id : ids) m.emplace(id, zvr::Coord(float(id), 1.f, 2.f));
    float sum = 0;
    for (unsigned int id : ids) sum += m.find(id)->second[0];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * ids.size());
}

// ---- an overlay's properties over a few scattered elements of a large graph --------------
// What the highlighter does on each hover over a 1M-node graph: release the previous overlay's
// five properties, make three layouts and two colour properties on a view of k scattered
// nodes and edges, give the colours their defaults, copy each element's position and colour
// from the shown graph's properties, and assign a layout and a colour property from their
// copies. The baseline does the same with plain code: a node map and an edge map per property
// (unordered_maps), filled from plain vectors of the shown values, two of them assigned; its
// result is checked against the properties'. The observed variant refills the same
// properties for a view twice as large while an observer receives every event (a wheel step,
// the old composite still watching); its baseline refills the maps in place.

constexpr unsigned int OVERLAY_GRAPH_NODES = 1000000;
constexpr unsigned int OVERLAY_GRAPH_EDGES = 2000000;

/// Nodes and edges picked from a graph, membership by hash set (as the neighbourhood view).
class ScatteredView : public zvr::GraphDecorator {
public:
  ScatteredView(zvr::Graph* g, std::vector<zvr::node> n, std::vector<zvr::edge> e)
      : GraphDecorator(g), nodeList(std::move(n)), edgeList(std::move(e)), nodeSet(), edgeSet() {
    for (zvr::node x : nodeList) nodeSet.insert(x.id);
    for (zvr::edge x : edgeList) edgeSet.insert(x.id);
  }
  zvr::Iterator<zvr::node>* getNodes() const override {
    return new zvr::CopyIterator<zvr::node, std::vector<zvr::node>>(nodeList);
  }
  zvr::Iterator<zvr::edge>* getEdges() const override {
    return new zvr::CopyIterator<zvr::edge, std::vector<zvr::edge>>(edgeList);
  }
  bool isElement(const zvr::node n) const override { return nodeSet.count(n.id) != 0; }
  bool isElement(const zvr::edge e) const override { return edgeSet.count(e.id) != 0; }

  std::vector<zvr::node> nodeList;
  std::vector<zvr::edge> edgeList;

private:
  std::unordered_set<unsigned int> nodeSet, edgeSet;
};

struct ShownGraph {
  std::unique_ptr<zvr::Graph> graph{zvr::newGraph()};
  zvr::LayoutProperty* layout = nullptr;
  zvr::ColorProperty* colors = nullptr;
  // The same values in plain vectors, for the baseline.
  std::vector<zvr::Coord> nodePositions;
  std::vector<std::vector<zvr::Coord>> edgeBends;
  std::vector<zvr::Color> nodeColors, edgeColors;

  ShownGraph() {
    graph->addNodes(OVERLAY_GRAPH_NODES);
    std::mt19937 random(5);
    std::vector<std::pair<zvr::node, zvr::node>> ends(OVERLAY_GRAPH_EDGES);
    for (auto& e : ends) e = {zvr::node(random() % OVERLAY_GRAPH_NODES), zvr::node(random() % OVERLAY_GRAPH_NODES)};
    graph->addEdges(ends);
    layout = new zvr::LayoutProperty(graph.get());
    colors = new zvr::ColorProperty(graph.get());
    nodePositions.resize(OVERLAY_GRAPH_NODES);
    nodeColors.resize(OVERLAY_GRAPH_NODES);
    for (unsigned int i = 0; i < OVERLAY_GRAPH_NODES; ++i) {
      nodePositions[i] = zvr::Coord(float(i % 1000), float(i / 1000), 0.f);
      nodeColors[i] = zvr::Color(i % 251, i % 241, i % 239, 255);
      layout->setNodeValue(zvr::node(i), nodePositions[i]);
      colors->setNodeValue(zvr::node(i), nodeColors[i]);
    }
    edgeBends.resize(OVERLAY_GRAPH_EDGES);
    edgeColors.resize(OVERLAY_GRAPH_EDGES);
    for (unsigned int i = 0; i < OVERLAY_GRAPH_EDGES; ++i) {
      edgeColors[i] = zvr::Color(i % 233, i % 229, i % 227, 255);
      colors->setEdgeValue(zvr::edge(i), edgeColors[i]);
    }
  }
  ~ShownGraph() {
    delete layout;
    delete colors;
  }
  /// `k` scattered nodes and `k` scattered edges, the same for every call with the same seed.
  std::unique_ptr<ScatteredView> view(unsigned int k, unsigned int seed) {
    std::mt19937 random(seed);
    std::vector<zvr::node> nodes;
    std::vector<zvr::edge> edges;
    std::unordered_set<unsigned int> seenNodes, seenEdges;
    while (nodes.size() < k)
      if (unsigned int id = random() % OVERLAY_GRAPH_NODES; seenNodes.insert(id).second) nodes.push_back(zvr::node(id));
    while (edges.size() < k)
      if (unsigned int id = random() % OVERLAY_GRAPH_EDGES; seenEdges.insert(id).second) edges.push_back(zvr::edge(id));
    return std::make_unique<ScatteredView>(graph.get(), nodes, edges);
  }
};

ShownGraph& shownGraph() {
  static ShownGraph shown;
  return shown;
}

struct OverlayProperties {
  zvr::LayoutProperty *layout, *circle, *original;
  zvr::ColorProperty *colors, *backup;
  explicit OverlayProperties(zvr::Graph* view)
      : layout(new zvr::LayoutProperty(view, "", true)), circle(new zvr::LayoutProperty(view, "", true)),
        original(new zvr::LayoutProperty(view, "", true)), colors(new zvr::ColorProperty(view, "")),
        backup(nullptr) {
    colors->setAllNodeValue(zvr::Color(0, 0, 0, 255));
    colors->setAllEdgeValue(zvr::Color(0, 0, 0, 255));
    backup = new zvr::ColorProperty(view, "");
    backup->setAllNodeValue(zvr::Color(0, 0, 0, 255));
    backup->setAllEdgeValue(zvr::Color(0, 0, 0, 255));
  }
  ~OverlayProperties() {
    delete layout;
    delete circle;
    delete original;
    delete colors;
    delete backup;
  }
  void fill(zvr::Graph& view, ShownGraph& shown) {
    for (zvr::node n : zvr::iterate(view.getNodes())) {
      original->setNodeValue(n, shown.layout->getNodeValue(n));
      backup->setNodeValue(n, shown.colors->getNodeValue(n));
    }
    for (zvr::edge e : zvr::iterate(view.getEdges())) {
      original->setEdgeValue(e, shown.layout->getEdgeValue(e));
      backup->setEdgeValue(e, shown.colors->getEdgeValue(e));
    }
    *layout = *original;
    *colors = *backup;
  }
};

struct PlainOverlay {
  std::unordered_map<unsigned int, zvr::Coord> layoutNodes, circleNodes, originalNodes;
  std::unordered_map<unsigned int, std::vector<zvr::Coord>> layoutEdges, circleEdges, originalEdges;
  std::unordered_map<unsigned int, zvr::Color> colorNodes, colorEdges, backupNodes, backupEdges;
  void fill(const ScatteredView& view, const ShownGraph& shown) {
    for (zvr::node n : view.nodeList) {
      originalNodes[n.id] = shown.nodePositions[n.id];
      backupNodes[n.id] = shown.nodeColors[n.id];
    }
    for (zvr::edge e : view.edgeList) {
      const std::vector<zvr::Coord>& bends = shown.edgeBends[e.id];
      // The property keeps only values that differ from the default: no bends, no entry.
      if (!bends.empty()) originalEdges[e.id] = bends;
      backupEdges[e.id] = shown.edgeColors[e.id];
    }
    layoutNodes = originalNodes;
    layoutEdges = originalEdges;
    colorNodes = backupNodes;
    colorEdges = backupEdges;
  }
};

/// Checks that both sides hold the same values; a benchmark that fails it reports an error.
bool sameOverlay(const OverlayProperties& ours, const PlainOverlay& plain, const ScatteredView& view) {
  for (zvr::node n : view.nodeList)
    if (ours.layout->getNodeValue(n) != plain.layoutNodes.at(n.id) ||
        ours.colors->getNodeValue(n) != plain.colorNodes.at(n.id))
      return false;
  for (zvr::edge e : view.edgeList)
    if (ours.colors->getEdgeValue(e) != plain.colorEdges.at(e.id) || !ours.layout->getEdgeValue(e).empty())
      return false;
  return true;
}

template <unsigned int K> void BM_OverlayLife_Properties(benchmark::State& state) {
  ShownGraph& shown = shownGraph();
  std::unique_ptr<ScatteredView> views[2] = {shown.view(K, 11), shown.view(K, 12)};
  {
    OverlayProperties check(views[0].get());
    check.fill(*views[0], shown);
    PlainOverlay plain;
    plain.fill(*views[0], shown);
    if (!sameOverlay(check, plain, *views[0])) state.SkipWithError("the overlay's values differ from the baseline's");
  }
  std::unique_ptr<OverlayProperties> current;
  unsigned int turn = 0;
  for (auto _ : state) {
    ScatteredView& view = *views[turn++ & 1];
    current.reset(); // the previous overlay goes first, as in the highlighter
    current.reset(new OverlayProperties(&view));
    current->fill(view, shown);
  }
  state.SetItemsProcessed(state.iterations() * K);
}

template <unsigned int K> void BM_OverlayLife_Plain(benchmark::State& state) {
  ShownGraph& shown = shownGraph();
  std::unique_ptr<ScatteredView> views[2] = {shown.view(K, 11), shown.view(K, 12)};
  std::unique_ptr<PlainOverlay> current;
  unsigned int turn = 0;
  for (auto _ : state) {
    const ScatteredView& view = *views[turn++ & 1];
    current.reset();
    current.reset(new PlainOverlay());
    current->fill(view, shown);
    benchmark::DoNotOptimize(current->colorNodes.size());
  }
  state.SetItemsProcessed(state.iterations() * K);
}

/// Receives every event of the properties it watches, as the overlay's GL composite does.
class CountingObserver : public zvr::Observer {
public:
  void treatEvent(const zvr::Event& event) override {
    if (dynamic_cast<const zvr::PropertyEvent*>(&event) != nullptr) ++events;
  }
  unsigned long events = 0;
};

template <unsigned int K> void BM_OverlayRefillObserved_Properties(benchmark::State& state) {
  ShownGraph& shown = shownGraph();
  std::unique_ptr<ScatteredView> small = shown.view(K, 13), large = shown.view(2 * K, 13);
  OverlayProperties overlay(small.get());
  overlay.fill(*small, shown);
  CountingObserver observer;
  for (zvr::PropertyInterface* p : {static_cast<zvr::PropertyInterface*>(overlay.layout),
                                    static_cast<zvr::PropertyInterface*>(overlay.colors)})
    p->addObserver(&observer);
  unsigned int turn = 0;
  for (auto _ : state) {
    ScatteredView& view = (turn++ & 1) ? *small : *large;
    overlay.fill(view, shown);
  }
  benchmark::DoNotOptimize(observer.events);
  state.SetItemsProcessed(state.iterations() * K);
}

template <unsigned int K> void BM_OverlayRefillObserved_Plain(benchmark::State& state) {
  ShownGraph& shown = shownGraph();
  std::unique_ptr<ScatteredView> small = shown.view(K, 13), large = shown.view(2 * K, 13);
  PlainOverlay overlay;
  overlay.fill(*small, shown);
  unsigned int turn = 0;
  for (auto _ : state) {
    const ScatteredView& view = (turn++ & 1) ? *small : *large;
    overlay.fill(view, shown);
    benchmark::DoNotOptimize(overlay.colorNodes.size());
  }
  state.SetItemsProcessed(state.iterations() * K);
}

// ---- a wheel step's refill: the same overlay refilled for a view that grows and shrinks ----
// The highlighter's wheel step over a locked centre: the view changes to a wider neighbourhood
// (its first nodes and edges those of the narrower one, in the same order, the new ring after)
// and back, the same properties are refilled from the shown graph, nobody observing them, and
// the copies are assigned again; the copy of a wider fill into the narrower view keeps only the
// view's elements. The baseline refills plain maps in place and rebuilds the copies' maps from
// the view's elements; its result is checked against the properties'.

/// A view whose elements are one of two prefixes of the same lists, listed as arrays (as the
/// neighbourhood view does).
class PrefixView : public zvr::GraphDecorator {
public:
  PrefixView(zvr::Graph* g, const ScatteredView& wide, std::size_t narrowCount)
      : GraphDecorator(g), allNodes(wide.nodeList), allEdges(wide.edgeList), narrow(narrowCount) {
    setWide(false);
  }
  void setWide(bool wide) {
    nodeCount = wide ? allNodes.size() : narrow;
    edgeCount = wide ? allEdges.size() : narrow;
    nodeSet.clear();
    edgeSet.clear();
    for (std::size_t k = 0; k < nodeCount; ++k) nodeSet.insert(allNodes[k].id);
    for (std::size_t k = 0; k < edgeCount; ++k) edgeSet.insert(allEdges[k].id);
  }
  zvr::Iterator<zvr::node>* getNodes() const override {
    return new zvr::CopyIterator<zvr::node, std::vector<zvr::node>>(
        std::vector<zvr::node>(allNodes.begin(), allNodes.begin() + nodeCount));
  }
  zvr::Iterator<zvr::edge>* getEdges() const override {
    return new zvr::CopyIterator<zvr::edge, std::vector<zvr::edge>>(
        std::vector<zvr::edge>(allEdges.begin(), allEdges.begin() + edgeCount));
  }
  bool nodeArray(const zvr::node*& begin, const zvr::node*& end) const override {
    begin = allNodes.data();
    end = begin + nodeCount;
    return true;
  }
  bool edgeArray(const zvr::edge*& begin, const zvr::edge*& end) const override {
    begin = allEdges.data();
    end = begin + edgeCount;
    return true;
  }
  unsigned int numberOfNodes() const override { return unsigned(nodeCount); }
  unsigned int numberOfEdges() const override { return unsigned(edgeCount); }
  bool isElement(const zvr::node n) const override { return nodeSet.count(n.id) != 0; }
  bool isElement(const zvr::edge e) const override { return edgeSet.count(e.id) != 0; }

  std::vector<zvr::node> allNodes;
  std::vector<zvr::edge> allEdges;
  std::size_t nodeCount = 0, edgeCount = 0;
  std::unordered_set<unsigned int> nodeSet, edgeSet;

private:
  std::size_t narrow;
};

/// The properties' values for the view's elements against the plain maps'.
bool sameRefill(const OverlayProperties& ours, const PlainOverlay& plain, const PrefixView& view) {
  for (std::size_t k = 0; k < view.nodeCount; ++k) {
    const zvr::node n = view.allNodes[k];
    if (ours.layout->getNodeValue(n) != plain.layoutNodes.at(n.id) ||
        ours.colors->getNodeValue(n) != plain.colorNodes.at(n.id))
      return false;
  }
  for (std::size_t k = 0; k < view.edgeCount; ++k) {
    const zvr::edge e = view.allEdges[k];
    if (ours.colors->getEdgeValue(e) != plain.colorEdges.at(e.id) || !ours.layout->getEdgeValue(e).empty())
      return false;
  }
  // The copies list exactly the view's elements.
  return plain.layoutNodes.size() == view.nodeCount && plain.colorEdges.size() == view.edgeCount &&
         ours.layout->nodeStorage().numberOfNonDefaultValues() == view.nodeCount &&
         ours.colors->edgeStorage().numberOfNonDefaultValues() == view.edgeCount;
}

void plainRefill(PlainOverlay& plain, const PrefixView& view, const ShownGraph& shown) {
  plain.layoutNodes.clear();
  plain.colorNodes.clear();
  plain.layoutEdges.clear();
  plain.colorEdges.clear();
  for (std::size_t k = 0; k < view.nodeCount; ++k) {
    const unsigned int id = view.allNodes[k].id;
    plain.layoutNodes[id] = plain.originalNodes[id] = shown.nodePositions[id];
    plain.colorNodes[id] = plain.backupNodes[id] = shown.nodeColors[id];
  }
  for (std::size_t k = 0; k < view.edgeCount; ++k) {
    const unsigned int id = view.allEdges[k].id;
    const std::vector<zvr::Coord>& bends = shown.edgeBends[id];
    if (!bends.empty()) plain.layoutEdges[id] = plain.originalEdges[id] = bends;
    plain.colorEdges[id] = plain.backupEdges[id] = shown.edgeColors[id];
  }
}

template <unsigned int K> void BM_WheelRefill_Properties(benchmark::State& state) {
  ShownGraph& shown = shownGraph();
  std::unique_ptr<ScatteredView> wide = shown.view(4 * K, 14);
  PrefixView view(shown.graph.get(), *wide, K);
  OverlayProperties overlay(&view);
  overlay.fill(view, shown);
  {
    // Checked after a step out and one back, against the baseline doing the same.
    PlainOverlay plain;
    plainRefill(plain, view, shown);
    bool same = true;
    for (bool w : {true, false}) {
      view.setWide(w);
      overlay.fill(view, shown);
      plainRefill(plain, view, shown);
      same = same && sameRefill(overlay, plain, view);
    }
    if (!same) state.SkipWithError("the refilled overlay differs from the baseline's");
  }
  unsigned int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.setWide((turn++ & 1) == 0);
    state.ResumeTiming();
    overlay.fill(view, shown);
  }
  state.SetItemsProcessed(state.iterations() * K);
}

template <unsigned int K> void BM_WheelRefill_Plain(benchmark::State& state) {
  ShownGraph& shown = shownGraph();
  std::unique_ptr<ScatteredView> wide = shown.view(4 * K, 14);
  PrefixView view(shown.graph.get(), *wide, K);
  PlainOverlay plain;
  plainRefill(plain, view, shown);
  unsigned int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.setWide((turn++ & 1) == 0);
    state.ResumeTiming();
    plainRefill(plain, view, shown);
    benchmark::DoNotOptimize(plain.colorNodes.size());
  }
  state.SetItemsProcessed(state.iterations() * K);
}

using StdMap = std::unordered_map<unsigned int, double>;
using FlatMap = absl::flat_hash_map<unsigned int, double>;

// Each sparse line twice: against std::unordered_map, and against absl::flat_hash_map, the
// open-addressing table a skilled engineer would reach for first (its targets are those the
// sparse storage must meet).
const std::vector<zvr::bench::BenchmarkPair> pairs = {
    {"dense get", "DenseGet_Container", BM_DenseGet_Container, "DenseGet_Vector", BM_DenseGet_Vector, 2.0},
    {"dense set", "DenseSet_Container", BM_DenseSet_Container, "DenseSet_Vector", BM_DenseSet_Vector, 4.0},
    {"sparse get / unordered_map", "SparseGet_Container", BM_SparseGet_Container, "SparseGet_Map",
     BM_SparseGet_Map<StdMap>, 0},
    {"sparse get / flat_hash_map", "SparseGet_Container", BM_SparseGet_Container, "SparseGet_FlatMap",
     BM_SparseGet_Map<FlatMap>, 1.5,
     "linear probing itself: the plain open-addressing table (key and value in one cell) reads no faster (its "
     "line), where the flat map answers most reads from its groups of one control byte per slot, an array that "
     "stays in cache; the flat map as the storage's index read faster (4.1x) but slowed shuffled writes, fills "
     "and the overlay's refills, and the entries must stay apart from the index to keep refills in order"},
    {"sparse get / plain open addressing", "SparseGet_Container", BM_SparseGet_Container, "SparseGet_Plain",
     BM_SparseGet_Plain, 0},
    {"sparse set / unordered_map", "SparseSet_Container", BM_SparseSet_Container<false>, "SparseSet_Map",
     BM_SparseSet_Map<false, StdMap>, 0},
    {"sparse set / flat_hash_map", "SparseSet_Container", BM_SparseSet_Container<false>, "SparseSet_FlatMap",
     BM_SparseSet_Map<false, FlatMap>, 2.0},
    {"sparse set / plain open addressing", "SparseSet_Container", BM_SparseSet_Container<false>, "SparseSet_Plain",
     BM_SparseSet_Plain<false>, 0},
    {"sparse set, shuffled order / unordered_map", "SparseSetShuffled_Container", BM_SparseSet_Container<true>,
     "SparseSetShuffled_Map", BM_SparseSet_Map<true, StdMap>, 0},
    {"sparse set, shuffled order / flat_hash_map", "SparseSetShuffled_Container", BM_SparseSet_Container<true>,
     "SparseSetShuffled_FlatMap", BM_SparseSet_Map<true, FlatMap>, 2.0,
     "a shuffled write misses the entry after the previous one and probes the index, then writes the entry: "
     "two scattered lines where the flat map touches one"},
    {"sparse set, shuffled order / plain open addressing", "SparseSetShuffled_Container", BM_SparseSet_Container<true>,
     "SparseSetShuffled_Plain", BM_SparseSet_Plain<true>, 0},
    {"sparse fill by increasing id / unordered_map", "SparseFillAscending_Container", BM_SparseFillAscending_Container,
     "SparseFillAscending_Map", BM_SparseFillAscending_Map<StdMap>, 0},
    {"sparse fill by increasing id / flat_hash_map", "SparseFillAscending_Container", BM_SparseFillAscending_Container,
     "SparseFillAscending_FlatMap", BM_SparseFillAscending_Map<FlatMap>, 0},
    {"sparse fill with room / unordered_map", "SparseFillWithRoom_Container", BM_SparseFillWithRoom_Container,
     "SparseFillWithRoom_Map", BM_SparseFillWithRoom_Map<std::unordered_map>, 0},
    {"sparse fill with room / flat_hash_map", "SparseFillWithRoom_Container", BM_SparseFillWithRoom_Container,
     "SparseFillWithRoom_FlatMap", BM_SparseFillWithRoom_Map<absl::flat_hash_map>, 0},
    {"sparse position fill, read and destroy / unordered_map", "SparseCoordLifetime_Container",
     BM_SparseCoordLifetime_Container, "SparseCoordLifetime_Map", BM_SparseCoordLifetime_Map<std::unordered_map>, 0},
    {"sparse position fill, read and destroy / flat_hash_map", "SparseCoordLifetime_Container",
     BM_SparseCoordLifetime_Container, "SparseCoordLifetime_FlatMap",
     BM_SparseCoordLifetime_Map<absl::flat_hash_map>, 0},
    {"overlay life, 6 elements", "OverlayLife6_Properties", BM_OverlayLife_Properties<6>, "OverlayLife6_Plain",
     BM_OverlayLife_Plain<6>, 0},
    {"overlay life, 2000 elements", "OverlayLife2000_Properties", BM_OverlayLife_Properties<2000>,
     "OverlayLife2000_Plain", BM_OverlayLife_Plain<2000>, 0},
    {"observed overlay refill, 2000/4000 elements", "OverlayRefillObserved2000_Properties",
     BM_OverlayRefillObserved_Properties<2000>, "OverlayRefillObserved2000_Plain",
     BM_OverlayRefillObserved_Plain<2000>, 0},
    {"unobserved wheel refill, 2000/8000 elements", "WheelRefill2000_Properties", BM_WheelRefill_Properties<2000>,
     "WheelRefill2000_Plain", BM_WheelRefill_Plain<2000>, 0},
};

} // namespace

int main(int argc, char** argv) {
  return zvr::bench::runPairedBenchmarks(argc, argv, pairs);
}
