#pragma once

#include "host/core/Node.h"
#include "host/core/Observable.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlGraphRenderingParameters.h"
#include "host/ogl/GlSimpleEntity.h"
#include "host/ogl/SelectedEntity.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zvr {

class Graph;
class GlGraphRenderer;
class GraphPicker;
class GraphDrawer;

/// One element found by GlGraphComposite::pick, with what orders it among the others.
struct GraphPickHit {
  SelectedEntity entity;
  /// Pixels from the pick rectangle's centre to the drawn element (0 when inside it).
  float distance = 0.f;
  /// Pixels from the pick rectangle's centre to the node's centre (for edges, `distance`).
  float centerDistance = 0.f;
};

/// What the last GlGraphComposite::draw did and how long its parts took.
struct GraphDrawStatistics {
  /// CPU time reading the properties, building the vertex arrays and laying out labels.
  double buildSeconds = 0.0;
  /// Time spent issuing the GL calls (the driver may still be working when draw returns:
  /// call glFinish() and time it to include the rendering itself).
  double glSeconds = 0.0;
  unsigned int nodesDrawn = 0;
  unsigned int edgesDrawn = 0;
  unsigned int labelsDrawn = 0;
  /// Window boxes of the labels drawn, four numbers each (x0, y0, x1, y1, pixels from the
  /// view's bottom-left corner): no two overlap.
  std::vector<float> labelRectangles;
};

/// An entity that draws a graph: exactly the nodes and edges the graph lists (getNodes,
/// getEdges), so a composite over a decorator view or a sub-graph draws only those, with the
/// properties of its input data and its rendering parameters. Edges first, then nodes, then
/// labels. A node whose texture role names an image file shows that image on its shape (upright
/// in the node's frame), tinted by its colour; an unreadable file is reported once and ignored.
///
/// The graph is not owned and should outlive the composite; a composite whose graph is
/// destroyed first forgets it and then draws and picks nothing. `renderer` is accepted for callers
/// that pass one and may be null; the composite draws with its own code in both cases.
///
/// Picking goes through two spatial indexes, one over the nodes' scene boxes and one over the
/// edges', each built at the first pick that needs it (a pick of nodes only never builds the
/// edge index) and kept current by observing the graph and the layout and size properties: a
/// moved node or changed size updates its cells (and its edges') in time proportional to its
/// degree, a setAll or a change of the layout or size property rebuilds at the next pick. A
/// composite of fewer elements than the direct-scan limit (4,096 nodes and edges together by
/// default) builds no index: its picks test every element. One of up to 16 times the limit
/// tests every element at its first 16 picks (a scan costs a few percent of a build), then
/// builds the indexes it needs; a larger one builds them at its first pick. Until a composite
/// is picked, it has no picking state at all.
/// Drawing uses the indexes for zoomed-in views of large graphs (at least 20,000 elements,
/// a view of at most a quarter of the graph): only the elements found in view are looked at.
///
/// Cost: construction makes the input data (see GlGraphInputData) and observes the graph; the
/// picking and drawing state is made by the first pick and the first draw, so that a composite
/// made, bound to properties and destroyed without either (an overlay replaced before it was
/// drawn) costs no more than that.
class GlGraphComposite : public GlSimpleEntity {
public:
  explicit GlGraphComposite(Graph* graph, GlGraphRenderer* renderer = nullptr);
  ~GlGraphComposite() override;

  /// The input data (owned by the composite).
  GlGraphInputData* getInputData() const { return &inputData; }
  Graph* getGraph() const { return graph; }
  GlGraphRenderer* getRenderer() const { return renderer; }

  /// A copy of the rendering parameters.
  GlGraphRenderingParameters getRenderingParameters() const { return parameters; }
  /// The rendering parameters themselves, to read without a copy.
  const GlGraphRenderingParameters& getRenderingParametersRef() const { return parameters; }
  void setRenderingParameters(const GlGraphRenderingParameters& p) {
    parameters = p;
    parametersChanged();
  }

  /// Draws the graph with the current matrices; `camera` (may be null: the GL state is then
  /// read) gives the pixel size. Cost: linear in the numbers of nodes, edges and bends, plus
  /// the labels drawn.
  void draw(float lod, Camera* camera) override;

  /// While set, draw() leaves the labels out: a cheaper picture for the frames of a camera
  /// flight, whose last frame is drawn in full. Off by default; not part of the drawing version.
  void setCoarseDrawing(bool coarse) { coarseDrawing = coarse; }
  bool isCoarseDrawing() const { return coarseDrawing; }

