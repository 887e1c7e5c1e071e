#pragma once

#include "host/core/BoundingBox.h"

#include <cstdint>
#include <vector>

namespace zvr {

class Camera;
class GlLayer;

/// Something a layer draws. Layers never own their entities: whoever creates an entity keeps
/// it and deletes it. A deleted entity leaves every layer that still holds it, so a layer
/// never keeps a dangling pointer.
class GlSimpleEntity {
public:
  GlSimpleEntity() = default;
  GlSimpleEntity(const GlSimpleEntity&) = delete;
  GlSimpleEntity& operator=(const GlSimpleEntity&) = delete;
  virtual ~GlSimpleEntity();

  /// Draws the entity in the current GL context with the current matrices. `camera` (may be
  /// null) is the camera already made current by the caller; entities use it only for
  /// level-of-detail decisions and never call its initGl(). `lod` is a hint, unused by the
  /// entities of this library.
  virtual void draw(float lod, Camera* camera) = 0;

  /// Scene-space box of what draw() draws (invalid when it draws nothing).
  virtual BoundingBox getBoundingBox() { return boundingBox; }

  /// Whether a pick at the scene-space box `pickBox` hits the entity; `distance` receives the
  /// distance (scene units) from the box's centre to the entity. The default tests the
  /// bounding box.
  virtual bool pick(const BoundingBox& pickBox, float& distance);

  /// For keeping the drawing of a scene between frames: returns true and, in `version`, a
  /// number that changes (and never comes back, even in another entity) whenever what draw()
  /// draws for a given camera may change. False (the default): the entity cannot tell, and a
  /// scene holding it is drawn anew for every frame. Constant time.
  virtual bool getDrawingVersion(std::uint64_t& version) { return false; }

  bool isVisible() const { return visible; }
  void setVisible(bool v) { visible = v; }

  /// Stencil reference value the entity draws with (0xFFFF: loses against everything).
  int getStencil() const { return stencil; }
  void setStencil(int s) { stencil = s; }

  /// The layers holding this entity (maintained by GlLayer).
  const std::vector<GlLayer*>& getParentLayers() const { return parents; }

protected:
  BoundingBox boundingBox;
  bool visible = true;
  int stencil = 0xFFFF;

private:
  friend class GlLayer;
  std::vector<GlLayer*> parents;
};

} // namespace zvr
