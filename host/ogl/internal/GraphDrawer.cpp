/*
 * Turns a graph into vertex arrays on the CPU and draws them with OpenGL 1.x client arrays,
 * rebuilding only when something they depend on has changed. Both prepare(), which works in timed
 * chunks, and draw(), which finishes at once, first ask geometryCurrent(), then run beginBuild(),
 * the edges, the nodes and endBuild(), which lays out the labels. issueSteps() sends the result to
 * OpenGL, whole or in slices spread over several calls. Observed graph and property events set
 * `changed`, which makes the next check fail. A build position and a slice position persist
 * between calls and both return to the start with a new build.
 */
#include "host/ogl/internal/GraphDrawer.h"

#include "host/core/ClusterDrawing.h"
#include "host/core/GlyphShapes.h"
#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/core/PropertyNames.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/LegibleColor.h"
#include "host/ogl/internal/DrawingSupport.h"
#include "host/ogl/internal/GlTextAtlas.h"
#include "host/ogl/internal/EdgeLabels.h"
#include "host/ogl/internal/GraphPicker.h"
#include "host/ogl/internal/RecordDrawing.h"

#include <QtGlobal>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

namespace zvr {

using namespace drawing;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never goes back, so a change of the system time cannot upset a time budget.
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

} // namespace

GraphDrawer::GraphDrawer(GlGraphComposite* c) : composite(c) {}

// Remembered results depend on the backdrop and the contrast, so they are dropped whenever these
// are read anew. The backdrop is made opaque whatever alpha the parameters give.
void GraphDrawer::LegiblePalette::reset(const GlGraphRenderingParameters& params) {
  on = params.isLegibleOn();
  backdrop = params.getLegibilityBackdrop();
  backdrop[3] = 255;
  ratio = params.getLegibilityContrast();
  memo.clear();
}

// Adjusts a colour for contrast with the backdrop, working out each distinct colour once between
// two resets.
Color GraphDrawer::LegiblePalette::operator()(const Color& c) {
  // A transparent colour draws nothing: it stays so.
  if (!on || c[3] == 0) return c;
  // The four channels fill one 32-bit key without overlap: (255, 0, 0, 128) becomes 0xFF000080.
  // Alpha is part of it, so the same hue at two opacities has two entries.
  const std::uint32_t key = std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
  auto found = memo.find(key);
  if (found != memo.end()) return found->second;
  const Color out = legibleColor(c, backdrop, ratio);
  memo.emplace(key, out);
  return out;
}
// Observed objects may outlive the drawer and must not keep a pointer to it.
GraphDrawer::~GraphDrawer() { forgetAll(); }

// Whatever the event, the geometry is taken as stale. A deleted sender must also leave `observed`,
// or observeAll() and forgetAll() would later call removeObserver() on a dead object, and the
// cached property pointers to it are cleared for the same reason.
void GraphDrawer::treatEvent(const Event& event) {
  changed = true;
  if (event.type() == Event::DELETED) {
    // Relies on observeAll() keeping the list sorted.
    const auto gone = std::lower_bound(observed.begin(), observed.end(), event.sender());
    if (gone != observed.end() && *gone == event.sender()) observed.erase(gone);
    if (event.sender() == static_cast<Observable*>(styles)) styles = nullptr;
    if (event.sender() == static_cast<Observable*>(penWidths)) penWidths = nullptr;
    if (event.sender() == static_cast<Observable*>(justifications)) justifications = nullptr;
  }
}

void GraphDrawer::forgetAll() {
  for (Observable* o : observed) o->removeObserver(this);
  observed.clear();
}

// Brings the registrations in line with `wanted`, touching only the differences: going from {A, B}
// to {B, C} removes A, adds C and leaves B alone. A different set also means different inputs, so
// it marks the geometry as changed.
void GraphDrawer::observeAll() {
  // Both sorted and without repeats: compared and told apart without a set per frame.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (wanted == observed) return;
  changed = true;
  for (Observable* o : observed)
    if (!std::binary_search(wanted.begin(), wanted.end(), o)) o->removeObserver(this);
  for (Observable* o : wanted)
    if (!std::binary_search(observed.begin(), observed.end(), o)) o->addObserver(this);
  observed = wanted;
}

