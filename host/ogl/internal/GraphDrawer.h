#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/core/Observable.h"
#include "host/ogl/GlGraphRenderingParameters.h"
#include "host/ogl/internal/ClusterLayer.h"
#include "host/ogl/internal/EdgeRoutes.h"
#include "host/ogl/internal/ElementGeometry.h"

#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zvr {

class Camera;
class GlGraphComposite;
class IntegerProperty;
class DoubleProperty;
class StringProperty;
struct GraphDrawStatistics;

/// Draws a composite's graph with client-side vertex arrays (OpenGL 1.1): one array per kind
/// of primitive (edge lines by width and dash, shape fills, outlines by width and dash, points
/// for nodes under three pixels, textured shapes by image, label glyph quads). The arrays are
/// prepared once and kept: a frame with the same view (zoom and visible box), rendering
/// parameters and properties only issues the draws; any change of the graph or of a property
/// drawn (observed) prepares them again. Level of detail: circles get more sides as they grow
/// on screen, outlines are drawn on nodes of at least five pixels, labels only when legible and
/// where no more important label (larger node, then higher degree) took their place. A graph
/// view that changes the elements it shows without an event (other than in their number) must
/// be drawn by a new composite.
///
/// Besides the input data's roles, the drawn graph's properties propertyNames::STYLE
/// (ElementStyle flags) and propertyNames::PEN_WIDTH (edge widths in pixels, times the
/// parameters' edge width) are read when the graph has them, and propertyNames::LABEL_JUSTIFICATION
/// (a letter per label line: 'l' left, 'r' right, 'n' centred, as DOT's \\l \\r \\n end them).
///
/// Under the edges, a root graph's clusters are drawn as boxes, with their labels and the graph's
/// own label (see ClusterLayer); the graph's "bgcolor" is the backdrop its labels must read on.
///
/// Its parts live by concern: GraphDrawer.cpp prepares and issues the frame (observation, the
/// cache of prepared geometry, the draw calls); GraphDrawerNodes.cpp the node glyphs;
/// GraphDrawerEdges.cpp the edge lines and their heads; GraphDrawerLabels.cpp the placement and
/// glyphs of the labels (the LabelJob queues that buildNodes and buildEdges fill); and
/// GraphDrawerBuffers.cpp the vertex arrays' shapes and their GL draws. DrawingSupport.h holds
/// what they share.
class GraphDrawer : public Observer {
public:
  explicit GraphDrawer(GlGraphComposite* composite);
  ~GraphDrawer() override;

  void draw(Camera* camera, GraphDrawStatistics& statistics);
  /// Prepares the geometry for `camera`'s view for about `seconds` at most, going on where the
  /// last call stopped; true once it is prepared (the next draw only issues it). A change of what
  /// is drawn starts the preparation anew; a draw() before its end prepares it all at once.
  bool prepare(Camera* camera, double seconds);
  /// Draws of at most about `vertices` vertices each (0, the default: a whole frame each), for a
  /// frame spread over several draws into a picture kept between them: each draw goes on where
  /// the last one stopped, and a frame so drawn is the same as one drawn at once. A change of
  /// what is drawn starts the frame anew.
  void setSliceBudget(std::size_t vertices) { sliceBudget = vertices; }
  /// The next draw begins the frame.
  void restartSlices() { sliceStep = sliceOffset = 0; }
  /// Whether the last draw ended the frame.
  bool lastSliceFinished() const { return sliceFinished; }
  /// Whether the last draw began the frame (its picture must have been cleared before).
  bool lastSliceBegan() const { return sliceRestarted; }
  void treatEvent(const Event& event) override;

  /// The graph's STYLE, PEN_WIDTH and LABEL_JUSTIFICATION, when it has them of their types (else
  /// null): what the drawing reads besides the input data's roles, so what watching the drawing
  /// must watch too.
  static void styleInputs(Graph* graph, IntegerProperty*& styles, DoubleProperty*& penWidths,
                          StringProperty*& justifications);

