#pragma once

#include "host/core/BoundingBox.h"
#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/ogl/internal/ElementGeometry.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace zvr {

class Camera;
class GlGraphComposite;
struct GraphDrawStatistics;

/// Draws a composite's graph with client-side vertex arrays (OpenGL 1.1): one array per kind
/// of primitive (edge lines, shape fills, outlines by width, points for nodes under three
/// pixels, textured shapes by image, label glyph quads), refilled on every draw and kept between draws to avoid
/// reallocation. Level of detail: circles get more sides as they grow on screen, outlines are
/// drawn on nodes of at least five pixels, labels only when legible.
class GraphDrawer {
public:
  explicit GraphDrawer(GlGraphComposite* composite);
  ~GraphDrawer();

  void draw(Camera* camera, GraphDrawStatistics& statistics);

private:
  struct Vertices {
    std::vector<float> xy;
    std::vector<unsigned char> rgba;
    void clear() {
      xy.clear();
      rgba.clear();
    }
    void add(float x, float y, const Color& c) {
      xy.push_back(x);
      xy.push_back(y);
      rgba.insert(rgba.end(), {c[0], c[1], c[2], c[3]});
    }
    std::size_t count() const { return xy.size() / 2; }
  };
  struct TexturedVertices {
    std::vector<float> xy;
    std::vector<float> uv;
    std::vector<unsigned char> rgba;
    void clear() {
      xy.clear();
      uv.clear();
      rgba.clear();
    }
  };
  struct LabelJob {
    QString text;
    QString family;
    Coord center;
    float extentX, extentY; // half extents of what the label sits next to
    int position;
    float pixelHeight;
    Color color;
  };

  void buildEdges(double zoom, const BoundingBox& visible, bool useIndex);
  void buildNodes(double zoom, const BoundingBox& visible, bool useIndex);
  void buildLabels(double zoom, const BoundingBox& visible);
  void addShape(Vertices& fill, const std::vector<UnitPoint>& poly, const NodeGeometry& g, const Color& c);
  void addTexturedShape(TexturedVertices& fill, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                        const Color& c);
  void addOutline(float widthPixels, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                  const Color& c);
  void drawArrays(unsigned int mode, const Vertices& v);
  void drawTexturedFills();
  /// unitShape() without its lock, for the shapes and circle side counts drawn most.
  const std::vector<UnitPoint>& shapeOf(int shape, int circleSegments);

  GlGraphComposite* composite;
  Vertices edgeLines, selectedEdgeLines, extremityFills, nodeFills, smallPoints, largePoints;
  std::map<float, Vertices> outlines; // by width in pixels
  TexturedVertices nodeLabelQuads, edgeLabelQuads;
  std::map<std::string, TexturedVertices> texturedFills; // node shapes by texture file
  std::vector<LabelJob> nodeLabels, edgeLabels;
  std::vector<Coord> polyline;
  std::vector<unsigned int> visibleNodes, visibleEdges; // from the picking index
  BoundingBox scannedExtent; // node centres seen by the last full scan
  bool warnedNoText = false;
  unsigned int nodeCount = 0, edgeCount = 0;
  static constexpr int cachedShapes = 6, cachedSegments = 65;
  const std::vector<UnitPoint>* shapeCache[cachedShapes][cachedSegments] = {};
};

} // namespace zvr
