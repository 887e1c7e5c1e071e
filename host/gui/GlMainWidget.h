#pragma once

#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/core/Node.h"
#include "host/gui/InteractorComposite.h"

#include <QGLWidget>
#include <QImage>
#include <QPointF>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QGLFramebufferObject;

namespace zvr {

class GlGraphComposite;

class Camera;
class GLInteractorComposite;
class GlGraphComposite;
class GlLayer;
class GlScene;
class Graph;
class View;
struct SelectedEntity;

/// The OpenGL widget of a graph view. It owns a GlScene whose layer "Main" holds the graph's
/// GlGraphComposite registered under the name "graph", paints that scene, then lets the
/// installed drawing interactor (a GLInteractorComposite, see its install()) draw on top.
///
/// The scene's picture (colour, depth and stencil) is kept in an off-screen buffer: a frame
/// whose scene has not changed since the last one (same GlScene::getDrawingState: cameras,
/// layers, entities, graph, properties and rendering parameters) copies it instead of drawing
/// the scene again, so that what only changes the overlay (a hover, a fade) costs the overlay's
/// drawing and one copy. A scene holding an entity that cannot tell its drawing version is
/// drawn for every frame. The overlay then draws from the same GL state as after a full draw
/// of the scene (the state it leaves is undone after it).
///
/// The GL format asks for double buffering, depth, stencil (interactor overlays mask with it)
/// and alpha. Mouse tracking is off, as for any widget; an interactor that needs moves without
/// a pressed button turns it on (setMouseTracking(true)).
///
/// Before a pick, callers may make the widget's GL context current with makeCurrent();
/// pickNodesEdges() does it too, although the picking index itself needs no context.
class GlMainWidget : public QGLWidget {
  Q_OBJECT
public:
  /// `view` is the view the widget belongs to (may be null); not owned.
  explicit GlMainWidget(QWidget* parent = nullptr, View* view = nullptr);
  ~GlMainWidget() override;

  /// The GL format every GlMainWidget asks for (double buffer, depth, stencil, alpha).
  static QGLFormat glFormat();

  /// Makes the widget's GL context current on its window, as QGLWidget::makeCurrent() does
  /// (which it hides, not overrides: call it through a GlMainWidget). Nothing when that context
  /// is already current there: switching costs the window system a round trip, and a hover
  /// makes the context current for each pick.
  void makeCurrent();

  /// The scene painted by the widget; owned by it, never null.
  GlScene* getScene() const { return scene; }
  /// The view given at construction, or null.
  View* getView() const { return view; }

  /// Shows `graph` (not owned; null shows nothing): a new GlGraphComposite for it replaces the
  /// one registered as "graph" in the layer "Main", and the old one is deleted. The camera is
  /// not moved; call centerScene() to frame the new graph. A graph whose root has a "bgcolor"
  /// (see graphBackgroundColor()) paints the scene's background in it while it is shown; the
  /// background set before comes back with a graph without one.
  void setGraph(Graph* graph);
  /// Starts building the shown graph's node picking index on a worker thread, so that the
  /// first hover after loading a large graph finds it ready (see
  /// GlGraphComposite::buildNodePickingIndexInBackground for what must wait meanwhile). For
  /// callers that only read the graph after showing it, as the viewer does.
  void preparePicking();
  /// The graph shown, or null.
  Graph* getGraph() const;
  /// The composite registered as "graph" in the layer "Main", or null.
  GlGraphComposite* getGraphComposite() const;

  /// Repaints now: the scene (drawn again only when it changed, see above), then the drawing
  /// interactor's overlay (draw()). Synchronous: the
  /// frame is on screen when it returns (QGLWidget::updateGL()), which animations rely on to
  /// show every step. Does nothing while the widget is hidden.
  void redraw();

  /// How many times the widget drew its scene (not counting the frames that reused the kept
  /// picture). For tests and diagnostics.
  unsigned long getSceneDrawCount() const { return sceneDraws; }
  /// Whether the scene's picture is kept between frames (true by default; false draws the
  /// scene for every frame, through the same buffer: the reference for tests and measurements).
  void setSceneCaching(bool on);
  bool isSceneCaching() const { return sceneCaching; }
  /// While set, the scene's graph composite draws a cheaper picture (see
  /// GlGraphComposite::setCoarseDrawing): for the frames of a camera flight. Off by default.
  void setCoarseDrawing(bool coarse) { coarseDrawing = coarse; }
  bool isCoarseDrawing() const { return coarseDrawing; }
  /// Moves the camera of the layer "Main" so that the whole graph is in view, with a small
  /// margin, then repaints (a graph drawn in slices, see isDrawingInSlices(), from the event
  /// loop). Until the camera is moved by someone else, each resize of the
  /// widget frames the graph again, so that it fits the widget's final size.
  void centerScene();
  /// Paints one frame (scene and overlay) into the back buffer and returns it as an opaque
  /// image of the widget's size. The screen is not updated. Cost: one frame and a read-back.
  QImage renderToImage();
  /// Whether a frame spread over several paints is under way. The paints that the toolkit asks
  /// for (not redraw() nor renderToImage(), which draw whole frames) draw a graph of more than
  /// SLICED_ELEMENTS nodes and edges in slices of about SLICE_MS each, one per turn of the event
  /// loop, into the kept picture, which the screen shows as it grows; the finished picture is
  /// that of a frame drawn at once. So the window keeps answering while a large graph is drawn.
  bool isDrawingInSlices() const { return slicing; }
  /// Graphs of more than `elements` nodes and edges are drawn in slices (SLICED_ELEMENTS by
  /// default), of `vertices` each (0, the default: fitted to SLICE_MS as they go), their
  /// geometry prepared for `prepareMs` a turn (SLICE_MS by default).
  void setSlicing(unsigned int elements, std::size_t vertices = 0, double prepareMs = SLICE_MS) {
    slicedElements = elements;
    fixedSliceVertices = vertices;
    prepareSliceMs = prepareMs;
  }
  static constexpr unsigned int SLICED_ELEMENTS = 200000;
  static constexpr double SLICE_MS = 30.0;