  /// One untextured array of the prepared geometry, as the last draw issued it.
  struct PreparedBatch {
    unsigned int mode; // GL_LINES, GL_TRIANGLES or GL_POINTS
    float width;       // line width or point size, pixels
    int dash;          // line stipple pattern, 0 for none
    const std::vector<float>* xy;
    const std::vector<unsigned char>* rgba;
  };
  /// The untextured arrays `composite` drew last, in drawing order (for benchmarks that draw
  /// the same vertices by other means). Valid until its next draw.
  static std::vector<PreparedBatch> preparedBatches(const GlGraphComposite& composite);

private:
  struct Vertices {
    std::vector<float> xy;
    std::vector<unsigned char> rgba;
    void clear() {
      xy.clear();
      rgba.clear();
    }
    void add(float x, float y, const Color& c) {
      xy.push_back(x);
      xy.push_back(y);
      rgba.insert(rgba.end(), {c[0], c[1], c[2], c[3]});
    }
    std::size_t count() const { return xy.size() / 2; }
  };
  struct TexturedVertices {
    std::vector<float> xy;
    std::vector<float> uv;
    std::vector<unsigned char> rgba;
    void clear() {
      xy.clear();
      uv.clear();
      rgba.clear();
    }
  };
  struct LabelJob {
    QString text;
    QString family;
    Coord center;
    float extentX, extentY; // half extents of what the label sits next to
    int position;
    float pixelHeight;
    Color color;
    float importance = 0.f;   // the node's size on screen
    unsigned int degree = 0;  // ties between equal sizes
    bool ofNode = true;
    bool plate = false; // drawn on a plate of the parameters' plate colour
    // The shape a centred label must fit in (labels that scale with the drawing), its half
    // extents in scene units; NONE: no fitting.
    enum Fit { NONE, BOX, ELLIPSE, DIAMOND } fit = NONE;
    float fitX = 0.f, fitY = 0.f;
    // Whether the ink reads where the label may leave its fill; else such a label is outlined
    // in `halo`.
    bool inkReadsOffFill = true;
    Color halo;
    QString justification; // 'l' or 'r' per line (DOT's \l, \r), any other letter or none: centred
  };
  /// The colours as drawn: the parameters' legibility rule applied, each distinct colour worked
  /// out once per preparation.
  struct LegiblePalette {
    bool on = false;
    Color backdrop;
    double ratio = 3.0;
    std::unordered_map<std::uint32_t, Color> memo;
    void reset(const GlGraphRenderingParameters& params);
    Color operator()(const Color& c);
  };
  using LineKey = std::pair<float, int>; // width in pixels, dash pattern (0: solid)

  /// The cluster layer's boxes, and its labels queued with the node labels (placed first).
  void buildClusters(double zoom, const BoundingBox& visible);
  /// The edges (nodes) from the `from`-th to before the `to`-th of those drawn (all of them for
  /// a graph that keeps no element array, see Graph::edgeArray), in the drawing's order.
  void buildEdges(double zoom, const BoundingBox& visible, bool useIndex, std::size_t from = 0,
                  std::size_t to = std::size_t(-1));
  void buildNodes(double zoom, const BoundingBox& visible, bool useIndex, std::size_t from = 0,
                  std::size_t to = std::size_t(-1));
  /// The first steps of a preparation (all but the edges, nodes and labels); true when the
  /// picking index culls.
  bool beginBuild(double zoom, const BoundingBox& visible);
  /// The last steps of a preparation (the labels, the statistics).
  void endBuild(double zoom, const BoundingBox& visible);
  /// How many edges (nodes) buildEdges (buildNodes) goes through; -1 for an unknown number.
  std::size_t edgesToBuild(bool useIndex) const;
  std::size_t nodesToBuild(bool useIndex) const;
  void buildLabels(double zoom, const BoundingBox& visible);
  void clearGeometry();
  /// A font name as the text atlas takes it.
  const QString& familyOf(const std::string& name);
  /// Observes the graph and the properties the frame reads; true when they are those observed
  /// for the prepared geometry and none changed since.
  bool geometryCurrent(Camera* camera, double zoom, const BoundingBox& visible);
  void observeAll();
  void forgetAll();
  void addShape(Vertices& fill, const std::vector<UnitPoint>& poly, const NodeGeometry& g, const Color& c);
  void addTexturedShape(TexturedVertices& fill, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                        const Color& c);
  void addOutline(float widthPixels, int dash, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                  const Color& c);
  void drawArrays(unsigned int mode, const Vertices& v);
  /// The GL draws of the prepared geometry, from where the last slice stopped.
  void issueSteps(const GlGraphRenderingParameters& params);
  void drawTexturedFills();
  /// unitShape() without its lock, for the shapes and circle side counts drawn most.
  const std::vector<UnitPoint>& shapeOf(int shape, int circleSegments);

