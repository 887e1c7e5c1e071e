// The highlighter on a 1,000,000-node preferential-attachment graph (each node joined to 3
// earlier nodes chosen in proportion to their degree; its two hubs, of the highest degrees, and
// two nodes of degree 6 placed beside each other in the middle of a 1,000 by 1,000 grid):
// - Hover: a mouse move onto a new node (pick, build of the neighbourhood, filling of its
//   layouts and colours, GL composite) against the neighbourhood view's construction alone for
//   the same centre, and against that construction plus the pick (measured alone); moving
//   between the two hubs, and between two nodes of ordinary degree (about 6 neighbours), where
//   the fixed cost of a new composite and five properties dominates;
// - Wheel: one wheel step over the locked hub (distance 1 to 2: overlay pick, the view's
//   update, refill, new GL composite) against the view's own updateWithDistance(2); and the
//   step back (2 to 1, a pick in the larger overlay) against updateWithDistance(1).
// - First hover after load: the first move onto the hub once the graph is shown anew (a new
//   composite, no picking index), against a later move onto the other hub; with the node index
//   built ahead on a worker thread at load (as the viewer does, the user moving a second later),
//   and without (the index built by the first hover, as before).
// - The floor of each hover and of the wheel step: the least they can cost given the work the
//   interactor asks for (a hover: release the previous overlay, build the view, make five
//   properties, fill two of them from the shown graph's layout and colours of every element of
//   the view, copy them into two others, make a GL composite; a step: update the view, fill and
//   copy again, make a new composite). It is the view's construction (resp. its update) and
//   the pick (the wheel's: in the overlay it starts from), both measured as above, plus the fill's
//   data movement in plain code: each element's position and colour (edges: bends and colour)
//   read from plain arrays laid out as the shown properties hold them (a dense run of slots over
//   the ids holding a value of their own, the default elsewhere: 1M node positions, no stored
//   colour or bend in this graph), in the order of the view's lists (the order the interactor
//   walks, on which the misses of the scattered reads depend), stored when they differ from the
//   overlay property's default, as the property stores them, into plain open-addressing tables
//   (made at the first store with room for every element of the view, so no regrowth and no
//   allocation per element; bends into one shared array; each table's block kept from one move
//   to the next, where the interactor releases and makes its properties), then the two tables
//   copied (a memcpy each). It has no virtual call and no observer; the GL composite, a fixed
//   cost without data movement, is left out. A second floor adds a read-ahead of the source
//   slots a few elements on, which a loop of one read and one store per element cannot have. The
//   fills run in a loop of their own after the moves' (which stay as they were), each after an
//   untimed move (resp. step) onto the same centre, which leaves the caches as a move leaves
//   them for the next; their tables are checked to hold, for every node and edge, the values of
//   the interactor's four properties after that move.
// For these the GL widget is not shown, so that a move's redraw costs nothing: only the work the
// move does is measured. Then the widget is shown (800 x 800) for:
// - Hover frame: a move between the hubs from the event to the finished frame (glFinish), the
//   scene kept, against the overlay's own drawing of the same neighbourhood; and the same move
//   with the scene drawn again for the frame (as before the scene was kept).
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighter.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include "host/core/ColorProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/InteractorComposite.h"
#include "host/gui/NodeLinkDiagramView.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/SelectedEntity.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <GL/gl.h>
#include <sys/mman.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zvr {

struct NeighborhoodHighlighterTestAccess {
  static node centre(NeighborhoodHighlighter* h) { return h->neighborhoodGraphCentralNode; }
  static unsigned int dist(NeighborhoodHighlighter* h) { return h->neighborhoodDist; }
  static bool locked(NeighborhoodHighlighter* h) { return h->centralNodeLocked; }
  static node pick(NeighborhoodHighlighter* h, int x, int y) { return h->selectNodeInOriginalGraph(h->glWidget, x, y); }
  // The wheel's pick, in the overlay.
  static node overlayPick(NeighborhoodHighlighter* h, int x, int y) {
    SelectedEntity entity;
    if (!h->selectInAugmentedDisplayGraph(x, y, entity) || entity.getEntityType() != NODE_SELECTED) return node();
    return node(entity.getComplexEntityId());
  }
  static const NodeNeighborhoodView* view(NeighborhoodHighlighter* h) { return h->neighborhoodGraph; }
  static const LayoutProperty* layout(NeighborhoodHighlighter* h) { return h->neighborhoodGraphLayout; }
  static const LayoutProperty* originalLayout(NeighborhoodHighlighter* h) { return h->neighborhoodGraphOriginalLayout; }
  static const ColorProperty* colors(NeighborhoodHighlighter* h) { return h->neighborhoodGraphColors; }
  static const ColorProperty* backupColors(NeighborhoodHighlighter* h) { return h->neighborhoodGraphBackupColors; }
};
using Access = NeighborhoodHighlighterTestAccess;

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr unsigned int nodeCount = 1000000;
constexpr unsigned int side = 1000;
constexpr int width = 800, height = 800;

// ---- The floor: the fill's data movement in plain code ---------------------------------------

constexpr unsigned int NO_KEY = UINT_MAX; // the invalid id: never an element's