  /// Picks a node or an edge of the composite registered as "graph" in the layer "Main" in the
  /// 3 by 3 pixel square centred on (x, y) (widget coordinates, origin top-left). Returns true
  /// and fills `selectedEntity` with the first hit; returns false and leaves `selectedEntity`
  /// untouched when there is none. `layer` is accepted for compatibility and not used: the
  /// pick always looks at "Main". Answered by the scene's picking index; nothing is drawn.
  /// The scene remembers its last pick (see GlScene): the same question about the same drawing
  /// (an interactor's pick of the pointer move just handled) is answered without looking again.
  bool pickNodesEdges(int x, int y, SelectedEntity& selectedEntity, GlLayer* layer = nullptr);
  /// The node pickNodesEdges(x, y) answers, when it answers a node: for what only names nodes
  /// (a hover's status line). Looks at the edges only when the nearest node is not under (x, y)
  /// itself; with nodes only near, the remembered node pick of an interactor answers it all.
  bool pickNode(int x, int y, node& picked);

  /// Where the main composite draws `n`, in widget coordinates (origin top-left): its layout
  /// position projected through the camera of the layer "Main". False when the graph or the
  /// layout lacks the node.
  bool nodeLayoutScreenPosition(node n, QPointF& position) const;
  /// Where the user sees `n`: the answer of the most recently set node locator whose owner is a
  /// component of the drawing interactor (an overlay that moved the node), or else
  /// nodeLayoutScreenPosition(). Used to aim synthetic events at nodes.
  bool nodeScreenPosition(node n, QPointF& position) const;
  /// Projects a scene point through the camera of the layer "Main" to widget coordinates.
  QPointF sceneToScreen(const Coord& point) const;

  /// Answers where an overlay shows node `n` of the graph shown by this widget (widget
  /// coordinates); false when the overlay does not show it.
  using NodeLocator = std::function<bool(node n, QPointF& position)>;
  /// Registers `locator` for `owner` (an interactor component that draws nodes elsewhere than
  /// their layout puts them), replacing the owner's previous one. It is consulted only while
  /// `owner` belongs to the widget's drawing interactor, and forgotten when `owner` is
  /// destroyed. The locator must not touch the widget's scene.
  void setNodeLocator(QObject* owner, NodeLocator locator);
  /// Forgets the locator of `owner`, if any.
  void removeNodeLocator(QObject* owner);

  /// The interactor whose draw() runs after each paint, or null. Set by
  /// GLInteractorComposite::install()/uninstall().
  GLInteractorComposite* drawingInteractor() const { return drawer.data(); }
  void setDrawingInteractor(GLInteractorComposite* interactor);

signals:
  /// Emitted after each frame, scene and overlay painted.
  void frameDrawn();

protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  void paintGL() override;
  void paintEvent(QPaintEvent* event) override;

private:
  void forgetLocatorOwner(QObject* owner);
  // pickNodesEdges; with `edgeOnlyAgainstNode`, no edge is looked for when no node is near.
  bool pickElement(int x, int y, bool edgeOnlyAgainstNode, SelectedEntity& selectedEntity);
  void frameGraph();
  void paintScene(int width, int height);
  void drawSceneNow();
  /// The scene's composite when it may be drawn in slices now: a large graph, drawn last.
  GlGraphComposite* sliceableComposite() const;
  /// Draws the next slice of a sliced frame into the bound buffer; false when the frame must
  /// begin again.
  bool drawNextSlice(GlGraphComposite* composite);
  bool copySceneBuffer(int width, int height);

  struct LocatorEntry {
    QObject* owner;
    NodeLocator locator;
  };

  GlScene* scene;
  View* view;
  QPointer<GLInteractorComposite> drawer;
  std::vector<LocatorEntry> locators; // registration order; the last one wins
  // The camera of "Main" as the last framing left it, to tell whether it moved since.
  bool framed = false;
  Coord framedCenter;
  double framedZoom = 0;
  // The scene's kept picture, and the state it shows (valid only while sceneKept).
  std::unique_ptr<QGLFramebufferObject> sceneBuffer;
  std::vector<std::uint64_t> keptState, frameState;
  bool sceneKept = false;
  bool backgroundFromGraph = false; // the scene's background is the shown graph's bgcolor
  Color backgroundBeforeGraph;      // the background to restore then
  bool sceneCaching = true;
  bool bufferUnavailable = false; // the GL lacks what keeping the picture needs
  bool coarseDrawing = false;
  unsigned long sceneDraws = 0;
  // A frame drawn in slices: whether one is under way in sceneBuffer, the state it shows, the
  // vertices a slice draws (fitted to SLICE_MS as they go), and whether this paint may slice.
  bool slicing = false;
  std::vector<std::uint64_t> slicedState;
  std::size_t sliceVertices = 200000;
  bool slicesAllowed = false;
  bool slicesDrawing = false; // the sliced frame is prepared and being drawn (else prepared)
  bool bufferShown = false;   // sceneBuffer holds a picture (else it is cleared before shown)
  unsigned int slicedElements = SLICED_ELEMENTS;
  std::size_t fixedSliceVertices = 0;
  double prepareSliceMs = SLICE_MS;
};

} // namespace zvr