// Fills the three optional style inputs. Each is null when the graph is null, has no property of
// that name, or has one of another type, so users must test before reading.
void GraphDrawer::styleInputs(Graph* graph, IntegerProperty*& styles, DoubleProperty*& penWidths,
                              StringProperty*& justifications) {
  styles = nullptr;
  penWidths = nullptr;
  justifications = nullptr;
  if (!graph) return;
  if (graph->existProperty(propertyNames::LABEL_JUSTIFICATION))
    justifications = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL_JUSTIFICATION));
  if (graph->existProperty(propertyNames::STYLE))
    styles = dynamic_cast<IntegerProperty*>(graph->getProperty(propertyNames::STYLE));
  if (graph->existProperty(propertyNames::PEN_WIDTH))
    penWidths = dynamic_cast<DoubleProperty*>(graph->getProperty(propertyNames::PEN_WIDTH));
}

// Tells whether the prepared arrays still fit this view and graph. It is more than a test: it
// refreshes the observers, and when it returns false it has already recorded the new state as the
// prepared one, so the caller must start a build. Asking twice without building would wrongly give
// true the second time. The graph must not be null.
bool GraphDrawer::geometryCurrent(Camera* camera, double zoom, const BoundingBox& visible) {
  (void)camera;
  const GlGraphInputData& data = *composite->getInputData();
  Graph* graph = composite->getGraph();
  // Looked up again on each call, since a property may have appeared, been removed or been
  // replaced since the last one.
  styleInputs(graph, styles, penWidths, justifications);
  wanted.clear();
  wanted.push_back(graph);
  for (PropertyInterface* p : data.getPropertiesInUse()) wanted.push_back(p);
  if (styles) wanted.push_back(styles);
  if (penWidths) wanted.push_back(penWidths);
  if (justifications) wanted.push_back(justifications);
  if (StringProperty* records = RecordDrawing::labelsOf(graph)) wanted.push_back(records);
  if (LayoutProperty* places = EdgeLabels::placesOf(graph)) wanted.push_back(places);
  // Must precede the test of `changed` below, which it may set.
  observeAll();
  GlTextAtlas* atlas = GlTextAtlas::available() ? GlTextAtlas::current() : nullptr;
  // A view of a graph may change what it shows without telling its observers: its counts at
  // least must be those the geometry was prepared for.
  const unsigned int nodes = graph->numberOfNodes(), edges = graph->numberOfEdges();
  const bool sameCounts = nodes == preparedNodes && edges == preparedEdges;
  preparedNodes = nodes;
  preparedEdges = edges;
  // The zoom is compared exactly, as label sizes and margins depend on it. The atlas generation
  // counts too: once the atlas has been emptied, the texture coordinates in the label quads are
  // void.
  const bool current = prepared && !changed && sameCounts && zoom == preparedZoom && sameBox(visible, preparedVisible) &&
                       sameParameters(composite->getRenderingParametersRef(), preparedParameters) &&
                       data.getRoleVersion() == preparedRoleVersion && atlas == preparedAtlas &&
                       (!atlas || atlas->generation() == preparedAtlasGeneration);
  if (current) return true;
  prepared = true;
  // Cleared before the build rather than after, so that an event arriving during a build in
  // several calls is not lost.
  changed = false;
  preparedZoom = zoom;
  preparedVisible = visible;
  preparedParameters = composite->getRenderingParametersRef();
  preparedRoleVersion = data.getRoleVersion();
  preparedAtlas = atlas;
  preparedAtlasGeneration = atlas ? atlas->generation() : 0;
  return false;
}