  GlGraphComposite* composite;
  Vertices edgeLines, selectedEdgeLines, extremityFills, nodeFills, smallPoints, largePoints;
  std::map<LineKey, Vertices> styledEdgeLines; // edges of their own width or dash
  std::map<LineKey, Vertices> outlines;        // node and head outlines
  TexturedVertices nodeLabelQuads, edgeLabelQuads;
  Vertices labelPlates; // triangles behind the labels that have a plate
  LegiblePalette legible;
  EdgeRoutes routes; // splines sampled, parallel edges and loops apart, ranked as the frame asks
  ClusterLayer clusters; // under the edges: cluster boxes
  std::vector<ClusterLayer::Box> clusterBoxes;
  std::vector<ClusterLayer::Label> clusterLabels;
  std::string lastFamilyName;
  QString lastFamily;
  std::map<std::string, TexturedVertices> texturedFills; // node shapes by texture file
  std::vector<LabelJob> nodeLabels, edgeLabels;
  std::vector<Coord> polyline, splineScratch;
  std::vector<unsigned int> visibleNodes, visibleEdges; // from the picking index
  BoundingBox scannedExtent; // node centres seen by the last full scan
  bool warnedNoText = false;
  unsigned int nodeCount = 0, edgeCount = 0;
  std::vector<float> labelRectangles; // pixel boxes of the labels drawn (x0, y0, x1, y1 each)
  std::vector<std::vector<std::size_t>> labelCells; // scratch: placed labels by cell of the view
  IntegerProperty* styles = nullptr;   // the graph's STYLE, when it has one
  StringProperty* justifications = nullptr; // the graph's LABEL_JUSTIFICATION, when it has one
  DoubleProperty* penWidths = nullptr; // the graph's PEN_WIDTH, when it has one

  // The prepared geometry and what it was prepared for.
  bool prepared = false;
  bool changed = true; // an observed object changed since the geometry was prepared
  double preparedZoom = 0.0;
  BoundingBox preparedVisible;
  GlGraphRenderingParameters preparedParameters;
  unsigned int preparedRoleVersion = 0;
  unsigned int preparedNodes = 0, preparedEdges = 0;
  const void* preparedAtlas = nullptr;
  unsigned int preparedAtlasGeneration = 0;
  std::vector<Observable*> observed; // sorted, each once
  std::vector<Observable*> wanted;   // scratch: what this frame reads
  unsigned int statNodes = 0, statEdges = 0, statLabels = 0;
  std::size_t sliceBudget = 0;                  // vertices a draw issues, 0: all
  std::size_t sliceStep = 0, sliceOffset = 0;   // where the next draw goes on
  bool sliceFinished = true, sliceRestarted = true;
  // A preparation spread over prepare() calls: its phase and where it goes on.
  enum class Build { NONE, EDGES, NODES } building = Build::NONE;
  std::size_t buildPosition = 0;
  bool buildUsesIndex = false;
  bool listed = false; // the elements go through listedNodes and listedEdges (see prepare())
  std::vector<node> listedNodes;
  std::vector<edge> listedEdges;

  static constexpr int cachedShapes = 15, cachedSegments = 65;
  const std::vector<UnitPoint>* shapeCache[cachedShapes][cachedSegments] = {};
};

} // namespace zvr
