/*
 * Draws the neighbourhood of a node as an overlay on the graph view and lets the user bring the
 * neighbours close, send them back or travel to one of them. Hovering builds the overlay, a click
 * locks it, and what a later click does depends on centralNodeLocked, circleLayoutSet and the node
 * last hovered. Outside animations an event first passes through followShownGraph(), which drops
 * state tied to a graph the view no longer shows, and then reaches its handler. The overlay draws
 * from its own layout and colours, while separate copies keep the original and the brought
 * positions, so animations and highlights leave the user's graph untouched. Animations let other
 * events run, so the shown graph is checked again after each one.
 */
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighter.h"

#include "host/core/ColorProperty.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyInterface.h"
#include "host/core/SizeProperty.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/QtGlSceneZoomAndPanAnimator.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlCircle.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlGraphRenderingParameters.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/LegibleColor.h"
#include "host/ogl/SelectedEntity.h"
#include "interactors/NeighborhoodHighlighterInteractor/CircleLayout.h"
#include "interactors/NeighborhoodHighlighterInteractor/GraphLayoutMorphing.h"
#include "interactors/NeighborhoodHighlighterInteractor/MouseEventDiscardFilter.h"
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"
#include "interactors/NeighborhoodHighlighterInteractor/NodeNeighborhoodView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimeLine>
#include <QWheelEvent>

#include <GL/gl.h>

#include <climits>
#include <cmath>

