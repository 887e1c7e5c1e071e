#pragma once

#include "host/core/Color.h"
#include "host/ogl/Camera.h"
#include "host/ogl/SelectedEntity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zvr {

class GlGraphComposite;
class GlLayer;
class GlSimpleEntity;

/// Layers drawn in order, each through its camera, into one viewport. A layer "Main" always
/// exists (created with the scene, never removed); the scene owns its layers.
///
/// The graph composite: setGlGraphComposite registers the composite that draws the view's graph
/// as "graph" in "Main" and remembers it; getGlGraphComposite() keeps answering it even while
/// another entity is registered as "graph" (picking code swaps it temporarily). The scene never
/// deletes it; a composite that is deleted is forgotten.
///
/// Picks are remembered: the scene keeps what its last pick rectangle found (per layer and per
/// kind of entity) together with the drawing state it was found in (getDrawingState), and a
/// later question about the same rectangle in the same state is answered from it, whoever asks
/// (an interactor, then the status bar, for one pointer move). Any change of what is drawn
/// (camera, viewport, layers, entities, graph, properties) changes that state and so forgets
/// it; a scene whose state cannot be told remembers nothing.
class GlScene {
public:
  GlScene();
  GlScene(const GlScene&) = delete;
  GlScene& operator=(const GlScene&) = delete;
  virtual ~GlScene();

  /// The layer of that name, or null. Linear in the number of layers.
  GlLayer* getLayer(const std::string& name) const;
  /// The layer of that name, created (drawn after the existing ones) when absent.
  GlLayer* addLayer(const std::string& name);
  /// Deletes the layer of that name ("Main" excepted, with a warning). The layer's entities are
  /// only unregistered.
  void removeLayer(const std::string& name);
  /// The layers in drawing order.
  const std::vector<GlLayer*>& getLayers() const { return layers; }
  GlLayer* getMainLayer() const { return layers.front(); }

  /// Registers `composite` as "graph" in "Main" (replacing the previous one, which is only
  /// unregistered) and makes it the scene's graph composite. Null unregisters it.
  void setGlGraphComposite(GlGraphComposite* composite);
  GlGraphComposite* getGlGraphComposite() const { return graphComposite; }

  /// The window rectangle the scene draws into (pixels; see Camera for the conventions).
  void setViewport(int x, int y, int width, int height);
  void setViewport(const Viewport& v) { setViewport(v.x, v.y, v.width, v.height); }
  const Viewport& getViewport() const { return viewport; }

  void setBackgroundColor(const Color& c) { backgroundColor = c; }
  Color getBackgroundColor() const { return backgroundColor; }

  /// Draws the scene in the current GL context: sets the viewport, clears the colour (to the
  /// background), depth and stencil (to 0xFFFF) buffers, then draws the visible layers in
  /// order, each with its camera. Cost: that of the entities' draws.
  void draw();

  /// What draw() would draw, as numbers to compare with those of an earlier frame: the
  /// viewport, the background, each layer's visibility and camera, and each visible entity's
  /// visibility, stencil and drawing version (see GlSimpleEntity::getDrawingVersion). Equal
  /// states draw equal pictures. Returns false (and `state` is then meaningless) when a visible
  /// entity cannot tell its version. Linear in the number of layers and entities.
  bool getDrawingState(std::vector<std::uint64_t>& state) const;

  /// Frames the "Main" layer's camera on the box of Main's entities (nothing when empty).
  void centerScene();
  /// The box of the entities of every visible layer (each in its own scene coordinates).
  BoundingBox getBoundingBox() const;

  /// Appends to `result` the entities of the kinds in `flags` drawn in the window rectangle
  /// (x, y, width, height) (pixels, y down), in `layer` or, when null, in every visible layer:
  /// nodes and edges of the graph composites, and other simple entities. The rectangle is
  /// mapped through each layer's camera. Results are ordered nearest first: by the distance
  /// from the rectangle's centre to what is drawn, ties broken in favour of nodes (drawn over
  /// edges) and then of the node whose centre is nearer. Returns true when something was found.
  /// A width or height below 1 is taken as 1. The scene is not changed.
  /// Cost: for a graph composite, that of its spatial index (about the number of elements near
  /// the rectangle), after a first build linear in the graph's size.
  bool selectEntities(RenderingEntitiesFlag flags, int x, int y, int width, int height, GlLayer* layer,
                      std::vector<SelectedEntity>& result);
  /// The first entity selectEntities would list among those `accept` takes: sets `nearest` (and
  /// `distance`, when given, to its distance in pixels: 0 when the rectangle's centre is inside
  /// it) and returns true, or returns false leaving them as they were. The same picks, without
  /// ordering them all (a pick on a hub meets each of its edges): linear in the number found.
  bool selectNearestEntity(RenderingEntitiesFlag flags, int x, int y, int width, int height, GlLayer* layer,
                           const std::function<bool(const SelectedEntity&)>& accept, SelectedEntity& nearest,
                           float* distance = nullptr);

  /// How many pick questions (selectEntities, selectNearestEntity) looked up entities, not
  /// counting those answered wholly from the remembered pick. For tests and diagnostics.
  unsigned long getPickCount() const { return picks; }

private:
  struct PickCache;
  // Leaves in the cache's answer the candidates of `flags` in the rectangle, from the
  // remembered pick where it has them.
  void gatherCandidates(RenderingEntitiesFlag flags, int x, int y, int width, int height, GlLayer* layer);

  friend class GlLayer;
  // A registered entity is being destroyed: forget it if it is the graph composite.
  void entityDestroyed(GlSimpleEntity* entity);

  std::vector<GlLayer*> layers;
  GlGraphComposite* graphComposite = nullptr;
  Viewport viewport;
  Color backgroundColor{255, 255, 255, 255};
  std::unique_ptr<PickCache> pickCache;
  unsigned long picks = 0;
};

} // namespace zvr
