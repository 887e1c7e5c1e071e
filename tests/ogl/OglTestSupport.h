#pragma once

#include "host/core/Graph.h"
#include "host/core/GraphDecorator.h"
#include "host/core/Properties.h"
#include "host/core/PropertyNames.h"

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace zvr {
namespace test {

/// A root graph with the drawing properties registered under their role names.
struct DrawnGraph {
  std::unique_ptr<Graph> graph{newGraph()};
  LayoutProperty* layout = graph->getLocalProperty<LayoutProperty>(propertyNames::LAYOUT);
  SizeProperty* size = graph->getLocalProperty<SizeProperty>(propertyNames::SIZE);
  ColorProperty* color = graph->getLocalProperty<ColorProperty>(propertyNames::COLOR);
  IntegerProperty* shape = graph->getLocalProperty<IntegerProperty>(propertyNames::SHAPE);

  node addNode(float x, float y, float w = 10.f, float h = 10.f) {
    const node n = graph->addNode();
    layout->setNodeValue(n, Coord(x, y, 0.f));
    size->setNodeValue(n, Size(w, h, 1.f));
    return n;
  }
};

/// A decorator that shows only some nodes of the graph it decorates, and the edges between them.
class FilteredView : public GraphDecorator {
public:
  FilteredView(Graph* g, std::set<unsigned int> shown) : GraphDecorator(g), shown(std::move(shown)) {}
  bool isElement(const node n) const override { return shown.count(n.id) != 0; }
  bool isElement(const edge e) const override {
    return graph_component->isElement(e) && isElement(source(e)) && isElement(target(e));
  }
  Iterator<node>* getNodes() const override {
    std::vector<node> v;
    for (node n : iterate(graph_component->getNodes()))
      if (isElement(n)) v.push_back(n);
    return new CopyIterator<node, std::vector<node>>(v);
  }
  Iterator<edge>* getEdges() const override {
    std::vector<edge> v;
    for (edge e : iterate(graph_component->getEdges()))
      if (isElement(e)) v.push_back(e);
    return new CopyIterator<edge, std::vector<edge>>(v);
  }
  Iterator<edge>* getInOutEdges(const node n) const override {
    std::vector<edge> v;
    for (edge e : iterate(graph_component->getInOutEdges(n)))
      if (isElement(e)) v.push_back(e);
    return new CopyIterator<edge, std::vector<edge>>(v);
  }
  unsigned int numberOfNodes() const override { return unsigned(shown.size()); }
  unsigned int numberOfEdges() const override {
    unsigned int count = 0;
    for (edge e : iterate(graph_component->getEdges())) count += isElement(e) ? 1 : 0;
    return count;
  }

private:
  std::set<unsigned int> shown;
};

/// A current GL context with an off-screen framebuffer (colour, depth and stencil) of the given
/// size, for drawing and reading pixels back. Requires the QGuiApplication of the test main.
class GlCanvas {
public:
  GlCanvas(int width, int height) : width(width), height(height) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    surface.setFormat(format);
    surface.create();
    context.setFormat(format);
    ok = context.create() && context.makeCurrent(&surface);
    if (!ok) return;
    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
    ok = fbo->isValid() && fbo->bind();
  }
  ~GlCanvas() {
    if (ok) context.makeCurrent(&surface);
    fbo.reset();
    context.doneCurrent();
  }
  bool isReady() const { return ok; }
  /// The framebuffer's colour channels as an image, y down (row 0 at the top, as window
  /// coordinates). Alpha is ignored, as a window shows it: blending leaves the buffer's alpha
  /// below 1, and un-premultiplying by it would change the colours.
  QImage read() {
    QImage image(width, height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored().convertToFormat(QImage::Format_RGBX8888).convertToFormat(QImage::Format_RGB32);
  }

  const int width, height;

private:
  QOffscreenSurface surface;
  QOpenGLContext context;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  bool ok = false;
};

/// Whether the pixel's colour is within `tolerance` of (r, g, b) on each channel.
inline ::testing::AssertionResult pixelNear(const QImage& image, int x, int y, int r, int g, int b,
                                            int tolerance = 8) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is outside the image";
  const QRgb p = image.pixel(x, y);
  if (std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance && std::abs(qBlue(p) - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is (" << qRed(p) << "," << qGreen(p) << ","
                                       << qBlue(p) << "), expected (" << r << "," << g << "," << b << ") +-"
                                       << tolerance;
}

/// Number of pixels in the rectangle whose colour is within `tolerance` of (r, g, b).
inline int countNear(const QImage& image, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 40) {
  int count = 0;
  for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
          std::abs(qBlue(p) - b) <= tolerance)
        ++count;
    }
  return count;
}

} // namespace test
} // namespace zvr