namespace zvr {

namespace {

const char* const MAIN_LAYER = "Main";
const char* const GRAPH_ENTITY = "graph";
// The fade's time line lasts 500 ms; a fade still running after this long is ended at once.
const qint64 FADE_SAFETY_LIMIT_MS = 5000;

// Marks an animated action for its whole duration, also when it leaves early.
class AnimationScope {
public:
  // Keeps the earlier value instead of assuming false, so that a nested scope does not clear the
  // mark of the outer one when it ends.
  explicit AnimationScope(bool& flag) : flag(flag), previous(flag) { flag = true; }
  ~AnimationScope() { flag = previous; }

private:
  bool& flag;
  bool previous;
};

} // namespace

// The central node starts invalid, which by itself makes draw() and the neighbourhood tests treat
// everything as not built.
NeighborhoodHighlighter::NeighborhoodHighlighter()
    : GLInteractorComponent(), originalGraph(nullptr), originalGlGraphComposite(nullptr), selectedNode(),
      neighborhoodGraph(nullptr), glNeighborhoodGraph(nullptr), glNeighborhoodCamera(nullptr),
      circleCenter(0.f, 0.f, 0.f), neighborhoodGraphCentralNode(), neighborhoodGraphLayout(nullptr),
      neighborhoodGraphCircleLayout(nullptr), neighborhoodGraphOriginalLayout(nullptr),
      neighborhoodGraphColors(nullptr), neighborhoodGraphBackupColors(nullptr), centralNodeLocked(false),
      circleLayoutSet(false), glWidget(nullptr), selectedNeighborNode(), neighborhoodDist(1), configWidget(nullptr),
      neighborhoodGraphCircleLayoutBB(), neighborhoodGraphOriginalLayoutBB(), circleAlphaValue(200),
      startAlpha(200), endAlpha(200), nbAnimSteps(0), animationRunning(false) {}

// Only the panel is shared. The graphs, layouts and colours are owned by one object and deleted in
// its destructor, so a copy starts with none and builds its own; setConfigWidget() also gives it
// its own connection to the button.
NeighborhoodHighlighter::NeighborhoodHighlighter(const NeighborhoodHighlighter& neighborhoodHighlighter)
    : NeighborhoodHighlighter() {
  setConfigWidget(neighborhoodHighlighter.configWidget);
}

NeighborhoodHighlighter::~NeighborhoodHighlighter() { cleanupNeighborhoodGraph(); }

InteractorComponent* NeighborhoodHighlighter::clone() { return new NeighborhoodHighlighter(*this); }

// At most one connection is kept: without the disconnect, changing panels would leave the old
// button rebuilding the neighbourhood too. A null panel is accepted, and the other methods then
// use their built-in defaults.
void NeighborhoodHighlighter::setConfigWidget(NeighborhoodHighlighterConfigWidget* configWidget) {
  // Disconnecting by the handle is safe even when the previous panel is gone.
  QObject::disconnect(applyButtonConnection);
  applyButtonConnection = QMetaObject::Connection();
  this->configWidget = configWidget;
  if (configWidget && configWidget->applyButton)
    applyButtonConnection = connect(configWidget->applyButton, SIGNAL(clicked()), this, SLOT(updateNeighborhoodGraph()));
}

void NeighborhoodHighlighter::viewChanged(View* view) {
  GlMainView* glView = qobject_cast<GlMainView*>(view);
  glWidget = glView ? glView->getGlMainWidget() : nullptr;
  // Clearing only originalGraph makes shownGraphReplaced() true, so nothing is drawn until the
  // next event runs followShownGraph(). The old composite pointer is kept on purpose: that method
  // compares it with the new view's.
  originalGraph = nullptr;
  if (!glWidget) return;
  // Lets synthetic input (and anything else that aims at nodes) find a node where the overlay
  // draws it, brought or not.
  GlMainWidget* widget = glWidget;
  // The callback may outlive the view it was made for, so it compares the widget it captured with
  // the current one before answering. It reads the drawn layout, so the position is right in the
  // middle of a morph as well.
  glWidget->setNodeLocator(this, [this, widget](node n, QPointF& position) {
    if (glWidget != widget || !overlayDrawable() || shownGraphReplaced() || !neighborhoodGraph->isElement(n))
      return false;
    position = widget->sceneToScreen(neighborhoodGraphLayout->getNodeValue(n));
    return true;
  });
}

// ---- slots -----------------------------------------------------------------------------------

void NeighborhoodHighlighter::updateNeighborhoodGraph() {
  // The panel's button is not covered by the mouse filter on the GL widget, so a click on it
  // during an animation has to be refused here: a rebuild would delete the layouts being morphed.
  if (animationRunning || !neighborhoodGraphCentralNode.isValid() || !glWidget) return;
  if (!followShownGraph()) return;
  if (!neighborhoodGraphCentralNode.isValid()) return; // the shown graph was replaced
  buildNeighborhoodGraph(neighborhoodGraphCentralNode, originalGraph);
  if (circleLayoutSet && neighborhoodBuilt()) {
    // Still brought: show the new neighbourhood brought too, so that going back starts from
    // where the neighbours are drawn.
    computeNeighborhoodGraphCircleLayout();
    // Has to follow the circle layout, from which it takes the radius of the brought box; goBack()
    // later zooms to the other box computed here.
    computeNeighborhoodGraphBoundingBoxes();
    *neighborhoodGraphLayout = *neighborhoodGraphCircleLayout;
  }
  glWidget->redraw();
}

// Computes the opacity from the step number alone, not from the previous value, so frames skipped
// by the time line do no harm. From 200 to 0 in 40 steps, step 10 gives 200 + 0.25 * -200 = 150.
void NeighborhoodHighlighter::morphCircleAlphaAnimStep(int animStep) {
  if (nbAnimSteps <= 0) {
    circleAlphaValue = endAlpha;
  } else {
    double value = double(startAlpha) +
                   (double(animStep) / double(nbAnimSteps)) * double(int(endAlpha) - int(startAlpha));
    value = std::trunc(value);
    // Written as a negated test so that a NaN becomes 0 too; converting a value outside 0..255 to
    // unsigned char would be undefined or wrong.
    if (!(value >= 0.0)) value = 0.0;
    if (value > 255.0) value = 255.0;
    circleAlphaValue = static_cast<unsigned char>(value);
  }
  if (glWidget) glWidget->redraw();
}

// ---- the neighbourhood graph -------------------------------------------------------------------

namespace {
// Deletes an owned object through its virtual destructor and forgets it at once.
template <class T> void release(T*& owned) {
  // The argument is a reference to the member itself, so the member becomes null and a second
  // cleanup deletes nothing.
  delete owned;
  owned = nullptr;
}
} // namespace

void NeighborhoodHighlighter::cleanupNeighborhoodGraph() {
  // The composite goes first because it holds pointers to the graph, layout and colours deleted
  // below. The central node's id is left alone here: the callers that go on using the object reset
  // it themselves.
  release(glNeighborhoodGraph);
  release(neighborhoodGraph);
  release(neighborhoodGraphLayout);
  release(neighborhoodGraphCircleLayout);
  release(neighborhoodGraphOriginalLayout);
  release(neighborhoodGraphColors);
  release(neighborhoodGraphBackupColors);
  release(glNeighborhoodCamera);
}

// Replaces the current neighbourhood by that of n. The node is taken by value, which matters:
// callers pass neighborhoodGraphCentralNode itself, and the first line resets that member. When
// the inputs are refused, the old neighbourhood is already gone and the centre stays invalid, so
// nothing is drawn.
void NeighborhoodHighlighter::buildNeighborhoodGraph(node n, Graph* g) {
  neighborhoodGraphCentralNode = node();
  cleanupNeighborhoodGraph();
  // A node that is not in the graph (an id kept from another graph) builds nothing either.
  if (!n.isValid() || !g || !g->isElement(n) || !originalGlGraphComposite) return;
  // Set before the two update calls below, since both return at once while the centre is invalid.
  neighborhoodGraphCentralNode = n;

  // Without a panel: neighbours in both directions, no reachable subgraph, no property name and 0
  // as the number of nodes.
  const NodeNeighborhoodView::NeighborNodesType neighborsType =
      configWidget ? configWidget->getNeighborsType() : NodeNeighborhoodView::IN_OUT_NEIGHBORS;
  const bool computeReachableSubGraph = configWidget ? configWidget->computeReachableSubGraph() : false;
  const std::string propertyName = configWidget ? configWidget->propertyToUse() : std::string();
  const int nbNodes = configWidget ? configWidget->numberOfNodesToBring() : 0;

  neighborhoodGraph = new NodeNeighborhoodView(g, n, neighborsType, neighborhoodDist, computeReachableSubGraph,
                                               propertyName, nbNodes);

  neighborhoodGraphLayout = new LayoutProperty(neighborhoodGraph, "", true);
  neighborhoodGraphCircleLayout = new LayoutProperty(neighborhoodGraph, "", true);
  neighborhoodGraphOriginalLayout = new LayoutProperty(neighborhoodGraph, "", true);
  neighborhoodGraphColors = new ColorProperty(neighborhoodGraph, "");
  neighborhoodGraphColors->setAllNodeValue(Color(0, 0, 0, 255));
  neighborhoodGraphColors->setAllEdgeValue(Color(0, 0, 0, 255));
  neighborhoodGraphBackupColors = new ColorProperty(neighborhoodGraph, "");
  neighborhoodGraphBackupColors->setAllNodeValue(Color(0, 0, 0, 255));
  neighborhoodGraphBackupColors->setAllEdgeValue(Color(0, 0, 0, 255));

  updateNeighborhoodGraphLayoutAndColors();
  updateGlNeighborhoodGraph();

  // Read after the layout has been filled from the view, so this is the node's original position.
  // It stays the middle of the disc and the reference point for edge bends until the next build.
  circleCenter = neighborhoodGraphLayout->getNodeValue(n);
}

// Copies positions and colours from the view into the reference copies, then from those into the
// drawn ones. Any morph progress or hover colour in the drawn ones is lost, so the neighbourhood
// is back in its unbrought state afterwards.
void NeighborhoodHighlighter::updateNeighborhoodGraphLayoutAndColors() {
  if (!neighborhoodBuiltWithoutComposite()) return;
  GlGraphInputData* shown = originalGlGraphComposite->getInputData();
  LayoutProperty* layout = shown->getElementLayout();
  ColorProperty* colors = shown->getElementColor();

  for (node n : iterate(neighborhoodGraph->getNodes())) {
    neighborhoodGraphOriginalLayout->setNodeValue(n, layout->getNodeValue(n));
    neighborhoodGraphBackupColors->setNodeValue(n, colors->getNodeValue(n));
  }
  for (edge e : iterate(neighborhoodGraph->getEdges())) {
    neighborhoodGraphOriginalLayout->setEdgeValue(e, layout->getEdgeValue(e));
    neighborhoodGraphBackupColors->setEdgeValue(e, colors->getEdgeValue(e));
  }
  *neighborhoodGraphLayout = *neighborhoodGraphOriginalLayout;
  *neighborhoodGraphColors = *neighborhoodGraphBackupColors;
}

// Overwrites glNeighborhoodGraph without deleting it, so the caller must have released the
// previous composite. All properties are those of the shown view except colour and layout: these
// two are the overlay's own, and later writes to them show up without a new composite.
void NeighborhoodHighlighter::updateGlNeighborhoodGraph() {
  if (!neighborhoodBuiltWithoutComposite()) return;
  GlGraphInputData* shown = originalGlGraphComposite->getInputData();
  glNeighborhoodGraph = new GlGraphComposite(neighborhoodGraph, nullptr);
  GlGraphInputData* data = glNeighborhoodGraph->getInputData();
  data->setElementBorderColor(shown->getElementBorderColor());
  data->setElementBorderWidth(shown->getElementBorderWidth());
  data->setElementColor(neighborhoodGraphColors);
  data->setElementLabel(shown->getElementLabel());
  data->setElementLabelColor(shown->getElementLabelColor());
  data->setElementLabelPosition(shown->getElementLabelPosition());
  data->setElementLayout(neighborhoodGraphLayout);
  data->setElementRotation(shown->getElementRotation());
  data->setElementSelected(shown->getElementSelected());
  data->setElementShape(shown->getElementShape());
  data->setElementSize(shown->getElementSize());
  data->setElementTexture(shown->getElementTexture());
  data->setElementFont(shown->getElementFont());
  data->setElementFontSize(shown->getElementFontSize());
  data->setElementSrcAnchorShape(shown->getElementSrcAnchorShape());
  data->setElementSrcAnchorSize(shown->getElementSrcAnchorSize());
  data->setElementTgtAnchorShape(shown->getElementTgtAnchorShape());
  data->setElementTgtAnchorSize(shown->getElementTgtAnchorSize());
}

// The state needed to fill layouts or compute positions. It leaves out the composite because
// updateGlNeighborhoodGraph() relies on it before the composite exists.
bool NeighborhoodHighlighter::neighborhoodBuiltWithoutComposite() const {
  return neighborhoodGraphCentralNode.isValid() && neighborhoodGraph && neighborhoodGraphLayout &&
         neighborhoodGraphCircleLayout && neighborhoodGraphOriginalLayout && neighborhoodGraphColors &&
         neighborhoodGraphBackupColors && originalGlGraphComposite;
}

bool NeighborhoodHighlighter::neighborhoodBuilt() const {
  return neighborhoodBuiltWithoutComposite() && glNeighborhoodGraph;
}

bool NeighborhoodHighlighter::overlayDrawable() const {
  return neighborhoodGraphCentralNode.isValid() && glNeighborhoodGraph && neighborhoodBuilt();
}

// ---- circle layout and zoom boxes ------------------------------------------------------------

void NeighborhoodHighlighter::computeNeighborhoodGraphCircleLayout() {
  if (!neighborhoodBuiltWithoutComposite()) return;
  // The source is the drawn layout, so it must hold the original positions at this point: callers
  // run this right after a build, or in bring() before the morph starts. Run on brought positions,
  // it would place the neighbours from the wrong starting points.
  computeCircleLayout(neighborhoodGraph, neighborhoodGraphCentralNode, neighborhoodGraphLayout,
                      originalGlGraphComposite->getInputData()->getElementSize(), circleCenter,
                      neighborhoodGraphCircleLayout);
}

// Gives 0 when nothing is built, which is a valid radius for the caller.
float NeighborhoodHighlighter::computeNeighborhoodGraphRadius(LayoutProperty* neighborhoodGraphLayoutProp) {
  if (!neighborhoodBuiltWithoutComposite() || !neighborhoodGraphLayoutProp) return 0.f;
  return computeNeighborhoodRadius(neighborhoodGraph, neighborhoodGraphCentralNode, neighborhoodGraphLayoutProp,
                                   originalGlGraphComposite->getInputData()->getElementSize());
}

void NeighborhoodHighlighter::computeNeighborhoodGraphBoundingBoxes() {
  if (!neighborhoodBuiltWithoutComposite()) return;
  // Reads the circle layout, so computeNeighborhoodGraphCircleLayout() must have run since the
  // last build; the layouts are new and empty after each one.
  computeNeighborhoodBoxes(neighborhoodGraph, neighborhoodGraphCentralNode, neighborhoodGraphOriginalLayout,
                           neighborhoodGraphCircleLayout, originalGlGraphComposite->getInputData()->getElementSize(),
                           neighborhoodGraphOriginalLayoutBB, neighborhoodGraphCircleLayoutBB);
}

// ---- drawing -----------------------------------------------------------------------------------

bool NeighborhoodHighlighter::draw(GlMainWidget* glMainWidget) {
  if (!neighborhoodGraphCentralNode.isValid() || !glNeighborhoodGraph) return true;
  // Inert without a GL view; and a neighbourhood of a graph the view no longer shows waits for
  // the next event to be released.
  if (!glWidget || !glMainWidget || !overlayDrawable() || shownGraphReplaced()) return true;
  GlLayer* mainLayer = glMainWidget->getScene()->getLayer(MAIN_LAYER);
  if (!mainLayer) return true;

  // Created on first use and freed with the neighbourhood. The copy is refreshed on each draw so
  // that the overlay follows the pan and zoom of the main layer.
  if (!glNeighborhoodCamera) glNeighborhoodCamera = new Camera(mainLayer->getCamera());
  *glNeighborhoodCamera = mainLayer->getCamera();
  glNeighborhoodCamera->initGl();

  glLineWidth(1.0f);
  glPointSize(1.0f);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  glDepthFunc(GL_LEQUAL);
  glPolygonMode(GL_FRONT, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glIndexMask(UINT_MAX);
  glClearStencil(0xFFFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  // Clears depth and stencil but not colour: the scene already in the buffer stays visible through
  // the disc, yet its depth no longer hides the overlay.
  glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);

  // The radius is measured on the drawn layout at each draw, so the disc shrinks and grows with
  // the neighbours during a morph. An alpha of 200 out of 255 lets about a fifth of the scene show
  // through.
  GlCircle circle(circleCenter, computeNeighborhoodGraphRadius(neighborhoodGraphLayout),
                  Color(0, 0, 0, circleAlphaValue), Color(255, 255, 255, circleAlphaValue), true, true, 0.0f, 60);
  // The qualified name turns off virtual dispatch, so the base polygon's drawing runs whatever
  // GlCircle itself defines.
  circle.GlAbstractPolygon::draw(0.f, nullptr);

  // A copy: the changes below apply to the overlay and leave the main view's parameters as they
  // are. Taking it on each draw also picks up changes the user made to them.
  GlGraphRenderingParameters renderingParameters = originalGlGraphComposite->getRenderingParameters();
  renderingParameters.setNodesStencil(1);
  renderingParameters.setNodesLabelStencil(1);
  // The neighbourhood must read on the disc: a colour too close to the disc over the background
  // (black edges, say) is lightened or darkened just enough, and labels sit on plates of the disc's
  // colour, so that the dimmed scene under brought neighbours cannot blur them.
  const Color disc = compositeOver(Color(0, 0, 0, circleAlphaValue), glMainWidget->getScene()->getBackgroundColor());
  // The disc colour depends on the current alpha, so the legibility settings are passed again on
  // each draw and stay right during a fade.
  renderingParameters.setLegibleOn(disc);
  renderingParameters.setLabelPlates(true, Color(disc[0], disc[1], disc[2], 220));
  renderingParameters.setDisplayEdges(configWidget ? configWidget->displayEdgesCB->isChecked() : true);
  glNeighborhoodGraph->setRenderingParameters(renderingParameters);
  glNeighborhoodGraph->draw(10.f, glNeighborhoodCamera);
  return true;
}

// Fades the disc and returns only when the fade is over. Events other than user input are handled
// meanwhile, so the shown graph may have changed on return and the caller must check
// shownGraphReplaced() before using the neighbourhood.
void NeighborhoodHighlighter::morphCircleAlpha(unsigned char startA, unsigned int endA, int nbAnimationSteps) {
  startAlpha = startA;
  endAlpha = static_cast<unsigned char>(endA);
  nbAnimSteps = nbAnimationSteps;
  if (nbAnimSteps <= 0) {
    // No frame to show: the fade is over at once.
    morphCircleAlphaAnimStep(0);
    return;
  }
  QTimeLine* timeLine = new QTimeLine(500);
  // Frame numbers equal step numbers, so the last frame gives exactly endAlpha. The time line
  // updates less often than 40 times in 500 ms, so some steps are passed over.
  timeLine->setFrameRange(0, nbAnimSteps);
  connect(timeLine, SIGNAL(frameChanged(int)), this, SLOT(morphCircleAlphaAnimStep(int)));
  timeLine->start();
  QElapsedTimer elapsed;
  elapsed.start();
  while (timeLine->state() != QTimeLine::NotRunning) {
    // User input is held back, not dropped: a click made during the fade arrives once normal event
    // processing resumes.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (elapsed.elapsed() > FADE_SAFETY_LIMIT_MS) {
      // A stalled time line (no timer events) must not block the tool: show the last frame.
      timeLine->stop();
      morphCircleAlphaAnimStep(nbAnimSteps);
    }
  }
  delete timeLine;
}

// Zooms the view to destBB, moving the nodes along when an additional animation is given. The
// animation stays the caller's, which deletes it right after this returns. The inner block
// destroys the animator before the mouse filter is removed, so clicks are swallowed until it is
// gone.
void NeighborhoodHighlighter::performZoomAndPan(const BoundingBox& destBB,
                                                AdditionalGlSceneAnimation* additionalAnimation) {
  if (!glWidget) return;
  MouseEventDiscardFilter medf;
  glWidget->installEventFilter(&medf);
  {
    QtGlSceneZoomAndPanAnimator sceneZoomAndPan(glWidget, destBB, MAIN_LAYER, true, 1.1, 1.2649110640673518);
    if (additionalAnimation) sceneZoomAndPan.setAdditionalGlSceneAnimation(additionalAnimation);
    sceneZoomAndPan.animateZoomAndPan();
  }
  glWidget->removeEventFilter(&medf);
}

// ---- events ------------------------------------------------------------------------------------

bool NeighborhoodHighlighter::shownGraphReplaced() const {
  if (!glWidget) return true;
  GlGraphComposite* composite = glWidget->getScene()->getGlGraphComposite();
  // A null originalGraph counts as replaced: that is the state between viewChanged() and the next
  // event. The test only compares pointers and changes nothing; followShownGraph() does the
  // release.
  return !originalGraph || composite != originalGlGraphComposite || !composite || composite->getGraph() != originalGraph;
}

// Leaves originalGraph and originalGlGraphComposite for the caller to set, and keeps
// neighborhoodDist.
void NeighborhoodHighlighter::forgetShownGraph() {
  centralNodeLocked = false;
  circleLayoutSet = false;
  cleanupNeighborhoodGraph();
  // The ids of the previous graph mean nothing in the new one.
  neighborhoodGraphCentralNode = node();
  selectedNeighborNode = node();
  selectedNode = node();
}

// Brings the stored graph and composite in line with what the view shows, and returns whether
// there is a graph to work on. On true, both pointers are non-null, which the event handlers rely
// on without testing.
bool NeighborhoodHighlighter::followShownGraph() {
  if (!glWidget) return false;
  GlGraphComposite* composite = glWidget->getScene()->getGlGraphComposite();
  Graph* shownGraph = composite ? composite->getGraph() : nullptr;

  // Taken on the first event after a change of view, or while the view showed no graph at the
  // previous one.
  if (!originalGraph) {
    if (!shownGraph) {
      // Nothing shown: nothing to highlight, and nothing of a previous graph may stay.
      if (originalGlGraphComposite != composite) {
        forgetShownGraph();
        originalGlGraphComposite = composite;
      }
      return false;
    }
    // Saved before it is overwritten, for the comparison at the end of this branch.
    GlGraphComposite* previousComposite = originalGlGraphComposite;
    originalGlGraphComposite = composite;
    originalGraph = shownGraph;
    // Without tracking, Qt sends mouse moves only while a button is held, and hovering would build
    // nothing.
    if (!glWidget->hasMouseTracking()) glWidget->setMouseTracking(true);
    Iterator<std::string>* names = originalGraph->getProperties();
    while (names->hasNext()) {
      const std::string name = names->next();
      PropertyInterface* property = originalGraph->getProperty(name);
      if (property && property->getTypename() == "double" && configWidget) configWidget->setPropertyToUse(name);
    }
    delete names;
    // A neighbourhood built in another view belongs to another graph.
    if (previousComposite != composite) forgetShownGraph();
    return true;
  }

  // Same view, but its composite or graph was swapped. If no graph is shown now, originalGraph
  // becomes null, the result is false and the next event takes the branch above.
  if (composite != originalGlGraphComposite || shownGraph != originalGraph) {
    forgetShownGraph();
    originalGraph = shownGraph;
    originalGlGraphComposite = composite;
  }
  return originalGraph != nullptr;
}

bool NeighborhoodHighlighter::eventFilter(QObject*, QEvent* e) {
  // The mouse filter does not stop the wheel, so this test is what keeps a wheel turn during an
  // animation from changing the graph being morphed. Returning false lets the event go on to other
  // receivers.
  if (animationRunning || !glWidget) return false;
  if (!followShownGraph()) return false;
  switch (e->type()) {
  case QEvent::Wheel:
    return handleWheel(e);
  case QEvent::MouseMove:
    return handleMouseMove(e);
  case QEvent::MouseButtonPress:
    return handleMousePress(e);
  default:
    return false;
  }
}

node NeighborhoodHighlighter::selectNodeInOriginalGraph(GlMainWidget* glWidget, int x, int y) {
  glWidget->makeCurrent();
  std::vector<SelectedEntity> selectedEntities;
  // A 3 by 3 pixel square centred on the pointer, which forgives an aim one pixel off: for (100,
  // 50) it covers 99..101 by 49..51.
  glWidget->getScene()->selectEntities(RenderingEntitiesFlag(RenderingNodes | RenderingWithoutRemove), x - 1, y - 1,
                                       3, 3, nullptr, selectedEntities);
  // Only a node of the shown graph: another layer's graph has other ids.
  for (const SelectedEntity& entity : selectedEntities)
    if (entity.getEntityType() == NODE_SELECTED && entity.getComplexEntityGraph() == originalGraph)
      return node(entity.getComplexEntityId());
  return node();
}

// Picks in the overlay by putting its composite in the place of the main graph in the scene for
// the time of one pick. There must be no return between the swap and the restoration, or the view
// would go on showing the overlay as its graph. Both composites are used again afterwards, so this
// relies on deleteGlEntity() detaching an entity without freeing it.
bool NeighborhoodHighlighter::selectInAugmentedDisplayGraph(int x, int y, SelectedEntity& selectedEntity) {
  if (!glWidget || !glNeighborhoodGraph) return false;
  GlLayer* mainLayer = glWidget->getScene()->getLayer(MAIN_LAYER);
  if (!mainLayer) return false;
  GlSimpleEntity* graphComposite = mainLayer->findGlEntity(GRAPH_ENTITY);
  mainLayer->deleteGlEntity(GRAPH_ENTITY);
  mainLayer->addGlEntity(glNeighborhoodGraph, GRAPH_ENTITY);
  const bool ret = glWidget->pickNodesEdges(x, y, selectedEntity, nullptr);
  mainLayer->deleteGlEntity(GRAPH_ENTITY);
  if (graphComposite) mainLayer->addGlEntity(graphComposite, GRAPH_ENTITY);
  return ret;
}

bool NeighborhoodHighlighter::handleWheel(QEvent* e) {
  // Refused while neighbours are brought: bring() starts only at distance 1, and this keeps the
  // distance there until they go back.
  if (!centralNodeLocked || circleLayoutSet) return false;
  if (!neighborhoodBuilt()) return false;
  QWheelEvent* wheelEvent = static_cast<QWheelEvent*>(e);
  const QPoint position = wheelEvent->position().toPoint();
  SelectedEntity selectedEntity;
  const bool picked = selectInAugmentedDisplayGraph(position.x(), position.y(), selectedEntity);
  if (!picked || selectedEntity.getEntityType() != NODE_SELECTED ||
      node(selectedEntity.getComplexEntityId()) != neighborhoodGraphCentralNode)
    return false;

  const QPoint angle = wheelEvent->angleDelta();
  // Falls back on the horizontal angle when the vertical one is 0, as with a sideways wheel.
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  // Qt gives the angle in eighths of a degree, and a usual notch is 15 degrees: 120 gives 15 and
  // then 1 step, -240 gives -2. Both divisions drop the remainder, so a turn of 60 gives 0 steps
  // and leaves the distance as it is.
  const int numDegrees = delta / 8;
  const int numSteps = numDegrees / 15;
  // Computed in a signed wider type, because 1 minus 2 steps would wrap to a huge distance in
  // unsigned arithmetic; here it gives -1 and is raised to 1.
  long long dist = static_cast<long long>(neighborhoodDist) + numSteps;
  if (dist < 1) dist = 1;
  if (dist > UINT_MAX) dist = UINT_MAX;
  neighborhoodDist = static_cast<unsigned int>(dist);
  if (configWidget) configWidget->setCurrentMaxDistanceForReachableNodes(neighborhoodDist);

  // The graph object is kept and only its content changes, so the layouts and colours attached to
  // it remain usable. They must be filled again for the nodes that have just entered, and the
  // composite is deleted first because updateGlNeighborhoodGraph() replaces the pointer without
  // freeing it.
  neighborhoodGraph->updateWithDistance(neighborhoodDist);
  updateNeighborhoodGraphLayoutAndColors();
  if (glNeighborhoodGraph) {
    delete glNeighborhoodGraph;
    glNeighborhoodGraph = nullptr;
  }
  updateGlNeighborhoodGraph();
  glWidget->redraw();
  return true;
}

bool NeighborhoodHighlighter::handleMouseMove(QEvent* e) {
  QMouseEvent* mouseEvent = static_cast<QMouseEvent*>(e);
  if (!centralNodeLocked) {
    const node tmpNode = selectNodeInOriginalGraph(glWidget, mouseEvent->x(), mouseEvent->y());
    // Rebuilds only when the node under the pointer changes, not on each move. Going to empty
    // space is a change as well: building with an invalid node removes the overlay.
    if (tmpNode != selectedNode) {
      buildNeighborhoodGraph(tmpNode, originalGraph);
      selectedNode = tmpNode;
    }
  } else if (neighborhoodBuilt()) {
    *neighborhoodGraphColors = *neighborhoodGraphBackupColors;
    SelectedEntity selectedEntity;
    const bool picked = selectInAugmentedDisplayGraph(mouseEvent->x(), mouseEvent->y(), selectedEntity);
    if (picked && selectedEntity.getEntityType() == NODE_SELECTED) {
      const node pickedNode(selectedEntity.getComplexEntityId());
      // Blue for the centre, green for a neighbour. Only the drawn colours are written; the copy
      // from the backup at the start of the branch removes the highlight of the previous move.
      neighborhoodGraphColors->setNodeValue(pickedNode, pickedNode == neighborhoodGraphCentralNode
                                                            ? Color(0, 0, 255, 255)
                                                            : Color(0, 255, 0, 255));
    }
    // Remembered for handleMousePress(), which does no picking of its own and acts on the node
    // last hovered. An edge or empty space gives an invalid node, which a click takes as a wish to
    // unlock.
    selectedNeighborNode =
        selectedEntity.getEntityType() == NODE_SELECTED ? node(selectedEntity.getComplexEntityId()) : node();
  } else {
    selectedNeighborNode = node();
  }
  glWidget->redraw();
  return true;
}

bool NeighborhoodHighlighter::handleMousePress(QEvent* e) {
  QMouseEvent* mouseEvent = static_cast<QMouseEvent*>(e);
  // Compares the whole set of buttons held, so a left press while another button is down is let
  // through as well.
  if (mouseEvent->buttons() != Qt::LeftButton) return false;

  const node centre = neighborhoodGraphCentralNode;
  const node target = selectedNeighborNode;
  if (!centre.isValid()) {
    // No centre: a click on empty space unlocks, a click on a node makes it the centre.
    if (!target.isValid()) unlock();
    else recenter();
    return true;
  }
  if (!centralNodeLocked) {
    lock(); // hovering a centre that is not locked yet: lock it
    return true;
  }
  if (!neighborhoodBuilt()) {
    // Locked on a neighbourhood that no longer exists: start over.
    unlock();
    return true;
  }
  if (!circleLayoutSet) {
    // Locked, nothing brought: empty space unlocks; the centre at distance 1 brings its neighbours
    // (at a larger distance it does nothing); another node becomes the centre.
    if (!target.isValid()) unlock();
    else if (target == centre) {
      if (neighborhoodDist == 1) bring();
    } else
      recenter();
    return true;
  }
  // Neighbours brought: empty space unlocks, the centre goes back, a brought neighbour takes the focus.
  if (!target.isValid()) unlock();
  else if (target == centre) goBack();
  else bringAndGo();
  return true;
}

void NeighborhoodHighlighter::lock() { centralNodeLocked = true; }

// Invalidating the centre is enough to hide the overlay; its objects stay allocated until the next
// build or cleanup.
void NeighborhoodHighlighter::unlock() {
  centralNodeLocked = false;
  circleLayoutSet = false;
  neighborhoodDist = 1;
  if (configWidget) configWidget->setCurrentMaxDistanceForReachableNodes(1);
  neighborhoodGraphCentralNode = node();
  glWidget->redraw();
}

// The distance is reset before the build, which reads it. The lock flag is not changed, and the
// hovered node is now the centre, so when locked a second click without moving brings its
// neighbours.
void NeighborhoodHighlighter::recenter() {
  neighborhoodDist = 1;
  if (configWidget) configWidget->setCurrentMaxDistanceForReachableNodes(1);
  buildNeighborhoodGraph(selectedNeighborNode, originalGraph);
  glWidget->redraw();
}

// Morphs the neighbours from their original to their brought places while the view zooms to the
// brought box. The circle layout comes first, since both the box and the morph read it.
void NeighborhoodHighlighter::bring() {
  AnimationScope scope(animationRunning);
  computeNeighborhoodGraphCircleLayout();
  computeNeighborhoodGraphBoundingBoxes();
  GraphLayoutMorphing* layoutMorphing = new GraphLayoutMorphing(
      neighborhoodGraph, neighborhoodGraphOriginalLayout, neighborhoodGraphCircleLayout, neighborhoodGraphLayout);
  performZoomAndPan(neighborhoodGraphCircleLayoutBB, layoutMorphing);
  delete layoutMorphing;
  if (shownGraphReplaced()) return; // the next event releases everything
  // Set only after a completed morph on the same graph, so that the next click on the centre sends
  // the neighbours back.
  circleLayoutSet = true;
}

// The reverse of bring(), using layouts and boxes left by the call that brought the neighbours;
// nothing is recomputed.
void NeighborhoodHighlighter::goBack() {
  AnimationScope scope(animationRunning);
  GraphLayoutMorphing* layoutMorphing = new GraphLayoutMorphing(
      neighborhoodGraph, neighborhoodGraphCircleLayout, neighborhoodGraphOriginalLayout, neighborhoodGraphLayout);
  performZoomAndPan(neighborhoodGraphOriginalLayoutBB, layoutMorphing);
  delete layoutMorphing;
  if (shownGraphReplaced()) return;
  circleLayoutSet = false;
}

// Travels from the current centre to a brought neighbour in three parts: measure the neighbourhood
// to come, send the current neighbours home while the view moves there, then build the new one and
// bring its neighbours. circleLayoutSet stays true throughout, so the result is the same state as
// after bring().
void NeighborhoodHighlighter::bringAndGo() {
  AnimationScope scope(animationRunning);
  // Copied because each build below overwrites neighborhoodGraphCentralNode.
  const node currentCentralNode = neighborhoodGraphCentralNode;
  const node newCentralNode = selectedNeighborNode;

  // Built only to learn its zoom boxes, then replaced by the current neighbourhood so that the
  // first animation starts from what the user sees.
  buildNeighborhoodGraph(newCentralNode, originalGraph);
  computeNeighborhoodGraphCircleLayout();
  computeNeighborhoodGraphBoundingBoxes();
  const bool animation1 = configWidget ? configWidget->bringAndGoAnimation1() : true;
  // A copy, not a reference: the next build recomputes both box members for the old centre. The
  // first style stops at the new centre's original box, the other goes straight to its brought
  // box.
  const BoundingBox destBB = animation1 ? neighborhoodGraphOriginalLayoutBB : neighborhoodGraphCircleLayoutBB;

  buildNeighborhoodGraph(currentCentralNode, originalGraph);
  computeNeighborhoodGraphCircleLayout();
  computeNeighborhoodGraphBoundingBoxes();
  if (!neighborhoodBuilt()) return;
  *neighborhoodGraphLayout = *neighborhoodGraphCircleLayout;

  // The line above put the rebuilt neighbours back at their brought places; a build leaves them at
  // their original ones, and they would jump before the morph.
  GraphLayoutMorphing* layoutMorphing = new GraphLayoutMorphing(
      neighborhoodGraph, neighborhoodGraphCircleLayout, neighborhoodGraphOriginalLayout, neighborhoodGraphLayout);
  performZoomAndPan(destBB, layoutMorphing);
  delete layoutMorphing;
  if (shownGraphReplaced()) return;

  if (animation1) {
    // Hides the disc while one neighbourhood is exchanged for the other; the second fade brings it
    // back to the same alpha of 200.
    morphCircleAlpha(200, 0, 40);
    if (shownGraphReplaced()) return;
  }

  // Builds the destination for good. Events have run since it was measured, so if its node has
  // left the graph meanwhile this builds nothing, and the neighborhoodBuilt() test below ends the
  // trip.
  buildNeighborhoodGraph(newCentralNode, originalGraph);
  computeNeighborhoodGraphCircleLayout();
  computeNeighborhoodGraphBoundingBoxes();

  if (animation1) {
    morphCircleAlpha(0, 200, 40);
    if (shownGraphReplaced()) return;
  }
  if (!neighborhoodBuilt()) return;

  layoutMorphing = new GraphLayoutMorphing(neighborhoodGraph, neighborhoodGraphOriginalLayout,
                                           neighborhoodGraphCircleLayout, neighborhoodGraphLayout);
  performZoomAndPan(neighborhoodGraphCircleLayoutBB, layoutMorphing);
  delete layoutMorphing;
}

} // namespace zvr