// Lists the plain coloured batches without copying: the entries point into the drawer's own arrays
// and hold only until the next build. Textured fills, label plates and text are left out. A
// composite without a drawer gives an empty list.
std::vector<GraphDrawer::PreparedBatch> GraphDrawer::preparedBatches(const GlGraphComposite& composite) {
  std::vector<PreparedBatch> out;
  const GraphDrawer* d = composite.drawer.get();
  if (!d) return out;
  // The same widths as in issueSteps(); a change to one must be made in both.
  const float edgeWidth = std::max(1.f, composite.getRenderingParametersRef().getEdgeWidth());
  auto add = [&](unsigned int mode, float width, int dash, const Vertices& v) {
    if (!v.xy.empty()) out.push_back(PreparedBatch{mode, width, dash, &v.xy, &v.rgba});
  };
  if (!d->clusters.fillXy.empty())
    out.push_back(PreparedBatch{GL_TRIANGLES, 1.f, 0, &d->clusters.fillXy, &d->clusters.fillRgba});
  for (const auto& o : d->clusters.outlines)
    if (!o.second.xy.empty()) out.push_back(PreparedBatch{GL_LINES, o.first.first, o.first.second, &o.second.xy, &o.second.rgba});
  add(GL_LINES, edgeWidth, 0, d->edgeLines);
  for (const auto& l : d->styledEdgeLines) add(GL_LINES, l.first.first, l.first.second, l.second);
  add(GL_LINES, edgeWidth + 1.f, 0, d->selectedEdgeLines);
  add(GL_TRIANGLES, 1.f, 0, d->extremityFills);
  add(GL_TRIANGLES, 1.f, 0, d->nodeFills);
  for (const auto& o : d->outlines) add(GL_LINES, o.first.first, o.first.second, o.second);
  add(GL_POINTS, 1.f, 0, d->smallPoints);
  add(GL_POINTS, 2.f, 0, d->largePoints);
  return out;
}

// Adds cluster labels to `nodeLabels`, so it must run after clearGeometry() has emptied that list
// and before endBuild() lays the labels out. They follow the switch for node labels.
void GraphDrawer::buildClusters(double zoom, const BoundingBox& visible) {
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();
  ClusterLayer::collect(composite->getGraph(), *composite->getInputData(), clusterBoxes, clusterLabels);
  clusters.build(clusterBoxes, zoom, visible);
  if (!params.isViewNodeLabel() || !GlTextAtlas::available()) return;
  for (const ClusterLayer::Label& l : clusterLabels) {
    LabelJob job;
    job.text = QString::fromStdString(l.text);
    job.family = familyOf(l.fontName);
    job.center = l.center;
    job.extentX = job.extentY = 0.f;
    job.position = LabelPosition::CENTER;
    // Fixed-size labels ignore the zoom. Otherwise font size 12 with a font unit of 1 gives 24
    // pixels at zoom 2.
    job.pixelHeight = params.isLabelsFixedSize() ? float(l.fontSize) : float(l.fontSize * params.getLabelFontUnit() * zoom);
    // Only a text containing l or r is passed on; anything else leaves the job's default
    // justification.
    if (l.justification.find_first_of("lr") != std::string::npos) job.justification = QString::fromStdString(l.justification);
    job.color = legible(l.color);
    // Placed before every node label: what a file names its groups by stays.
    job.importance = std::numeric_limits<float>::max();
    nodeLabels.push_back(job);
  }
}

// Empties everything a build appends to; without it a rebuild would draw old elements along with
// new ones.
void GraphDrawer::clearGeometry() {
  clusters.clear();
  edgeLines.clear();
  selectedEdgeLines.clear();
  extremityFills.clear();
  nodeFills.clear();
  smallPoints.clear();
  largePoints.clear();
  // The map entries stay, with empty arrays, for widths and dashes no longer in use. This is why
  // the drawing code tests each array before using it.
  for (auto& l : styledEdgeLines) l.second.clear();
  for (auto& o : outlines) o.second.clear();
  for (auto& t : texturedFills) t.second.clear();
  nodeLabelQuads.clear();
  edgeLabelQuads.clear();
  labelPlates.clear();
  nodeLabels.clear();
  edgeLabels.clear();
  labelRectangles.clear();
  nodeCount = edgeCount = 0;
}

