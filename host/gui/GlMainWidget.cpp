#include "host/gui/GlMainWidget.h"

#include "host/core/ClusterDrawing.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/gui/InteractorComponent.h"
#include "host/gui/internal/GlDriverPinning.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/SelectedEntity.h"

#include <QGLFramebufferObject>
#include <QOpenGLContext>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace zvr {

namespace {
const char* const MAIN_LAYER = "Main";
const char* const GRAPH_ENTITY = "graph";
// Space left around the graph when it is framed, as a fraction of its size on each side.
const float FRAME_MARGIN = 0.05f;
} // namespace

QGLFormat GlMainWidget::glFormat() {
  QGLFormat format;
  format.setDoubleBuffer(true);
  format.setDepth(true);
  format.setStencil(true);
  format.setAlpha(true);
  format.setRgba(true);
  return format;
}

GlMainWidget::GlMainWidget(QWidget* parent, View* view)
    : QGLWidget(glFormat(), parent), scene(new GlScene()), view(view) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(64, 64);
#ifdef ZAVORA_PIN_GL_DRIVERS
  internal::pinGlDriverLibraries(); // the context made above may have loaded the driver
#endif
}

void GlMainWidget::makeCurrent() {
  const QGLContext* own = context();
  const QOpenGLContext* current = QOpenGLContext::currentContext();
  if (own && current && current == own->contextHandle() && current->surface() == windowHandle()) return;
  QGLWidget::makeCurrent();
}

GlMainWidget::~GlMainWidget() {
  // The composite and the kept picture hold GL resources: release them in our context.
  makeCurrent();
  sceneBuffer.reset();
  GlGraphComposite* composite = scene->getGlGraphComposite();
  scene->setGlGraphComposite(nullptr);
  delete composite;
  delete scene;
}

void GlMainWidget::setGraph(Graph* graph) {
  GlGraphComposite* old = scene->getGlGraphComposite();
  if (old && old->getGraph() == graph) return;
  makeCurrent();
  scene->setGlGraphComposite(graph ? new GlGraphComposite(graph) : nullptr);
  delete old;
  sceneKept = false;
  Color background;
  if (graph && graphBackgroundColor(*graph->getRoot(), background)) {
    if (!backgroundFromGraph) backgroundBeforeGraph = scene->getBackgroundColor();
    backgroundFromGraph = true;
    scene->setBackgroundColor(background);
  } else if (backgroundFromGraph) {
    backgroundFromGraph = false;
    scene->setBackgroundColor(backgroundBeforeGraph);
  }
}

void GlMainWidget::preparePicking() {
  if (GlGraphComposite* composite = scene->getGlGraphComposite()) composite->buildNodePickingIndexInBackground();
}

Graph* GlMainWidget::getGraph() const {
  GlGraphComposite* composite = scene->getGlGraphComposite();
  return composite ? composite->getGraph() : nullptr;
}

GlGraphComposite* GlMainWidget::getGraphComposite() const {
  GlLayer* layer = scene->getLayer(MAIN_LAYER);
  return layer ? dynamic_cast<GlGraphComposite*>(layer->findGlEntity(GRAPH_ENTITY)) : nullptr;
}

void GlMainWidget::redraw() { updateGL(); }

void GlMainWidget::centerScene() {
  frameGraph();
  if (sliceableComposite())
    update();
  else
    redraw();
}

void GlMainWidget::frameGraph() {
  scene->setViewport(0, 0, std::max(1, width()), std::max(1, height()));
  framed = false;
  GlLayer* layer = scene->getLayer(MAIN_LAYER);
  GlGraphComposite* composite = scene->getGlGraphComposite();
  if (!layer || !composite) return;
  BoundingBox box = composite->getBoundingBox();
  if (!box.isValid()) return;
  const float marginX = std::max(box.width(), box.height() * 0.01f) * FRAME_MARGIN;
  const float marginY = std::max(box.height(), box.width() * 0.01f) * FRAME_MARGIN;
  box[0][0] -= marginX;
  box[1][0] += marginX;
  box[0][1] -= marginY;
  box[1][1] += marginY;
  Camera& camera = layer->getCamera();
  camera.frame(box);
  framed = true;
  framedCenter = camera.getCenter();
  framedZoom = camera.getZoomFactor();
}

