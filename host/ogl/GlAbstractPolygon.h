#pragma once

#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/ogl/GlSimpleEntity.h"

#include <vector>

namespace zvr {

/// A convex polygon in the scene's x-y plane: a fill and an outline, each with one colour.
/// Drawn translucent when a colour's alpha is below 255 (blending is switched on for that
/// draw and restored afterwards). The fill is drawn counter-clockwise whatever the order of
/// the points, so face culling never hides it.
class GlAbstractPolygon : public GlSimpleEntity {
public:
  GlAbstractPolygon();
  ~GlAbstractPolygon() override;

  /// Draws the polygon with the current matrices (the camera is not made current here).
  /// Linear in the number of points.
  void draw(float lod, Camera* camera) override;
  bool pick(const BoundingBox& pickBox, float& distance) override;

  const std::vector<Coord>& getPoints() const { return points; }
  void setPoints(const std::vector<Coord>& pts);

  Color getFillColor() const { return fillColor; }
  void setFillColor(const Color& c) { fillColor = c; }
  Color getOutlineColor() const { return outlineColor; }
  void setOutlineColor(const Color& c) { outlineColor = c; }
  bool isFilled() const { return filled; }
  void setFilled(bool f) { filled = f; }
  bool isOutlined() const { return outlined; }
  void setOutlined(bool o) { outlined = o; }
  /// Outline width in pixels (1 by default).
  float getOutlineWidth() const { return outlineWidth; }
  void setOutlineWidth(float w) { outlineWidth = w; }

protected:
  std::vector<Coord> points;
  Color fillColor;
  Color outlineColor;
  bool filled = true;
  bool outlined = false;
  float outlineWidth = 1.0f;
};

} // namespace zvr
