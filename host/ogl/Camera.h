#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Coord.h"

namespace zvr {

class GlScene;

/// A rectangle of the window in pixels: x, y of its top-left corner, width, height.
struct Viewport {
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
  bool operator==(const Viewport& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const Viewport& o) const { return !(*this == o); }
};

/// A 2D camera: an orthographic view of the scene's x-y plane around a centre, at a zoom
/// factor, into the viewport of its scene.
///
/// Conventions:
/// - Zoom factor: pixels per scene unit (bigger is closer). Always positive.
/// - Screen coordinates are window pixels as Qt gives them: x to the right, y DOWNWARDS, the
///   origin at the top-left corner of the window, the viewport's corner at (x, y). Scene
///   coordinates have y upwards. worldTo2DScreen and screenTo3DWorld are inverse to each other
///   (up to float rounding); z passes through unchanged in both.
/// - The viewport is the scene's (GlScene::setViewport) when the camera has a scene, else the
///   camera's own (setViewport). glViewport receives it as is, so a non-zero y offset is only
///   meaningful when the viewport fills the window's height; views here use the whole window.
///
/// A camera is a plain value: copying or assigning copies the scene pointer, the centre, the
/// zoom factor and the own viewport. Every operation is constant time.
class Camera {
public:
  explicit Camera(GlScene* scene = nullptr);
  Camera(const Camera&) = default;
  Camera& operator=(const Camera&) = default;
  virtual ~Camera();

  GlScene* getScene() const { return scene; }
  void setScene(GlScene* s) { scene = s; }

  /// The viewport in use: the scene's, or the camera's own when it has no scene.
  Viewport getViewport() const;
  /// The camera's own viewport (used when it has no scene).
  void setViewport(const Viewport& viewport) { ownViewport = viewport; }

  /// Makes the camera current in the current GL context: glViewport, an orthographic
  /// projection and an identity model-view matrix (GL_MODELVIEW is left as the matrix mode).
  virtual void initGl() const;

  /// The scene point shown at `screenPoint` (window pixels, y down; z kept).
  Coord screenTo3DWorld(const Coord& screenPoint) const;
  /// The window pixel (y down) where `worldPoint` is shown; z kept.
  Coord worldTo2DScreen(const Coord& worldPoint) const;
  /// The scene box shown by the window rectangle (x, y, width, height), y down.
  BoundingBox screenRectToWorld(int x, int y, int width, int height) const;
  /// The scene box that the viewport shows (z from -1 to 1).
  BoundingBox getVisibleBox() const;

  /// Centres the camera on `box` and zooms so that it fits the viewport exactly on its
  /// tighter axis. A box of zero width and height only centres; an invalid box does nothing.
  void frame(const BoundingBox& box);
  /// The camera's centre and zoom factor after frame(box), without changing the camera.
  void framing(const BoundingBox& box, Coord& centerOut, double& zoomOut) const;

  Coord getCenter() const { return center; }
  void setCenter(const Coord& c) { center = c; }
  /// Pixels per scene unit.
  double getZoomFactor() const { return zoomFactor; }
  /// Sets the zoom factor; a value that is not positive and finite is ignored (with a warning).
  void setZoomFactor(double zoom);
  /// Multiplies the zoom factor by `factor` keeping the scene point under `aroundScreenPoint`
  /// (window pixels) where it is. A factor that is not positive and finite is ignored.
  void zoom(double factor, const Coord& aroundScreenPoint);
  /// Multiplies the zoom factor by `factor` around the viewport's centre.
  void zoom(double factor);
  /// Pans so that the scene moves by (screenDx, screenDy) pixels on the screen (y down): a
  /// drag of the mouse by that amount.
  void translate(double screenDx, double screenDy);

private:
  GlScene* scene;
  Viewport ownViewport;
  Coord center;
  double zoomFactor;
};

} // namespace zvr