// Builds the ordered list of draws, then runs as much of it as the slice budget allows, going on
// from where the last call stopped. A budget of 0 draws everything from the start. The saved
// position is an index into this list, so it only makes sense while the geometry is the same;
// beginBuild() resets it.
void GraphDrawer::issueSteps(const GlGraphRenderingParameters& params) {
  // Each step sets all the state its draw reads, so that a slice may begin at any step.
  const float edgeWidth = std::max(1.f, params.getEdgeWidth());
  const int edgesStencil = params.getEdgesStencil(), nodesStencil = params.getNodesStencil();
  const int labelsStencil = params.getNodesLabelStencil(), edgeLabelsStencil = params.getEdgesLabelStencil();
  struct Step {
    unsigned int mode;         // of `v`'s draw
    const Vertices* v;         // null: `whole` draws the step at once
    std::function<void()> set; // the state of `v`'s draw, or the whole step
  };
  std::vector<Step> steps;
  // The clusters mark no stencil: everything drawn after them lies on top.
  steps.push_back({0, nullptr, [this] {
                     setStencil(0xFFFF);
                     clusters.draw();
                   }});
  // The values are captured by copy because the state is set later, after this helper has
  // returned. An empty array adds no step.
  auto lines = [&](const Vertices& v, float width, int dash, int stencil) {
    if (!v.xy.empty()) steps.push_back({GL_LINES, &v, [width, dash, stencil] {
                                          setStencil(stencil);
                                          glLineWidth(width);
                                          setDash(dash);
                                        }});
  };
  // The order of the steps is the stacking order: edges, then their extremities, nodes, outlines,
  // small nodes as points, and text last.
  lines(edgeLines, edgeWidth, 0, edgesStencil);
  for (const auto& l : styledEdgeLines) lines(l.second, l.first.first, l.first.second, edgesStencil);
  lines(selectedEdgeLines, edgeWidth + 1.f, 0, edgesStencil);
  auto triangles = [&](const Vertices& v, int stencil) {
    if (!v.xy.empty()) steps.push_back({GL_TRIANGLES, &v, [stencil] { setStencil(stencil); }});
  };
  triangles(extremityFills, edgesStencil);
  triangles(nodeFills, nodesStencil);
  steps.push_back({0, nullptr, [this, nodesStencil] {
                     setStencil(nodesStencil);
                     drawTexturedFills();
                   }});
  for (const auto& o : outlines) lines(o.second, o.first.first, o.first.second, nodesStencil);
  auto points = [&](const Vertices& v, float size) {
    if (!v.xy.empty()) steps.push_back({GL_POINTS, &v, [size, nodesStencil] {
                                          setStencil(nodesStencil);
                                          setDash(0);
                                          glPointSize(size);
                                        }});
  };
  points(smallPoints, 1.f);
  points(largePoints, 2.f);
  triangles(labelPlates, labelsStencil);
  steps.push_back({0, nullptr, [this, labelsStencil, edgeLabelsStencil] {
                     // Runs even when there is no text, so the dash pattern is off by the end of
                     // the list.
                     setDash(0);
                     if (nodeLabelQuads.xy.empty() && edgeLabelQuads.xy.empty()) return;
                     GlTextAtlas* atlas = GlTextAtlas::current();
                     if (!atlas) return;
                     glEnable(GL_TEXTURE_2D);
                     // Empty texels of the glyph quads neither blend nor mark the stencil buffer.
                     glEnable(GL_ALPHA_TEST);
                     glAlphaFunc(GL_GREATER, 0.f);
                     atlas->bind();
                     // With an alpha-only texture this keeps the vertex colour and multiplies its
                     // alpha by the glyph's coverage.
                     glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
                     glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                     auto drawQuads = [](const TexturedVertices& q) {
                       if (q.xy.empty()) return;
                       glVertexPointer(2, GL_FLOAT, 0, q.xy.data());
                       glTexCoordPointer(2, GL_FLOAT, 0, q.uv.data());
                       glColorPointer(4, GL_UNSIGNED_BYTE, 0, q.rgba.data());
                       // Two floats make a vertex, and four vertices a glyph's quad.
                       glDrawArrays(GL_QUADS, 0, GLsizei(q.xy.size() / 2));
                     };
                     // Edge labels go first, so node labels lie over them where both overlap.
                     setStencil(edgeLabelsStencil);
                     drawQuads(edgeLabelQuads);
                     setStencil(labelsStencil);
                     drawQuads(nodeLabelQuads);
                     // The texture and alpha test switches stay on. That is harmless only because
                     // this is the last step and draw() restores the saved state afterwards.
                     glBindTexture(GL_TEXTURE_2D, 0);
                   }});

  if (sliceStep >= steps.size() || sliceBudget == 0) sliceStep = sliceOffset = 0;
  // True when this call begins the picture anew rather than adding to an earlier slice.
  sliceRestarted = sliceStep == 0 && sliceOffset == 0;
  // A step drawn at once counts as one vertex.
  std::size_t budget = sliceBudget == 0 ? std::numeric_limits<std::size_t>::max() : sliceBudget;
  while (sliceStep < steps.size() && budget > 0) {
    const Step& step = steps[sliceStep];
    // Needed also when resuming inside a step, since draw() restores the OpenGL state at the end
    // of each call.
    step.set();
    if (!step.v) {
      --budget;
      ++sliceStep;
      continue;
    }
    const std::size_t total = step.v->count();
    const std::size_t primitive = step.mode == GL_LINES ? 2 : step.mode == GL_TRIANGLES ? 3 : 1;
    // At least one whole primitive is taken even if less budget is left, so that each pass makes
    // progress.
    std::size_t count = std::min(total - sliceOffset, std::max(budget, primitive));
    // Never split a line or triangle between slices. For 300 triangle vertices and a budget of
    // 100, the first pass draws 99; the 1 left over is raised to 3, so the call stops at vertex
    // 102.
    if (sliceOffset + count < total) count -= count % primitive;
    glVertexPointer(2, GL_FLOAT, 0, step.v->xy.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, step.v->rgba.data());
    glDrawArrays(step.mode, GLint(sliceOffset), GLsizei(count));
    // Clamped, as the last primitive may exceed what is left and the unsigned budget would wrap
    // around.
    budget -= std::min(budget, count);
    sliceOffset += count;
    if (sliceOffset >= total) {
      ++sliceStep;
      sliceOffset = 0;
    }
  }
  sliceFinished = sliceStep >= steps.size();
  // A finished picture starts over at the next call.
  if (sliceFinished) sliceStep = sliceOffset = 0;
}