// Element id to value for scattered ids: open addressing, linear probing over a power-of-two
// array kept at most half full, Fibonacci hashing of the id. Made at its first store, with room
// for the count given to reset(), so that a kind of value nothing stores costs nothing and a fill
// never regrows it; a copy is one memcpy. Its block is kept from one fill to the next (freed and
// taken again, it would come back as fresh pages, a fault each, once the heap gives it back).
// (absl::flat_hash_map, reserved ahead, took up to twice as long for the same stores.)
template <typename VALUE> class PlainTable {
public:
  /// Empties the table for a fill of at most `n` stores.
  void reset(std::size_t n) {
    cells.clear();
    count = 0;
    expected = n;
  }
  void store(unsigned int id, const VALUE& value) {
    if (2 * (count + 1) > cells.size()) grow();
    std::size_t i = home(id);
    while (cells[i].key != id && cells[i].key != NO_KEY) i = (i + 1) & mask;
    if (cells[i].key == NO_KEY) {
      cells[i].key = id;
      ++count;
    }
    cells[i].value = value;
  }
  const VALUE* find(unsigned int id) const {
    if (cells.empty()) return nullptr;
    for (std::size_t i = home(id);; i = (i + 1) & mask) {
      if (cells[i].key == id) return &cells[i].value;
      if (cells[i].key == NO_KEY) return nullptr;
    }
  }
  std::size_t size() const { return count; }

private:
  struct Slot {
    unsigned int key;
    VALUE value;
  };
  std::size_t home(unsigned int id) const { return (id * 2654435769u) >> shift; }
  // The first store makes the table for the expected count, in the kept block when it is large
  // enough; more stores than announced (never in the fill) double it.
  void grow() {
    unsigned int bits = 4;
    while ((std::size_t(1) << bits) < 2 * std::max(expected, 2 * count + 2)) ++bits;
    shift = 32 - bits;
    mask = (std::size_t(1) << bits) - 1;
    if (cells.empty()) {
      cells.assign(std::size_t(1) << bits, Slot{NO_KEY, VALUE()});
      return;
    }
    std::vector<Slot> old(std::size_t(1) << bits, Slot{NO_KEY, VALUE()});
    old.swap(cells);
    count = 0;
    for (const Slot& s : old)
      if (s.key != NO_KEY) store(s.key, s.value);
  }
  std::vector<Slot> cells;
  std::size_t expected = 0, count = 0, mask = 0;
  unsigned int shift = 32;
};

// Bend lists: a table from edge id to a slice of one shared array of positions, so that a stored
// list costs no allocation of its own.
struct PlainBends {
  struct Slice {
    unsigned int begin = 0, count = 0;
  };
  PlainTable<Slice> slices;
  std::vector<Coord> points;
  void reset(std::size_t n) {
    slices.reset(n);
    points.clear();
  }
  void store(unsigned int id, const Coord* from, unsigned int n) {
    slices.store(id, Slice{static_cast<unsigned int>(points.size()), n});
    points.insert(points.end(), from, from + n);
  }
};

// Blocks of 2 MiB and more on huge pages, as the properties' dense storage is: scattered reads
// over a million values would otherwise miss the TLB on almost every read.
template <typename T> struct HugePageAllocator {
  typedef T value_type;
  static constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
  HugePageAllocator() = default;
  template <typename U> HugePageAllocator(const HugePageAllocator<U>&) {}
  static std::size_t rounded(std::size_t bytes) { return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1); }
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < HUGE_PAGE) return std::allocator<T>().allocate(n);
    void* block = std::aligned_alloc(HUGE_PAGE, rounded(bytes));
    if (!block) throw std::bad_alloc();
    madvise(block, rounded(bytes), MADV_HUGEPAGE); // advice only
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < HUGE_PAGE)
      std::allocator<T>().deallocate(p, n);
    else
      std::free(p);
  }
  template <typename U> bool operator==(const HugePageAllocator<U>&) const { return true; }
  template <typename U> bool operator!=(const HugePageAllocator<U>&) const { return false; }
};
template <typename T> using HugePageVector = std::vector<T, HugePageAllocator<T>>;

// A value per id as a shown property holds it: one slot per id over the run of ids from `first`
// that hold a value of their own, the default for the others (a read is a compare and a load).
template <typename VALUE> struct PlainColumn {
  VALUE defaultValue;
  unsigned int first = 0;
  HugePageVector<VALUE> values;
  const VALUE& get(unsigned int id) const {
    const unsigned int k = id - first;
    return k < values.size() ? values[k] : defaultValue;
  }
};

// The same for bend lists: slot k's list is points[starts[k]] to points[starts[k + 1]].
struct PlainBendColumn {
  std::vector<Coord> defaultValue;
  unsigned int first = 0;
  HugePageVector<unsigned int> starts; // one more than the slots
  HugePageVector<Coord> points;
  // Where get() reads first (for a read-ahead).
  const void* startOf(unsigned int id) const {
    const unsigned int k = id - first;
    return k + 1 < starts.size() ? static_cast<const void*>(&starts[k]) : static_cast<const void*>(&defaultValue);
  }
  const Coord* get(unsigned int id, unsigned int& n) const {
    const unsigned int k = id - first;
    if (k + 1 < starts.size()) {
      n = starts[k + 1] - starts[k];
      return points.data() + starts[k];
    }
    n = static_cast<unsigned int>(defaultValue.size());
    return defaultValue.data();
  }
};

// The run of `ids` holding a value other than the default (`own(id)`), as [first, last]; empty
// (first > last) when none does.
template <typename OWN> std::pair<unsigned int, unsigned int> ownRun(const std::vector<unsigned int>& ids, OWN own) {
  unsigned int first = UINT_MAX, last = 0;
  for (unsigned int id : ids)
    if (own(id)) {
      first = std::min(first, id);
      last = std::max(last, id);
    }
  return {first, last};
}

