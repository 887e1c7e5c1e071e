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

// What the last pick rectangle found, layer by layer and kind by kind (each in the order the
// layer's entities gave them), and the drawing state it was found in.
struct GlScene::PickCache {
  static constexpr int KINDS = 3; // as kindRank
  struct LayerFinds {
    GlLayer* layer = nullptr;
    bool gathered[KINDS] = {false, false, false};
    std::vector<Candidate> found[KINDS];
  };
  bool kept = false; // the finds below hold for `state` and the rectangle
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint64_t> state, currentState;
  std::vector<LayerFinds> layers;
  std::vector<Candidate> answer; // the last question's candidates (selectEntities sorts them)

  LayerFinds& finds(GlLayer* layer) {
    for (LayerFinds& f : layers)
      if (f.layer == layer) return f;
    layers.emplace_back();
    layers.back().layer = layer;
    return layers.back();
  }
};

GlScene::GlScene() : pickCache(new PickCache) { layers.push_back(new GlLayer(mainLayerName, this)); }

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
      // The layer's destructor unregisters its entities without deleting them. One match is
      // enough, as addLayer makes no second layer of the same name.
      delete *it;
      layers.erase(it);
      return;
    }
}

void GlScene::setGlGraphComposite(GlGraphComposite* composite) {
  GlLayer* main = getMainLayer();
  // The previous composite is unregistered, not deleted. A null `composite` then leaves the scene
  // without a graph.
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
  // glClear obeys the write masks, so they are opened first; a mask left closed by earlier drawing
  // would keep old stencil, depth or colour values.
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
  // The casts through 32 bits stop a negative y from sign-extending over x: x = 1, y = -1 gives
  // 0x00000001FFFFFFFF.
  state.push_back((std::uint64_t(std::uint32_t(v.x)) << 32) | std::uint32_t(v.y));
  state.push_back((std::uint64_t(std::uint32_t(v.width)) << 32) | std::uint32_t(v.height));
}
} // namespace

// Builds a list of words that can be compared with an earlier one to tell whether the drawing may
// have changed. A hidden layer or entity adds just its address and a 0, so changes inside it do
// not count. On false, when a visible entity gives no version, the list is incomplete and must not
// be compared.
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
  // Exact comparisons, with no tolerance, keep the order consistent for std::sort. At equal
  // distance a node beats an edge, and the centre distance decides only between two of a kind.
  if (a.distance != b.distance) return a.distance < b.distance;
  if (a.kindRank != b.kindRank) return a.kindRank < b.kindRank;
  if (a.centerDistance != b.centerDistance) return a.centerDistance < b.centerDistance;
  return a.order < b.order;
}

// The entities of layer `l` of the kinds `want` asks for (by kindRank) drawn in the window
// rectangle, kind by kind, unordered, with their keys.
void pickInLayer(GlLayer* l, const bool want[3], int x, int y, int width, int height, std::vector<Candidate> out[3]) {
  Camera& camera = l->getCamera();
  const BoundingBox pickBox = camera.screenRectToWorld(x, y, width, height);
  const double zoom = camera.getZoomFactor();
  std::vector<GraphPickHit> hits;
  // Later entities are drawn over earlier ones: they come first among equals.
  const auto& entities = l->getGlEntities();
  for (std::size_t i = entities.size(); i-- > 0;) {
    GlSimpleEntity* e = entities[i].second;
    if (!e->isVisible()) continue;
    if (auto* composite = dynamic_cast<GlGraphComposite*>(e)) {
      if (!want[0] && !want[1]) continue;
      hits.clear();
      composite->pick(camera, x, y, width, height, want[0], want[1], hits);
      // The composite draws its elements in the graph's order, which is the order of its hits:
      // the later one is on top, so it comes first among equals, as the entities do.
      for (auto h = hits.rbegin(); h != hits.rend(); ++h) {
        const int rank = h->entity.getEntityType() == NODE_SELECTED ? 0 : 1;
        out[rank].push_back({h->entity, h->distance, rank, h->centerDistance, out[rank].size()});
      }
    } else if (want[2]) {
      float d = 0.f;
      if (e->pick(pickBox, d)) {
        const float px = float(d * zoom);
        out[2].push_back({SelectedEntity(e), px, 2, px, out[2].size()});
      }
    }
  }
}
} // namespace