// Empties the old geometry and sets up what the edge and node passes share: colours, culling,
// clusters and edge routes. Returns whether these passes should go through the elements found by
// the picking index instead of the whole graph; that answer must be handed to both.
bool GraphDrawer::beginBuild(double zoom, const BoundingBox& visible) {
  Graph* graph = composite->getGraph();
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();
  // The saved position refers to the arrays about to be emptied.
  sliceStep = sliceOffset = 0;
  listed = false;
  clearGeometry();
  legible.reset(params);
  // Without a legibility rule of their own, labels must read on the graph's own background.
  Color background;
  if (!legible.on && graph->getRoot() == graph && graphBackgroundColor(*graph, background)) {
    background[3] = 255;
    legible.backdrop = background;
  }
  // A zoomed-in view of a large graph: only the elements the picking index finds in the view
  // (with a margin for labels beside their nodes) are looked at.
  const double margin = (params.isViewNodeLabel() ? labelReachPixels : 0.0) / zoom;
  const BoundingBox reach(Coord(float(visible[0][0] - margin), float(visible[0][1] - margin), -1.f),
                          Coord(float(visible[1][0] + margin), float(visible[1][1] + margin), 1.f));
  // A small graph is scanned: it needs no picker for this.
  const bool useIndex = GraphPicker::mayCull(composite->getGraph(), scannedExtent) &&
                        composite->ensurePicker().elementsIn(reach, scannedExtent, visibleNodes, visibleEdges);
  buildClusters(zoom, visible);
  // Every edge asked about: a view's (an overlay: listing a node's edges there walks all of
  // them in the whole graph) counted by pair at once; a graph that keeps its arrays (reads its
  // adjacency in place), or a frame of the edges in view only, ranked node by node.
  const node some = graph->getOneNode();
  const AdjacencyEntry *adjacencyBegin = nullptr, *adjacencyEnd = nullptr;
  const bool inPlace = some.isValid() && graph->adjacencyEntries(some, true, adjacencyBegin, adjacencyEnd);
  if (params.isDisplayEdges()) routes.begin(graph, !useIndex && !inPlace);
  return useIndex;
}