// `get(id)` reads the property's value of the element `id` (a node's or an edge's).
template <typename VALUE, typename GET>
void copyColumn(const VALUE& defaultValue, const std::vector<unsigned int>& ids, GET get, PlainColumn<VALUE>& to) {
  to.defaultValue = defaultValue;
  const auto run = ownRun(ids, [&](unsigned int id) { return get(id) != to.defaultValue; });
  if (run.first > run.second) return;
  to.first = run.first;
  to.values.assign(run.second - run.first + 1, to.defaultValue);
  for (unsigned int id : ids)
    if (id >= run.first && id <= run.second) to.values[id - run.first] = get(id);
}

template <typename PROPERTY, typename VALUE>
void copyNodeColumn(const PROPERTY& from, const std::vector<unsigned int>& ids, PlainColumn<VALUE>& to) {
  copyColumn(from.getNodeDefaultValue(), ids, [&](unsigned int id) { return from.getNodeValue(node(id)); }, to);
}

void copyEdgeColumn(const ColorProperty& from, const std::vector<unsigned int>& ids, PlainColumn<Color>& to) {
  copyColumn(from.getEdgeDefaultValue(), ids, [&](unsigned int id) { return from.getEdgeValue(edge(id)); }, to);
}

void copyBendColumn(const LayoutProperty& from, const std::vector<unsigned int>& ids, PlainBendColumn& to) {
  to.defaultValue = from.getEdgeDefaultValue();
  const auto run = ownRun(ids, [&](unsigned int id) { return from.getEdgeValue(edge(id)) != to.defaultValue; });
  if (run.first > run.second) return;
  to.first = run.first;
  std::vector<const std::vector<Coord>*> lists(run.second - run.first + 1, &to.defaultValue);
  for (unsigned int id : ids)
    if (id >= run.first && id <= run.second) lists[id - run.first] = &from.getEdgeValue(edge(id));
  to.starts.reserve(lists.size() + 1);
  for (const std::vector<Coord>* list : lists) {
    to.starts.push_back(static_cast<unsigned int>(to.points.size()));
    to.points.insert(to.points.end(), list->begin(), list->end());
  }
  to.starts.push_back(static_cast<unsigned int>(to.points.size()));
}

// The shown graph's layout and colours in plain arrays.
struct PlainShown {
  PlainColumn<Coord> positions;
  PlainBendColumn bends;
  PlainColumn<Color> nodeColors, edgeColors;

  PlainShown(Graph* graph, const LayoutProperty& layout, const ColorProperty& colors) {
    std::vector<unsigned int> nodeIds, edgeIds;
    nodeIds.reserve(graph->numberOfNodes());
    edgeIds.reserve(graph->numberOfEdges());
    for (node n : iterate(graph->getNodes())) nodeIds.push_back(n.id);
    for (edge e : iterate(graph->getEdges())) edgeIds.push_back(e.id);
    copyNodeColumn(layout, nodeIds, positions);
    copyNodeColumn(colors, nodeIds, nodeColors);
    copyBendColumn(layout, edgeIds, bends);
    copyEdgeColumn(colors, edgeIds, edgeColors);
  }
};

// The overlay's four filled properties as plain tables, with the properties' defaults.
struct PlainOverlay {
  PlainTable<Coord> originalPositions, positions;
  PlainBends originalBends, bends;
  PlainTable<Color> backupNodeColors, nodeColors, backupEdgeColors, edgeColors;
  // What the copies replace needs no emptying.
  void reset(std::size_t nodes, std::size_t edges) {
    originalPositions.reset(nodes);
    backupNodeColors.reset(nodes);
    originalBends.reset(edges);
    backupEdgeColors.reset(edges);
  }
};
const Coord overlayPositionDefault{};
const Color overlayColorDefault(0, 0, 0, 255);

// The fill's data movement: the previous overlay emptied, every element of the view read in
// the view's order, stored when it differs from the overlay's default, then the two copies.
// With `READ_AHEAD`, each loop also starts loading the source slots of the element
// READ_AHEAD_DISTANCE places on: what plain code can add to overlap the scattered reads' misses,
// which a loop of one read and one store per element, as the interactor's, cannot.
constexpr std::size_t READ_AHEAD_DISTANCE = 16;
template <bool READ_AHEAD>
void plainMove(const PlainShown& shown, const std::vector<node>& nodes, const std::vector<edge>& edges,
               PlainOverlay& overlay) {
  overlay.reset(nodes.size(), edges.size());
  const std::size_t nodeCount = nodes.size(), edgeCount = edges.size();
  for (std::size_t k = 0; k < nodeCount; ++k) {
    const unsigned int id = nodes[k].id;
    if (READ_AHEAD && k + READ_AHEAD_DISTANCE < nodeCount) {
      const unsigned int next = nodes[k + READ_AHEAD_DISTANCE].id;
      __builtin_prefetch(&shown.positions.get(next));
      __builtin_prefetch(&shown.nodeColors.get(next));
    }
    const Coord& p = shown.positions.get(id);
    if (p != overlayPositionDefault) overlay.originalPositions.store(id, p);
    const Color c = shown.nodeColors.get(id);
    if (c != overlayColorDefault) overlay.backupNodeColors.store(id, c);
  }
  for (std::size_t k = 0; k < edgeCount; ++k) {
    const unsigned int id = edges[k].id;
    if (READ_AHEAD && k + READ_AHEAD_DISTANCE < edgeCount) {
      const unsigned int next = edges[k + READ_AHEAD_DISTANCE].id;
      __builtin_prefetch(shown.bends.startOf(next));
      __builtin_prefetch(&shown.edgeColors.get(next));
    }
    unsigned int count;
    const Coord* bends = shown.bends.get(id, count);
    if (count != 0) overlay.originalBends.store(id, bends, count); // the default is no bend
    const Color c = shown.edgeColors.get(id);
    if (c != overlayColorDefault) overlay.backupEdgeColors.store(id, c);
  }
  overlay.positions = overlay.originalPositions;
  overlay.bends = overlay.originalBends;
  overlay.nodeColors = overlay.backupNodeColors;
  overlay.edgeColors = overlay.backupEdgeColors;
}