void GlScene::gatherCandidates(RenderingEntitiesFlag flags, int x, int y, int width, int height, GlLayer* layer) {
  const bool want[PickCache::KINDS] = {(flags & RenderingNodes) != 0, (flags & RenderingEdges) != 0,
                                       (flags & RenderingSimpleEntities) != 0};
  std::vector<GlLayer*> scope;
  if (layer) {
    scope.push_back(layer);
  } else {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if ((*it)->isVisible()) scope.push_back(*it);
  }
  // The remembered finds hold while the scene would draw the same picture.
  PickCache& cache = *pickCache;
  // The state leaves hidden layers out: a question about one of them is not remembered.
  const bool stateKnown = getDrawingState(cache.currentState) && (!layer || layer->isVisible());
  if (!cache.kept || !stateKnown || cache.currentState != cache.state || cache.x != x || cache.y != y ||
      cache.width != width || cache.height != height) {
    cache.layers.clear();
    cache.state.swap(cache.currentState);
    cache.x = x;
    cache.y = y;
    cache.width = width;
    cache.height = height;
  }
  cache.kept = stateKnown;
  bool looked = false;
  for (GlLayer* l : scope) {
    PickCache::LayerFinds& finds = cache.finds(l);
    bool missing[PickCache::KINDS];
    bool anyMissing = false;
    for (int k = 0; k < PickCache::KINDS; ++k) {
      missing[k] = want[k] && !finds.gathered[k];
      anyMissing = anyMissing || missing[k];
    }
    if (anyMissing) {
      pickInLayer(l, missing, x, y, width, height, finds.found);
      for (int k = 0; k < PickCache::KINDS; ++k) finds.gathered[k] = finds.gathered[k] || missing[k];
      looked = true;
    }
  }
  if (looked) ++picks;
  // Layer by layer in scope order: within a kind, the order of one gathering of them all (kinds
  // never compare by order).
  std::vector<Candidate>& found = cache.answer;
  found.clear();
  for (GlLayer* l : scope) {
    const PickCache::LayerFinds& finds = cache.finds(l);
    for (int k = 0; k < PickCache::KINDS; ++k)
      if (want[k])
        for (const Candidate& c : finds.found[k]) {
          found.push_back(c);
          found.back().order = found.size();
        }
  }
  if (!stateKnown) cache.layers.clear();
}

bool GlScene::selectEntities(RenderingEntitiesFlag flags, int x, int y, int width, int height, GlLayer* layer,
                             std::vector<SelectedEntity>& result) {
  gatherCandidates(flags, x, y, std::max(1, width), std::max(1, height), layer);
  // Gathered anew for every question: sorted in place, its room kept for the next pick.
  std::vector<Candidate>& found = pickCache->answer;
  std::sort(found.begin(), found.end(), nearer);
  for (const Candidate& c : found) result.push_back(c.entity);
  return !found.empty();
}

bool GlScene::selectNearestEntity(RenderingEntitiesFlag flags, int x, int y, int width, int height, GlLayer* layer,
                                  const std::function<bool(const SelectedEntity&)>& accept,
                                  SelectedEntity& nearest, float* distance) {
  gatherCandidates(flags, x, y, std::max(1, width), std::max(1, height), layer);
  const std::vector<Candidate>& found = pickCache->answer;
  const Candidate* best = nullptr;
  for (const Candidate& c : found)
    if ((!best || nearer(c, *best)) && accept(c.entity)) best = &c;
  if (!best) return false;
  nearest = best->entity;
  if (distance) *distance = best->distance;
  return true;
}

} // namespace zvr