bool GlMainWidget::pickNodesEdges(int x, int y, SelectedEntity& selectedEntity, GlLayer*) {
  return pickElement(x, y, false, selectedEntity);
}

bool GlMainWidget::pickNode(int x, int y, node& picked) {
  SelectedEntity hit;
  if (!pickElement(x, y, true, hit) || hit.getEntityType() != NODE_SELECTED) return false;
  picked = node(hit.getComplexEntityId());
  return true;
}

bool GlMainWidget::pickElement(int x, int y, bool edgeOnlyAgainstNode, SelectedEntity& selectedEntity) {
  GlLayer* layer = scene->getLayer(MAIN_LAYER);
  GlGraphComposite* composite = getGraphComposite();
  if (!layer || !composite) return false;
  makeCurrent();
  Graph* shown = composite->getGraph();
  const auto ofShown = [shown](const SelectedEntity& hit) {
    return hit.getComplexEntityGraph() == shown &&
           (hit.getEntityType() == NODE_SELECTED || hit.getEntityType() == EDGE_SELECTED);
  };
  // Nodes first: one under the centre of the square (at distance 0) comes before every edge
  // (nodes win ties), so the edges need no test (a hub's edges all meet it). Otherwise the
  // nearer of the best node and the best edge, the node on a tie, as one ordering of both.
  SelectedEntity nodeHit, edgeHit;
  float nodeDistance = 0.f, edgeDistance = 0.f;
  const bool foundNode = scene->selectNearestEntity(RenderingNodes, x - 1, y - 1, 3, 3, layer, ofShown, nodeHit, &nodeDistance);
  if (foundNode && nodeDistance == 0.f) {
    selectedEntity = nodeHit;
    return true;
  }
  if (edgeOnlyAgainstNode && !foundNode) return false;
  const bool foundEdge = scene->selectNearestEntity(RenderingEdges, x - 1, y - 1, 3, 3, layer, ofShown, edgeHit, &edgeDistance);
  if (!foundNode && !foundEdge) return false;
  selectedEntity = foundNode && (!foundEdge || nodeDistance <= edgeDistance) ? nodeHit : edgeHit;
  return true;
}

QPointF GlMainWidget::sceneToScreen(const Coord& point) const {
  GlLayer* layer = scene->getLayer(MAIN_LAYER);
  if (!layer) return QPointF();
  const Coord screen = layer->getCamera().worldTo2DScreen(point);
  return QPointF(screen[0], screen[1]);
}

bool GlMainWidget::nodeLayoutScreenPosition(node n, QPointF& position) const {
  GlGraphComposite* composite = scene->getGlGraphComposite();
  if (!composite || !composite->getGraph() || !composite->getGraph()->isElement(n)) return false;
  LayoutProperty* layout = composite->getInputData()->getElementLayout();
  if (!layout) return false;
  position = sceneToScreen(layout->getNodeValue(n));
  return true;
}

bool GlMainWidget::nodeScreenPosition(node n, QPointF& position) const {
  if (drawer) {
    const std::vector<InteractorComponent*>& components = drawer->components();
    for (auto it = locators.rbegin(); it != locators.rend(); ++it) {
      const bool active = it->owner == drawer.data() ||
                          std::find(components.begin(), components.end(), it->owner) != components.end();
      if (active && it->locator && it->locator(n, position)) return true;
    }
  }
  return nodeLayoutScreenPosition(n, position);
}