// Whether the plain tables hold the values of the interactor's properties for every element of
// its view (and no other), the view listing what `floorView` lists in the same order; the first
// difference otherwise.
std::string differenceFromInteractor(NeighborhoodHighlighter* h, const NodeNeighborhoodView& floorView,
                                     const PlainOverlay& o) {
  const NodeNeighborhoodView* view = Access::view(h);
  if (!view || !Access::layout(h) || !Access::originalLayout(h) || !Access::colors(h) || !Access::backupColors(h))
    return "the interactor has no overlay";
  if (view->nodes() != floorView.nodes() || view->edges() != floorView.edges())
    return "the floor's view lists other elements or another order";
  std::size_t positions = 0, nodeColors = 0, bends = 0, edgeColors = 0;
  // The interactor's backup and shown colours of an element and the plain tables' two are one
  // colour: the backup table's (the default where it has none).
  auto sameColour = [](const Color& backup, const Color& shown, const PlainTable<Color>& backups,
                       const PlainTable<Color>& colours, unsigned int id) {
    const Color* c = backups.find(id);
    const Color* d = colours.find(id);
    const Color colour = c ? *c : overlayColorDefault;
    return backup == colour && shown == colour && (d ? *d : overlayColorDefault) == colour;
  };
  for (node n : view->nodes()) {
    const Coord* p = o.originalPositions.find(n.id);
    const Coord* q = o.positions.find(n.id);
    const Coord expected = p ? *p : overlayPositionDefault;
    if (Access::originalLayout(h)->getNodeValue(n) != expected || Access::layout(h)->getNodeValue(n) != expected ||
        (q ? *q : overlayPositionDefault) != expected)
      return "node " + std::to_string(n.id) + ": another position";
    if (!sameColour(Access::backupColors(h)->getNodeValue(n), Access::colors(h)->getNodeValue(n), o.backupNodeColors,
                    o.nodeColors, n.id))
      return "node " + std::to_string(n.id) + ": another colour";
    positions += p != nullptr;
    nodeColors += o.backupNodeColors.find(n.id) != nullptr;
  }
  auto bendsOf = [](const PlainBends& b, edge e) {
    const PlainBends::Slice* s = b.slices.find(e.id);
    return s ? std::vector<Coord>(b.points.begin() + s->begin, b.points.begin() + s->begin + s->count)
             : std::vector<Coord>();
  };
  for (edge e : view->edges()) {
    const std::vector<Coord> expected = bendsOf(o.originalBends, e);
    if (Access::originalLayout(h)->getEdgeValue(e) != expected || Access::layout(h)->getEdgeValue(e) != expected ||
        bendsOf(o.bends, e) != expected)
      return "edge " + std::to_string(e.id) + ": other bends";
    if (!sameColour(Access::backupColors(h)->getEdgeValue(e), Access::colors(h)->getEdgeValue(e), o.backupEdgeColors,
                    o.edgeColors, e.id))
      return "edge " + std::to_string(e.id) + ": another colour";
    bends += o.originalBends.slices.find(e.id) != nullptr;
    edgeColors += o.backupEdgeColors.find(e.id) != nullptr;
  }
  // Each element stored once: the tables hold nothing beyond the view.
  if (positions != o.originalPositions.size() || positions != o.positions.size() ||
      nodeColors != o.backupNodeColors.size() || nodeColors != o.nodeColors.size() ||
      bends != o.originalBends.slices.size() || bends != o.bends.slices.size() ||
      edgeColors != o.backupEdgeColors.size() || edgeColors != o.edgeColors.size())
    return "the plain tables hold elements outside the view";
  return std::string();
}

struct Fixture {
  std::unique_ptr<Graph> graph{newGraph()};
  NodeLinkDiagramView view;
  NeighborhoodHighlighterConfigWidget panel{nullptr};
  NeighborhoodHighlighter highlighter;
  node hub, otherHub, first, second;
  std::unique_ptr<PlainShown> shown; // the shown layout and colours, for the floor