// Runs once both passes are over, as labels are placed with all their jobs known. The counts are
// copied so that later frames reusing this geometry can still report them.
void GraphDrawer::endBuild(double zoom, const BoundingBox& visible) {
  if (!nodeLabels.empty() || !edgeLabels.empty()) buildLabels(zoom, visible);
  statNodes = nodeCount;
  statEdges = edgeCount;
  // Four values are stored for each label.
  statLabels = unsigned(labelRectangles.size() / 4);
  // Glyphs asked for after the atlas was emptied to make room: prepare again next frame.
  GlTextAtlas* atlas = GlTextAtlas::available() ? GlTextAtlas::current() : nullptr;
  if (atlas && atlas->generation() != preparedAtlasGeneration) changed = true;
  // The labels' glyphs are not needed once laid out, nor the elements listed.
  nodeLabels.clear();
  edgeLabels.clear();
  listed = false;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<node>().swap(listedNodes);
  std::vector<edge>().swap(listedEdges);
}

// How many edges the pass has to go through: those in view, those listed, or the graph's own
// array. The largest size_t stands for an unknown number when the graph has no array and nothing
// was listed; prepare() then does the pass in one go.
std::size_t GraphDrawer::edgesToBuild(bool useIndex) const {
  const edge *first = nullptr, *last = nullptr;
  if (useIndex) return visibleEdges.size();
  if (listed) return listedEdges.size();
  return composite->getGraph()->edgeArray(first, last) ? std::size_t(last - first) : std::size_t(-1);
}

// The same rule for nodes.
std::size_t GraphDrawer::nodesToBuild(bool useIndex) const {
  const node *first = nullptr, *last = nullptr;
  if (useIndex) return visibleNodes.size();
  if (listed) return listedNodes.size();
  return composite->getGraph()->nodeArray(first, last) ? std::size_t(last - first) : std::size_t(-1);
}

// Builds the geometry for at most about `seconds`, then returns false; repeated calls continue
// until it returns true. With no graph there is nothing to do, hence true. If the view or the
// graph changes between calls, the work so far is dropped.
bool GraphDrawer::prepare(Camera* camera, double seconds) {
  Graph* graph = composite->getGraph();
  if (!graph) return true;
  const Clock::time_point start = Clock::now();
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();
  double zoom;
  BoundingBox visible;
  currentView(camera, zoom, visible);
  // True also while a build is under way with its inputs unchanged, in which case the loop below
  // takes up at the saved position.
  if (!geometryCurrent(camera, zoom, visible)) {
    // New, or changed since the preparation began: from the start.
    buildUsesIndex = beginBuild(zoom, visible);
    // A graph that keeps no element arrays: its elements listed once, to go through in chunks.
    const node *firstNode = nullptr, *lastNode = nullptr;
    const edge *firstEdge = nullptr, *lastEdge = nullptr;
    // One missing array is enough to list both kinds, because `listed` holds for nodes and edges
    // alike.
    if (!buildUsesIndex && (!graph->nodeArray(firstNode, lastNode) || !graph->edgeArray(firstEdge, lastEdge))) {
      listedNodes.clear();
      listedEdges.clear();
      for (node n : iterate(graph->getNodes())) listedNodes.push_back(n);
      for (edge e : iterate(graph->getEdges())) listedEdges.push_back(e);
      listed = true;
    }
    building = Build::EDGES;
    buildPosition = 0;
  }
  // Elements between two looks at the clock.
  const std::size_t chunk = 8192;
  // Edges, then nodes, then the labels. 20000 edges are done as 0 to 8192, to 16384 and to 20000.
  while (building != Build::NONE) {
    const bool edges = building == Build::EDGES;
    const bool shown = edges ? params.isDisplayEdges() : params.isDisplayNodes();
    // A kind that is not displayed counts as empty, so its pass ends at once.
    const std::size_t total = !shown ? 0 : edges ? edgesToBuild(buildUsesIndex) : nodesToBuild(buildUsesIndex);
    if (buildPosition >= total) {
      buildPosition = 0;
      if (edges) {
        building = Build::NODES;
      } else {
        building = Build::NONE;
        endBuild(zoom, visible);
      }
      continue;
    }
    // An unknown total is passed on as the end itself, as adding a chunk to a position would say
    // nothing about where the elements stop.
    const std::size_t to = total == std::size_t(-1) ? total : std::min(total, buildPosition + chunk);
    if (edges)
      buildEdges(zoom, visible, buildUsesIndex, buildPosition, to);
    else
      buildNodes(zoom, visible, buildUsesIndex, buildPosition, to);
    buildPosition = to;
    // Looked at after the chunk, so even a budget of 0 advances by one. The answer is false even
    // if that was the last chunk; the next call then does the labels.
    if (secondsSince(start) >= seconds) return false;
  }
  return true;
}

