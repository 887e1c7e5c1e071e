#include "host/ogl/GlScene.h"

#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlSimpleEntity.h"

#include <QtGlobal>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace zvr {

namespace {
const char* const mainLayerName = "Main";
const char* const graphEntityName = "graph";

// A found entity with its sort keys (see selectEntities).
struct Candidate {
  SelectedEntity entity;
  float distance;
  int kindRank; // 0 node, 1 edge, 2 simple entity
  float centerDistance;
  std::size_t order;
};
} // namespace

GlScene::GlScene() { layers.push_back(new GlLayer(mainLayerName, this)); }

GlScene::~GlScene() {
  for (GlLayer* l : layers) delete l;
}

GlLayer* GlScene::getLayer(const std::string& name) const {
  for (GlLayer* l : layers)
    if (l->getName() == name) return l;
  return nullptr;
}

GlLayer* GlScene::addLayer(const std::string& name) {
  if (GlLayer* l = getLayer(name)) return l;
  layers.push_back(new GlLayer(name, this));
  return layers.back();
}

void GlScene::removeLayer(const std::string& name) {
  if (name == mainLayerName) {
    qWarning("GlScene::removeLayer: the layer \"Main\" cannot be removed");
    return;
  }
  for (auto it = layers.begin(); it != layers.end(); ++it)
    if ((*it)->getName() == name) {
      delete *it;
      layers.erase(it);
      return;
    }
}

void GlScene::setGlGraphComposite(GlGraphComposite* composite) {
  GlLayer* main = getMainLayer();
  main->deleteGlEntity(graphEntityName);
  graphComposite = composite;
  if (composite) main->addGlEntity(composite, graphEntityName);
}

void GlScene::entityDestroyed(GlSimpleEntity* entity) {
  if (graphComposite && static_cast<GlSimpleEntity*>(graphComposite) == entity) graphComposite = nullptr;
}

void GlScene::setViewport(int x, int y, int width, int height) {
  viewport.x = x;
  viewport.y = y;
  viewport.width = std::max(1, width);
  viewport.height = std::max(1, height);
}

void GlScene::draw() {
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  glClearColor(backgroundColor.getRGL(), backgroundColor.getGGL(), backgroundColor.getBGL(), backgroundColor.getAGL());
  glClearStencil(0xFFFF);
  glClearDepth(1.0);
  glStencilMask(0xFFFF);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  for (GlLayer* l : layers) l->draw(0.f);
}