  Fixture() {
    graph->reserveNodes(nodeCount);
    graph->addNodes(nodeCount);
    std::vector<node> nodes;
    nodes.reserve(nodeCount);
    for (node n : iterate(graph->getNodes())) nodes.push_back(n);
    // Preferential attachment: each new node joins 3 earlier ends of edges drawn at random, so
    // an earlier node is chosen in proportion to its degree (its hubs are a real graph's).
    std::mt19937 rng(17);
    std::vector<std::pair<node, node>> ends;
    ends.reserve(3 * nodeCount);
    std::vector<unsigned int> endpoints{0, 1, 1, 2, 2, 0};
    endpoints.reserve(6 * nodeCount);
    ends.emplace_back(nodes[0], nodes[1]);
    ends.emplace_back(nodes[1], nodes[2]);
    ends.emplace_back(nodes[2], nodes[0]);
    for (unsigned int i = 3; i < nodeCount; ++i)
      for (int k = 0; k < 3; ++k) {
        const unsigned int to = endpoints[std::uniform_int_distribution<std::size_t>(0, endpoints.size() - 1)(rng)];
        ends.emplace_back(nodes[i], nodes[to]);
        endpoints.push_back(i);
        endpoints.push_back(to);
      }
    graph->addEdges(ends);
    // The two nodes of highest degree are the hubs; two of degree 6 (3 out, 3 in) the ordinary
    // nodes. They take the grid places beside the middle, whose nodes take theirs.
    std::vector<unsigned int> byDegree(nodeCount);
    for (unsigned int i = 0; i < nodeCount; ++i) byDegree[i] = i;
    std::partial_sort(byDegree.begin(), byDegree.begin() + 2, byDegree.end(),
                      [&](unsigned int a, unsigned int b) { return graph->deg(nodes[a]) > graph->deg(nodes[b]); });
    std::vector<unsigned int> slotOf(nodeCount);
    for (unsigned int i = 0; i < nodeCount; ++i) slotOf[i] = i;
    const unsigned int middle = side * (side / 2) + side / 2;
    auto place = [&](unsigned int index, unsigned int slot) {
      const unsigned int other = unsigned(std::find(slotOf.begin(), slotOf.end(), slot) - slotOf.begin());
      std::swap(slotOf[index], slotOf[other]);
    };
    unsigned int ordinary[2], found = 0;
    for (unsigned int i = nodeCount / 2; found < 2; ++i)
      if (graph->deg(nodes[i]) == 6 && i != byDegree[0] && i != byDegree[1]) ordinary[found++] = i;
    place(byDegree[0], middle);
    place(byDegree[1], middle + 5);
    place(ordinary[0], middle + 3);
    place(ordinary[1], middle - 3);
    hub = nodes[byDegree[0]];
    otherHub = nodes[byDegree[1]];
    first = nodes[ordinary[0]];
    second = nodes[ordinary[1]];
    auto* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
    for (unsigned int i = 0; i < nodeCount; ++i)
      layout->setNodeValue(nodes[i], Coord(float(slotOf[i] % side) * 2.f, float(slotOf[i] / side) * 2.f, 0));
    graph->getLocalProperty<SizeProperty>(propertyNames::SIZE)->setAllNodeValue(Size(1, 1, 1));

    GlMainWidget* widget = view.getGlMainWidget();
    widget->resize(width, height);
    view.setGraph(graph.get());
    widget->getScene()->setViewport(0, 0, width, height);
    // About 40 nodes across: each node is 20 pixels wide.
    const Coord c = layout->getNodeValue(hub);
    widget->getScene()->getLayer("Main")->getCamera().frame(BoundingBox(c - Coord(40, 40, 0), c + Coord(40, 40, 0)));
    highlighter.setConfigWidget(&panel);
    highlighter.viewChanged(&view);
    QEvent any(QEvent::Enter); // reads the shown graph
    highlighter.eventFilter(widget, &any);
    GlGraphInputData* data = widget->getScene()->getGlGraphComposite()->getInputData();
    shown = std::make_unique<PlainShown>(graph.get(), *data->getElementLayout(), *data->getElementColor());
  }
  GlMainWidget* widget() { return view.getGlMainWidget(); }
  QPoint screenOf(node n) {
    QPointF p;
    widget()->nodeLayoutScreenPosition(n, p);
    return p.toPoint();
  }
  // The events carry their screen position, as those of the window system do: without it Qt
  // asks the X server where the cursor is (a round trip that is no part of the move's work).
  bool move(node n) {
    const QPoint p = screenOf(n);
    QMouseEvent e(QEvent::MouseMove, p, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    return highlighter.eventFilter(widget(), &e);
  }
  bool press(node n) {
    const QPoint p = screenOf(n);
    QMouseEvent e(QEvent::MouseButtonPress, p, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    return highlighter.eventFilter(widget(), &e);
  }
  bool wheel(node n, int delta) {
    const QPointF p(screenOf(n));
    QWheelEvent e(p, p, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    return highlighter.eventFilter(widget(), &e);
  }
};

Fixture* fixture = nullptr;

// Draws the fixture's highlighter over the widget's frames, as its interactor would once
// installed (the fixture drives the highlighter's events itself).
class OverlayDrawer : public GLInteractorComposite {
public:
  OverlayDrawer() : GLInteractorComposite(QIcon(), "overlay") {}
  void draw(GlMainWidget* widget) override { fixture->highlighter.draw(widget); }
  bool isCompatible(const std::string&) const override { return true; }
  std::string name() const override { return "HoverBenchOverlay"; }
  std::string author() const override { return "bench"; }
  std::string date() const override { return ""; }
  std::string info() const override { return ""; }
  std::string release() const override { return "1.0"; }
};

// The times of the two plain moves. They take turns (by pairs of rounds in the hover, which
// alternates two centres, so that each meets both): run one after the other on the same
// elements, the second would find the first's reads cached.
struct PlainMoveTimes {
  double total[2] = {0, 0};
  unsigned int runs[2] = {0, 0};
  void run(bool readAhead, const PlainShown& shown, const NodeNeighborhoodView& view, PlainOverlay& overlay) {
    const auto start = Clock::now();
    if (readAhead)
      plainMove<true>(shown, view.nodes(), view.edges(), overlay);
    else
      plainMove<false>(shown, view.nodes(), view.edges(), overlay);
    total[readAhead] += since(start);
    ++runs[readAhead];
  }
  double mean(bool readAhead) const { return runs[readAhead] ? total[readAhead] / runs[readAhead] : 0; }
};

void hover(benchmark::State& state, node a, node b, const char* what) {
  Fixture& f = *fixture;
  f.move(a); // also builds the picking index
  double move = 0, viewOnly = 0, pick = 0;
  bool toSecond = true;
  for (auto _ : state) {
    const node target = toSecond ? b : a;
    toSecond = !toSecond;
    auto start = Clock::now();
    f.move(target);
    move += since(start);
    if (Access::centre(&f.highlighter) != target) state.SkipWithError("the move did not pick the node");
    start = Clock::now();
    const QPoint p = f.screenOf(target);
    benchmark::DoNotOptimize(Access::pick(&f.highlighter, p.x(), p.y()));
    pick += since(start);
    start = Clock::now();
    NodeNeighborhoodView* alone = new NodeNeighborhoodView(f.graph.get(), target, NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1);
    viewOnly += since(start);
    delete alone;
  }
  // The floor's fill, in a loop of its own so that the moves above are measured as before: each
  // round after an untimed move onto the same centre, which leaves the caches as a move leaves
  // them for the next and gives the properties to check against.
  PlainOverlay plain;
  PlainMoveTimes plainMoves;
  std::string difference;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    const node target = toSecond ? b : a;
    toSecond = !toSecond;
    f.move(target);
    NodeNeighborhoodView alone(f.graph.get(), target, NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1);
    plainMoves.run((i / 2) % 2 == 1, *f.shown, alone, plain);
    if (difference.empty()) difference = differenceFromInteractor(&f.highlighter, alone, plain);
  }
  if (!difference.empty()) state.SkipWithError(("the floor differs from the interactor: " + difference).c_str());
  const double n = double(state.iterations());
  // Per move, from here on.
  const double viewAndPick = (viewOnly + pick) / n, floor = viewAndPick + plainMoves.mean(false),
               floorAhead = viewAndPick + plainMoves.mean(true);
  state.counters["move_us"] = 1e6 * move / n;
  state.counters["view_us"] = 1e6 * viewOnly / n;
  state.counters["pick_us"] = 1e6 * pick / n;
  state.counters["ratio_to_view"] = move / viewOnly;
  state.counters["ratio_to_view_plus_pick"] = move / (viewOnly + pick);
  state.counters["plain_fill_us"] = 1e6 * plainMoves.mean(false);
  state.counters["floor_us"] = 1e6 * floor;
  state.counters["floor_to_view_plus_pick"] = floor / viewAndPick;
  state.counters["move_to_floor"] = move / n / floor;
  state.counters["plain_fill_read_ahead_us"] = 1e6 * plainMoves.mean(true);
  state.counters["floor_read_ahead_us"] = 1e6 * floorAhead;
  state.counters["floor_read_ahead_to_view_plus_pick"] = floorAhead / viewAndPick;
  state.counters["move_to_floor_read_ahead"] = move / n / floorAhead;
  std::printf("hover onto a new %s: %.1f us; the view alone %.1f us, the pick %.1f us: %.2fx the view, %.2fx view plus pick\n",
              what, 1e6 * move / n, 1e6 * viewOnly / n, 1e6 * pick / n, move / viewOnly, move / (viewOnly + pick));
  std::printf("hover onto a new %s: the move %.1f us; the same work in plain code %.1f us (its fill %.1f us), "
              "%.2fx view plus pick; the move %.2fx it; with read-ahead %.1f us (fill %.1f us), %.2fx view plus pick; "
              "the move %.2fx it\n",
              what, 1e6 * move / n, 1e6 * floor, 1e6 * plainMoves.mean(false), floor / viewAndPick, move / n / floor,
              1e6 * floorAhead, 1e6 * plainMoves.mean(true), floorAhead / viewAndPick, move / n / floorAhead);
}

void BM_Hover_Hub_1MNodes(benchmark::State& state) { hover(state, fixture->hub, fixture->otherHub, "hub"); }
void BM_Hover_OrdinaryNode_1MNodes(benchmark::State& state) { hover(state, fixture->first, fixture->second, "ordinary node"); }

void BM_Wheel_Hub_1MNodes(benchmark::State& state) {
  Fixture& f = *fixture;
  f.widget()->hide(); // the step's own work, without a frame, as for the hovers above
  // Locked on the hub once: a repetition finds it locked already, and a second press on the
  // locked centre would bring its neighbours instead.
  if (!Access::locked(&f.highlighter) || Access::centre(&f.highlighter) != f.hub) {
    f.move(f.hub);
    f.press(f.hub);
  }
  if (!Access::locked(&f.highlighter) || Access::centre(&f.highlighter) != f.hub || Access::dist(&f.highlighter) != 1) {
    state.SkipWithError("the highlighter is not locked on the hub at distance 1");
    return;
  }
  NodeNeighborhoodView alone(f.graph.get(), f.hub, NodeNeighborhoodView::IN_OUT_NEIGHBORS, 1);
  double wheel = 0, update = 0, back = 0, backUpdate = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    f.wheel(f.hub, 120);
    wheel += since(start);
    if (Access::dist(&f.highlighter) != 2) state.SkipWithError("the wheel did not widen");
    // The step back picks in the larger overlay of distance 2.
    start = Clock::now();
    f.wheel(f.hub, -120);
    back += since(start);
    if (Access::dist(&f.highlighter) != 1) state.SkipWithError("the wheel did not narrow");
    start = Clock::now();
    alone.updateWithDistance(2);
    update += since(start);
    start = Clock::now();
    alone.updateWithDistance(1);
    backUpdate += since(start);
  }
  // The floor, in a loop of its own so that the steps above are measured as before. Timed: the
  // step's pick in the overlay of distance 1 (a new one, as the step finds it), and the plain fill
  // of distance 2 after an untimed step there, which leaves the caches as a step leaves them and
  // gives the properties to check against; then an untimed step back.
  const QPoint hubOnScreen = f.screenOf(f.hub);
  PlainOverlay plain;
  PlainMoveTimes plainMoves;
  std::string difference;
  double overlayPick = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    const auto start = Clock::now();
    const node picked = Access::overlayPick(&f.highlighter, hubOnScreen.x(), hubOnScreen.y());
    overlayPick += since(start);
    if (picked != f.hub) state.SkipWithError("the overlay's pick did not find the hub");
    f.wheel(f.hub, 120);
    alone.updateWithDistance(2);
    plainMoves.run(i % 2 == 1, *f.shown, alone, plain);
    if (difference.empty()) difference = differenceFromInteractor(&f.highlighter, alone, plain);
    f.wheel(f.hub, -120);
    alone.updateWithDistance(1);
    if (Access::dist(&f.highlighter) != 1) state.SkipWithError("the untimed steps did not come back");
  }
  if (!difference.empty()) state.SkipWithError(("the floor differs from the interactor: " + difference).c_str());
  const double n = double(state.iterations());
  // The sizes of the neighbourhood the step starts from and of the one it builds.
  const std::size_t nodesAt1 = alone.nodes().size();
  alone.updateWithDistance(2);
  const std::size_t nodesAt2 = alone.nodes().size();
  state.counters["wheel_us"] = 1e6 * wheel / n;
  state.counters["update_us"] = 1e6 * update / n;
  state.counters["ratio"] = wheel / update;
  state.counters["nodes_at_2"] = double(nodesAt2);
  state.counters["back_us"] = 1e6 * back / n;
  state.counters["back_update_us"] = 1e6 * backUpdate / n;
  state.counters["back_ratio"] = back / backUpdate;
  // Per step, from here on.
  const double updateAndPick = (update + overlayPick) / n, floor = updateAndPick + plainMoves.mean(false),
               floorAhead = updateAndPick + plainMoves.mean(true);
  state.counters["overlay_pick_us"] = 1e6 * overlayPick / n;
  state.counters["plain_fill_us"] = 1e6 * plainMoves.mean(false);
  state.counters["floor_us"] = 1e6 * floor;
  state.counters["floor_to_update"] = floor / (update / n);
  state.counters["wheel_to_floor"] = wheel / n / floor;
  state.counters["plain_fill_read_ahead_us"] = 1e6 * plainMoves.mean(true);
  state.counters["floor_read_ahead_us"] = 1e6 * floorAhead;
  state.counters["floor_read_ahead_to_update"] = floorAhead / (update / n);
  state.counters["wheel_to_floor_read_ahead"] = wheel / n / floorAhead;
  std::printf("wheel step over the hub (distance 1 to 2: %zu to %zu nodes): %.1f us against the view's update %.1f us: "
              "%.2fx\n",
              nodesAt1, nodesAt2, 1e6 * wheel / n, 1e6 * update / n, wheel / update);
  std::printf("wheel step back over the hub (distance 2 to 1: %zu to %zu nodes): %.1f us against the view's update "
              "%.1f us: %.2fx\n",
              nodesAt2, nodesAt1, 1e6 * back / n, 1e6 * backUpdate / n, back / backUpdate);
  std::printf("wheel step over the hub (distance 1 to 2): the step %.1f us; the same work in plain code %.1f us (the "
              "overlay's pick %.1f us, the fill %.1f us), %.2fx the view's update; the step %.2fx it; with read-ahead "
              "%.1f us (fill %.1f us), %.2fx the update; the step %.2fx it\n",
              1e6 * wheel / n, 1e6 * floor, 1e6 * overlayPick / n, 1e6 * plainMoves.mean(false), floor / (update / n),
              wheel / n / floor, 1e6 * floorAhead, 1e6 * plainMoves.mean(true), floorAhead / (update / n),
              wheel / n / floorAhead);
}