  /// Spreads a frame over several draw() calls of at most about `vertices` vertices each, into
  /// a picture kept between them (0, the default: a whole frame per call); the frame so drawn is
  /// the same as one drawn at once. See drawingFinished() and drawingBegan().
  void setDrawingSlice(std::size_t vertices);
  /// The next draw() begins the frame.
  void restartDrawing();
  /// Prepares what draw() draws for `camera`'s view for about `seconds` at most, going on where
  /// the last call stopped; true once it is prepared (a draw() then only issues the GL calls).
  /// A draw() before that prepares it all at once.
  bool prepareDrawing(Camera* camera, double seconds);
  /// Whether the last draw() ended its frame (always, without slices).
  bool drawingFinished() const;
  /// Whether the last draw() began its frame: it drew on the picture as a whole frame does.
  bool drawingBegan() const;

  /// Changes with the graph's structure, the values of the properties in use, the binding of
  /// the roles and the rendering parameters (observed from the first call on; the first call
  /// creates the defaults of the unset roles). Constant time.
  bool getDrawingVersion(std::uint64_t& version) override;

  /// Statistics of the last draw.
  const GraphDrawStatistics& getLastDrawStatistics() const { return statistics; }

  /// Scene box of the nodes (with their sizes) and the edge bends. Linear in the graph's size.
  BoundingBox getBoundingBox() override;
  /// Never picks the composite as a whole: its elements are picked with pick().
  bool pick(const BoundingBox& pickBox, float& distance) override { return false; }

  /// Appends to `hits` the nodes (when `nodes`) and edges (when `edges`) drawn in the window
  /// rectangle (x, y, width, height) (pixels, y down) seen through `camera`, in the order they are
  /// drawn as far as ties go (the graph's order; by id through the index), so that of two alike
  /// the later is the one on top. Node
  /// shapes are tested exactly as drawn (shape, size, rotation); edges within a tolerance of
  /// 2 pixels (plus half the edge width) of their polyline. Cost: the index lookup (about the
  /// number of elements near the rectangle), after a build linear in the graph's size.
  void pick(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
            std::vector<GraphPickHit>& hits);
  /// The same answers as pick(), found by testing every node and edge: linear in the graph's
  /// size. For checking and measuring the index.
  void pickBruteForce(const Camera& camera, int x, int y, int width, int height, bool nodes, bool edges,
                      std::vector<GraphPickHit>& hits);
  /// Builds both spatial indexes now (they are otherwise built at the first pick that needs
  /// them). Linear.
  void buildPickingIndex();
  /// Starts building the node index on a worker thread, so that the first hover after loading
  /// a large graph finds it ready; the first pick that needs it waits for it. Until then the
  /// graph's structure and the input data's roles must not change (property writes wait for
  /// the build by themselves). Binds every unset role to its default first. Nothing when the
  /// index is current or being built.
  void buildNodePickingIndexInBackground();
  /// Below this many nodes and edges together (as listed by the graph), picks test every
  /// element instead of building an index; up to 16 times as many, the first 16 picks do; 0
  /// always indexes. 4,096 by default.
  void setPickingDirectScanLimit(unsigned int elements);
  /// Per-element entries the spatial index has allocated (for tests and diagnostics):
  /// proportional to the number of nodes and edges indexed, whatever their ids.
  std::size_t getPickingIndexCapacity() const;
  /// How many times the node index and the edge index were built from scratch, together and
  /// each (for tests and diagnostics).
  unsigned int getPickingIndexBuildCount() const;
  unsigned int getNodeIndexBuildCount() const;
  unsigned int getEdgeIndexBuildCount() const;

private:
  class DrawingObserver;
  /// Hears of the graph's destruction, so that the composite forgets it.
  class GraphWatch : public Observer {
  public:
    explicit GraphWatch(GlGraphComposite* c) : composite(c) {}
    void treatEvent(const Event& event) override;
    GlGraphComposite* composite;
  };
  void parametersChanged();
  /// The picker and the drawer, made on first need.
  GraphPicker& ensurePicker();
  GraphDrawer& ensureDrawer();

  friend class GraphDrawer; // culls zoomed-in views through the picker's index
  Graph* graph;
  GlGraphRenderer* renderer;
  // Declared before the picker and the drawer, which observe its properties.
  mutable GlGraphInputData inputData;
  GraphWatch graphWatch{this};
  GlGraphRenderingParameters parameters;
  std::unique_ptr<GraphPicker> picker;
  std::unique_ptr<GraphDrawer> drawer;
  GraphDrawStatistics statistics;
  std::unique_ptr<DrawingObserver> drawingObserver; // created by the first getDrawingVersion
  bool coarseDrawing = false;
};

} // namespace zvr