namespace {
std::uint64_t bitsOf(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
void pushViewport(std::vector<std::uint64_t>& state, const Viewport& v) {
  state.push_back((std::uint64_t(std::uint32_t(v.x)) << 32) | std::uint32_t(v.y));
  state.push_back((std::uint64_t(std::uint32_t(v.width)) << 32) | std::uint32_t(v.height));
}
} // namespace

bool GlScene::getDrawingState(std::vector<std::uint64_t>& state) const {
  state.clear();
  pushViewport(state, viewport);
  state.push_back((std::uint64_t(backgroundColor.getR()) << 24) | (std::uint64_t(backgroundColor.getG()) << 16) |
                  (std::uint64_t(backgroundColor.getB()) << 8) | backgroundColor.getA());
  for (GlLayer* l : layers) {
    state.push_back(reinterpret_cast<std::uintptr_t>(l));
    state.push_back(l->isVisible());
    if (!l->isVisible()) continue;
    const Camera& camera = l->getCamera();
    const Coord center = camera.getCenter();
    for (int i = 0; i < 3; ++i) state.push_back(bitsOf(center[i]));
    state.push_back(bitsOf(camera.getZoomFactor()));
    pushViewport(state, camera.getViewport());
    for (const auto& named : l->getGlEntities()) {
      GlSimpleEntity* e = named.second;
      state.push_back(reinterpret_cast<std::uintptr_t>(e));
      state.push_back(e->isVisible());
      if (!e->isVisible()) continue;
      std::uint64_t version = 0;
      if (!e->getDrawingVersion(version)) return false;
      state.push_back(version);
      state.push_back(std::uint64_t(std::uint32_t(e->getStencil())));
    }
  }
  return true;
}

void GlScene::centerScene() {
  const BoundingBox box = getMainLayer()->getBoundingBox();
  if (box.isValid()) getMainLayer()->getCamera().frame(box);
}

BoundingBox GlScene::getBoundingBox() const {
  BoundingBox box;
  for (GlLayer* l : layers)
    if (l->isVisible()) box.expand(l->getBoundingBox());
  return box;
}

namespace {
// Nearest first: the order selectEntities gives (a total order: `order` is unique).
bool nearer(const Candidate& a, const Candidate& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  if (a.kindRank != b.kindRank) return a.kindRank < b.kindRank;
  if (a.centerDistance != b.centerDistance) return a.centerDistance < b.centerDistance;
  return a.order < b.order;
}

// The entities of the kinds in `flags` drawn in the window rectangle, unordered, with their keys.
void gatherCandidates(const std::vector<GlLayer*>& layers, RenderingEntitiesFlag flags, int x, int y, int width,
                      int height, GlLayer* layer, std::vector<Candidate>& found) {
  const bool wantNodes = (flags & RenderingNodes) != 0;
  const bool wantEdges = (flags & RenderingEdges) != 0;
  const bool wantSimple = (flags & RenderingSimpleEntities) != 0;
  std::vector<GraphPickHit> hits;
  auto pickIn = [&](GlLayer* l) {
    Camera& camera = l->getCamera();
    const BoundingBox pickBox = camera.screenRectToWorld(x, y, width, height);
    const double zoom = camera.getZoomFactor();
    // Later entities are drawn over earlier ones: they come first among equals.
    const auto& entities = l->getGlEntities();
    for (std::size_t i = entities.size(); i-- > 0;) {
      GlSimpleEntity* e = entities[i].second;
      if (!e->isVisible()) continue;
      if (auto* composite = dynamic_cast<GlGraphComposite*>(e)) {
        if (!wantNodes && !wantEdges) continue;
        hits.clear();
        composite->pick(camera, x, y, width, height, wantNodes, wantEdges, hits);
        // The composite draws its elements in the graph's order, which is the order of its hits:
        // the later one is on top, so it comes first among equals, as the entities do.
        for (auto h = hits.rbegin(); h != hits.rend(); ++h)
          found.push_back({h->entity, h->distance, h->entity.getEntityType() == NODE_SELECTED ? 0 : 1, h->centerDistance,
                           found.size()});
      } else if (wantSimple) {
        float d = 0.f;
        if (e->pick(pickBox, d)) {
          const float px = float(d * zoom);
          found.push_back({SelectedEntity(e), px, 2, px, found.size()});
        }
      }
    }
  };
  if (layer) {
    pickIn(layer);
  } else {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if ((*it)->isVisible()) pickIn(*it);
  }
}
} // namespace

bool GlScene::selectEntities(RenderingEntitiesFlag flags, int x, int y, int width, int height, GlLayer* layer,
                             std::vector<SelectedEntity>& result) {
  std::vector<Candidate> found;
  gatherCandidates(layers, flags, x, y, std::max(1, width), std::max(1, height), layer, found);
  std::sort(found.begin(), found.end(), nearer);
  for (const Candidate& c : found) result.push_back(c.entity);
  return !found.empty();
}

bool GlScene::selectNearestEntity(RenderingEntitiesFlag flags, int x, int y, int width, int height, GlLayer* layer,
                                  const std::function<bool(const SelectedEntity&)>& accept,
                                  SelectedEntity& nearest, float* distance) {
  std::vector<Candidate> found;
  gatherCandidates(layers, flags, x, y, std::max(1, width), std::max(1, height), layer, found);
  const Candidate* best = nullptr;
  for (const Candidate& c : found)
    if ((!best || nearer(c, *best)) && accept(c.entity)) best = &c;
  if (!best) return false;
  nearest = best->entity;
  if (distance) *distance = best->distance;
  return true;
}

} // namespace zvr