void GlMainWidget::setNodeLocator(QObject* owner, NodeLocator locator) {
  if (!owner) return;
  removeNodeLocator(owner);
  locators.push_back({owner, std::move(locator)});
  connect(owner, &QObject::destroyed, this, &GlMainWidget::forgetLocatorOwner, Qt::UniqueConnection);
}

void GlMainWidget::removeNodeLocator(QObject* owner) {
  locators.erase(std::remove_if(locators.begin(), locators.end(),
                                [owner](const LocatorEntry& entry) { return entry.owner == owner; }),
                 locators.end());
}

void GlMainWidget::forgetLocatorOwner(QObject* owner) { removeNodeLocator(owner); }

void GlMainWidget::setDrawingInteractor(GLInteractorComposite* interactor) { drawer = interactor; }

QImage GlMainWidget::renderToImage() {
  makeCurrent();
  const int w = std::max(1, width());
  const int h = std::max(1, height());
  paintGL();
  glFinish();
  QImage image(w, h, QImage::Format_RGBA8888);
  glReadBuffer(doubleBuffer() ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  // GL rows go upwards; overlays may leave alpha below 255, which a picture must not show.
  return image.mirrored().convertToFormat(QImage::Format_RGB32);
}

void GlMainWidget::initializeGL() {
#ifdef ZAVORA_PIN_GL_DRIVERS
  internal::pinGlDriverLibraries();
#endif
}

void GlMainWidget::resizeGL(int width, int height) {
  scene->setViewport(0, 0, std::max(1, width), std::max(1, height));
  // Still framed as centerScene() left it (nobody panned or zoomed since): frame again for the
  // new size, so that a graph opened before the window got its size fits once it has.
  GlLayer* layer = scene->getLayer(MAIN_LAYER);
  if (framed && layer && layer->getCamera().getCenter() == framedCenter &&
      layer->getCamera().getZoomFactor() == framedZoom)
    frameGraph();
}

void GlMainWidget::setSceneCaching(bool on) {
  sceneCaching = on;
  sceneKept = false;
}

void GlMainWidget::paintEvent(QPaintEvent* event) {
  slicesAllowed = true;
  QGLWidget::paintEvent(event);
  slicesAllowed = false;
}

GlGraphComposite* GlMainWidget::sliceableComposite() const {
  GlGraphComposite* composite = scene->getGlGraphComposite();
  if (!composite || !composite->getGraph() ||
      composite->getGraph()->numberOfNodes() + composite->getGraph()->numberOfEdges() <= slicedElements)
    return nullptr;
  // Only the graph is drawn again for each slice: nothing may lie on top of it.
  GlLayer* last = nullptr;
  for (GlLayer* layer : scene->getLayers())
    if (layer->isVisible()) last = layer;
  if (!last || last != scene->getLayer(MAIN_LAYER)) return nullptr;
  GlSimpleEntity* top = nullptr;
  for (const auto& named : last->getGlEntities())
    if (named.second->isVisible()) top = named.second;
  return top == composite ? composite : nullptr;
}

bool GlMainWidget::drawNextSlice(GlGraphComposite* composite) {
  GlLayer* layer = scene->getLayer(MAIN_LAYER);
  layer->getCamera().initGl();
  composite->setCoarseDrawing(coarseDrawing);
  composite->draw(0.f, &layer->getCamera());
  composite->setCoarseDrawing(false);
  return !composite->drawingBegan();
}

void GlMainWidget::paintGL() {
  const int w = std::max(1, width());
  const int h = std::max(1, height());
  scene->setViewport(0, 0, w, h);
  paintScene(w, h);
  // The overlay starts from the state the scene's drawing left, and whatever it changes is
  // undone, so that a frame reusing the kept picture starts the overlay from that same state.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (drawer) drawer->draw(this);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  emit frameDrawn();
}

void GlMainWidget::drawSceneNow() {
  GlGraphComposite* composite = scene->getGlGraphComposite();
  if (composite) composite->setCoarseDrawing(coarseDrawing);
  scene->draw();
  if (composite) composite->setCoarseDrawing(false);
  ++sceneDraws;
}

void GlMainWidget::paintScene(int w, int h) {
  // Every frame shows the scene through the buffer when there is one, kept or drawn anew, so
  // that both kinds of frame are rasterised alike.
  const bool keepable = sceneCaching && scene->getDrawingState(frameState);
  if (keepable) frameState.push_back(coarseDrawing);
  if (keepable && sceneKept && sceneBuffer && sceneBuffer->size() == QSize(w, h) && frameState == keptState &&
      copySceneBuffer(w, h))
    return;
  sceneKept = false;
  if (!bufferUnavailable && (!sceneBuffer || sceneBuffer->size() != QSize(w, h))) {
    sceneBuffer.reset();
    bufferShown = false;
    if (QGLFramebufferObject::hasOpenGLFramebufferObjects() && QGLFramebufferObject::hasOpenGLFramebufferBlit())
      sceneBuffer.reset(new QGLFramebufferObject(w, h, QGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8));
    if (!sceneBuffer || !sceneBuffer->isValid()) {
      sceneBuffer.reset();
      bufferUnavailable = true;
    }
  }
  if (sceneBuffer && sceneBuffer->bind()) {
    GlGraphComposite* sliced = slicesAllowed && keepable ? sliceableComposite() : nullptr;
    bool finished = true;
    if (sliced) {
      QElapsedTimer clock;
      clock.start();
      sliced->setDrawingSlice(fixedSliceVertices ? fixedSliceVertices : sliceVertices);
      const bool goOn = slicing && frameState == slicedState;
      if (goOn && slicesDrawing && drawNextSlice(sliced)) {
        glFinish(); // the slice's time is its rendering's: the next one is fitted to it
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        sliceVertices = std::size_t(std::clamp(double(sliceVertices) * SLICE_MS / std::max(ms, 1.0), 20000.0, 64e6));
      } else {
        // A new frame, or one whose drawing changed meanwhile: its geometry prepared over as many
        // turns as it takes (the picture shown stays meanwhile), then drawn from a cleared picture.
        sliced->setCoarseDrawing(coarseDrawing);
        slicesDrawing = sliced->prepareDrawing(&scene->getLayer(MAIN_LAYER)->getCamera(), prepareSliceMs / 1e3);
        sliced->setCoarseDrawing(false);
        if (slicesDrawing) {
          sliced->restartDrawing();
          drawSceneNow();
          glFinish();
        } else if (!bufferShown) {
          const Color& background = scene->getBackgroundColor();
          glClearColor(background.getRGL(), background.getGGL(), background.getBGL(), background.getAGL());
          glClear(GL_COLOR_BUFFER_BIT);
        }
      }
      bufferShown = true;
      finished = slicesDrawing && sliced->drawingFinished();
      sliced->setDrawingSlice(0);
      slicing = !finished;
      if (slicing) slicedState = frameState;
    } else {
      slicing = false;
      drawSceneNow();
      bufferShown = true;
    }
    sceneBuffer->release();
    if (copySceneBuffer(w, h)) {
      if (keepable && finished) {
        keptState.swap(frameState);
        sceneKept = true;
      }
      // The next slice after the events that came meanwhile.
      if (!finished) QTimer::singleShot(0, this, [this] { update(); });
      return;
    }
    slicing = false;
    bufferUnavailable = true; // the copy failed: draw directly from now on
    sceneBuffer.reset();
  }
  drawSceneNow();
}

bool GlMainWidget::copySceneBuffer(int w, int h) {
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    // errors left by earlier drawing are not the copy's
  }
  // A blit is clipped by the scissor test and the write masks: neutral ones for the copy.
  glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFF);
  const QRect rect(0, 0, w, h);
  QGLFramebufferObject::blitFramebuffer(nullptr, rect, sceneBuffer.get(), rect,
                                        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
  glPopAttrib();
  return glGetError() == GL_NO_ERROR;
}

} // namespace zvr