// Draws one frame, building the geometry first if it is out of date, and fills `stats`, which is
// zeroed even when there is no graph.
void GraphDrawer::draw(Camera* camera, GraphDrawStatistics& stats) {
  stats = GraphDrawStatistics();
  Graph* graph = composite->getGraph();
  if (!graph) return;
  const Clock::time_point start = Clock::now();
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();

  double zoom;
  BoundingBox visible;
  currentView(camera, zoom, visible);

  // Warned about once per drawer, not on each frame.
  if ((params.isViewNodeLabel() || params.isViewEdgeLabel()) && !GlTextAtlas::available() && !warnedNoText) {
    qWarning("GlGraphComposite: no QGuiApplication in this process; labels are not drawn");
    warnedNoText = true;
  }
  // A preparation under way (prepare()) is done at once for this frame.
  const bool current = geometryCurrent(camera, zoom, visible) && building == Build::NONE;
  if (!current) {
    // The partial arrays are thrown away: beginBuild() empties them and the passes below run in
    // full.
    building = Build::NONE;
    const bool useIndex = beginBuild(zoom, visible);
    if (params.isDisplayEdges()) buildEdges(zoom, visible, useIndex);
    if (params.isDisplayNodes()) buildNodes(zoom, visible, useIndex);
    endBuild(zoom, visible);
  }
  stats.buildSeconds = secondsSince(start);

  const Clock::time_point glStart = Clock::now();
  // Everything changed from here on is put back by the two pops at the end, so the caller's OpenGL
  // state survives.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT |
               GL_STENCIL_BUFFER_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_HINT_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
  glDisable(GL_DEPTH_TEST); // flat drawing: the order of the calls decides what is on top
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xFFFF);
  // These are vertices, two per segment, which is why the total is halved below. Node and cluster
  // outlines are not counted, though the smoothing chosen here applies to them too.
  std::size_t segments = edgeLines.count() + selectedEdgeLines.count();
  for (const auto& l : styledEdgeLines) segments += l.second.count();
  if (params.isAntialiased() && segments / 2 <= maxSmoothSegments) {
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  } else {
    glDisable(GL_LINE_SMOOTH);
  }
  glDisable(GL_POINT_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // The label step switches this array on itself; left on, the untextured draws would read texture
  // coordinates never set for them.
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);

  issueSteps(params);
  // The figures come from the last build, not from what this call's slice has drawn.
  stats.labelsDrawn = statLabels;
  stats.nodesDrawn = statNodes;
  stats.edgesDrawn = statEdges;
  stats.labelRectangles = labelRectangles;

  glPopClientAttrib();
  glPopAttrib();
  // The time taken to issue the calls; nothing here waits for the graphics card to finish.
  stats.glSeconds = secondsSince(glStart);
}

} // namespace zvr