// The first hover once the graph is shown anew, against a later one.
void firstHover(benchmark::State& state, bool prepared) {
  Fixture& f = *fixture;
  double first = 0, later = 0;
  unsigned int nodeBuilds = 0, edgeBuilds = 0;
  for (auto _ : state) {
    f.widget()->setGraph(nullptr);
    // A move over the empty view: the highlighter lets the old graph go (the new composite may
    // take the old one's address, which it would take for the same).
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    f.highlighter.eventFilter(f.widget(), &away);
    f.widget()->setGraph(f.graph.get()); // a new composite: no picking index
    if (prepared) {
      f.widget()->preparePicking();
      std::this_thread::sleep_for(std::chrono::seconds(2)); // the user reaches for the mouse
    }
    auto start = Clock::now();
    f.move(f.hub);
    first += since(start);
    nodeBuilds += f.widget()->getGraphComposite()->getNodeIndexBuildCount();
    edgeBuilds += f.widget()->getGraphComposite()->getEdgeIndexBuildCount();
    if (Access::centre(&f.highlighter) != f.hub) state.SkipWithError("the first move did not pick the hub");
    start = Clock::now();
    f.move(f.otherHub);
    later += since(start);
    f.move(f.hub);
  }
  const double n = double(state.iterations());
  state.counters["first_ms"] = 1e3 * first / n;
  state.counters["node_index_builds"] = nodeBuilds / n;
  state.counters["edge_index_builds"] = edgeBuilds / n;
  state.counters["later_ms"] = 1e3 * later / n;
  state.counters["ratio"] = first / later;
  std::printf("first hover after load onto the hub, %s: %.2f ms against a later hover %.2f ms: %.2fx\n",
              prepared ? "node index built ahead at load" : "index built by the hover", 1e3 * first / n,
              1e3 * later / n, first / later);
}
void BM_FirstHover_IndexBuiltAhead_1MNodes(benchmark::State& state) { firstHover(state, true); }
void BM_FirstHover_IndexBuiltByTheHover_1MNodes(benchmark::State& state) { firstHover(state, false); }

