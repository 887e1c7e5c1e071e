#pragma once

#include "host/ogl/Camera.h"

#include <string>
#include <utility>
#include <vector>

namespace zvr {

class GlScene;
class GlSimpleEntity;

/// Named entities drawn in order (the order of addGlEntity) with the layer's own camera.
///
/// Ownership: a layer never deletes its entities (see GlSimpleEntity); the scene owns its
/// layers. getCamera() returns a reference to the layer's camera, so both
/// `new Camera(layer->getCamera())` and `*copy = layer->getCamera()` copy it, and
/// `layer->getCamera().zoom(2)` moves the layer's view.
class GlLayer {
public:
  explicit GlLayer(const std::string& name, GlScene* scene = nullptr);
  GlLayer(const GlLayer&) = delete;
  GlLayer& operator=(const GlLayer&) = delete;
  virtual ~GlLayer();

  const std::string& getName() const { return name; }
  GlScene* getScene() const { return scene; }

  Camera& getCamera() { return camera; }
  const Camera& getCamera() const { return camera; }
  /// Copies `c` into the layer's camera; the camera keeps this layer's scene.
  void setCamera(const Camera& c);

  /// Registers `entity` under `name`, after the others. A previous entity of that name is
  /// unregistered first (not deleted). A null entity is refused with a warning. Linear in the
  /// number of entities.
  void addGlEntity(GlSimpleEntity* entity, const std::string& name);
  /// The entity registered under `name`, or null. Linear in the number of entities.
  GlSimpleEntity* findGlEntity(const std::string& name) const;
  /// Unregisters the entity of that name without deleting it (nothing when absent).
  void deleteGlEntity(const std::string& name);
  /// Unregisters every occurrence of `entity` without deleting it.
  void deleteGlEntity(GlSimpleEntity* entity);
  /// Unregisters every entity (none is deleted).
  void clear();
  /// The registered entities with their names, in drawing order.
  const std::vector<std::pair<std::string, GlSimpleEntity*>>& getGlEntities() const { return entities; }

  bool isVisible() const { return visible; }
  void setVisible(bool v) { visible = v; }

  /// Makes the camera current and draws the visible entities in order.
  void draw(float lod = 0.f);

  /// Scene box of the visible entities.
  BoundingBox getBoundingBox() const;

private:
  friend class GlSimpleEntity;
  friend class GlScene;
  void entityDestroyed(GlSimpleEntity* entity);
  void removeAt(std::size_t index);

  std::string name;
  GlScene* scene;
  Camera camera;
  bool visible = true;
  std::vector<std::pair<std::string, GlSimpleEntity*>> entities;
};

} // namespace zvr
