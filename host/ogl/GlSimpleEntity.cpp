/*
 * Detaches a dying entity from its layers and provides the default pick, a 2D test against the
 * bounding box.
 */
#include "host/ogl/GlSimpleEntity.h"

#include "host/ogl/GlLayer.h"

#include <algorithm>
#include <cmath>

namespace zvr {

GlSimpleEntity::~GlSimpleEntity() {
  // Leave every layer that still holds this entity; entityDestroyed edits `parents`.
  while (!parents.empty()) parents.back()->entityDestroyed(this);
}

bool GlSimpleEntity::pick(const BoundingBox& pickBox, float& distance) {
  const BoundingBox box = getBoundingBox();
  if (!box.isValid() || !pickBox.isValid()) return false;
  const Coord c = pickBox.center();
  float d2 = 0.f;
  bool overlaps = true;
  // Touching boxes overlap, and z is ignored. The distance is set even on a miss: box 0..10 on
  // both axes, pick centre (13, 14), gives 5.
  for (unsigned int i = 0; i < 2; ++i) {
    if (pickBox[1][i] < box[0][i] || pickBox[0][i] > box[1][i]) overlaps = false;
    const float nearest = std::min(std::max(c[i], box[0][i]), box[1][i]);
    d2 += (c[i] - nearest) * (c[i] - nearest);
  }
  distance = std::sqrt(d2);
  return overlaps;
}

} // namespace zvr