// From the mouse event to the finished frame, the widget shown.
double finishedMove(Fixture& f, node target) {
  f.widget()->makeCurrent();
  glFinish();
  const auto start = Clock::now();
  f.move(target); // picks, builds the overlay, redraws
  f.widget()->makeCurrent();
  glFinish();
  return since(start);
}

double overlayDrawing(Fixture& f) {
  f.widget()->makeCurrent();
  // As in a frame: into a cleared back buffer (the clear is not timed).
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glFinish();
  const auto start = Clock::now();
  f.highlighter.draw(f.widget());
  glFinish();
  return since(start);
}

OverlayDrawer* overlayDrawer = nullptr; // made by main, before the fixture

// Shows the widget once, for the frame benchmarks (which run after the others).
void ensureShown(Fixture& f) {
  if (f.widget()->isVisible()) return;
  f.widget()->setDrawingInteractor(overlayDrawer);
  f.widget()->show();
  if (!QTest::qWaitForWindowExposed(f.widget())) std::fprintf(stderr, "bench_hover: the window was not exposed\n");
  f.widget()->resize(width, height);
  f.widget()->redraw(); // the first frame draws the scene
}

void hoverFrame(benchmark::State& state, bool keepScene) {
  Fixture& f = *fixture;
  ensureShown(f);
  f.widget()->setSceneCaching(keepScene);
  f.move(f.hub);
  double frame = 0, overlay = 0;
  unsigned long sceneDraws = 0;
  bool toOther = true;
  for (auto _ : state) {
    const node target = toOther ? f.otherHub : f.hub;
    toOther = !toOther;
    const unsigned long before = f.widget()->getSceneDrawCount();
    frame += finishedMove(f, target);
    sceneDraws += f.widget()->getSceneDrawCount() - before;
    if (Access::centre(&f.highlighter) != target) state.SkipWithError("the move did not pick the hub");
    overlay += overlayDrawing(f);
  }
  f.widget()->setSceneCaching(true);
  const double n = double(state.iterations());
  state.counters["frame_ms"] = 1e3 * frame / n;
  state.counters["overlay_ms"] = 1e3 * overlay / n;
  state.counters["ratio"] = frame / overlay;
  state.counters["scene_draws"] = double(sceneDraws) / n;
  std::printf("hover frame onto a hub, %s: %.2f ms from the event to the finished frame, the overlay's own drawing "
              "%.2f ms: %.2fx (scene drawn %.0f times per hover)\n",
              keepScene ? "scene kept" : "scene drawn again", 1e3 * frame / n, 1e3 * overlay / n, frame / overlay,
              double(sceneDraws) / n);
}
void BM_HoverFrame_SceneKept_1MNodes(benchmark::State& state) { hoverFrame(state, true); }
void BM_HoverFrame_SceneDrawnAgain_1MNodes(benchmark::State& state) { hoverFrame(state, false); }

BENCHMARK(BM_Hover_Hub_1MNodes)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_Hover_OrdinaryNode_1MNodes)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_FirstHover_IndexBuiltAhead_1MNodes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FirstHover_IndexBuiltByTheHover_1MNodes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HoverFrame_SceneKept_1MNodes)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HoverFrame_SceneDrawnAgain_1MNodes)->Unit(benchmark::kMillisecond)->Iterations(6);
// Last: it leaves the highlighter locked.
BENCHMARK(BM_Wheel_Hub_1MNodes)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
} // namespace zvr

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  zvr::OverlayDrawer drawer;
  zvr::overlayDrawer = &drawer;
  zvr::Fixture f;
  zvr::fixture = &f;
  std::printf("hubs of degree %u and %u, ordinary nodes of degree %u and %u\n", f.graph->deg(f.hub),
              f.graph->deg(f.otherHub), f.graph->deg(f.first), f.graph->deg(f.second));
  benchmark::RunSpecifiedBenchmarks();
  zvr::fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
