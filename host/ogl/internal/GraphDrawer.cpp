#include "host/ogl/internal/GraphDrawer.h"

#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlyphShapes.h"
#include "host/ogl/internal/GlTextAtlas.h"
#include "host/ogl/internal/GlTextureCache.h"
#include "host/ogl/internal/GraphPicker.h"

#include <QStringList>
#include <QtGlobal>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zvr {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Nodes below this many pixels across are drawn as points.
constexpr float pointNodePixels = 3.f;
// Outlines are drawn on nodes at least this many pixels across.
constexpr float outlineNodePixels = 5.f;
// Extremities shorter than this many pixels are not drawn.
constexpr float minExtremityPixels = 3.f;
// How far beyond its node a label is looked for, in pixels.
constexpr double labelReachPixels = 300.0;
// Smooth lines cost software renderers about double: beyond this many edge segments in a frame
// (a dense view, where aliasing hardly shows) lines are drawn aliased.
constexpr std::size_t maxSmoothSegments = 100000;
// Gap between a node and a label beside it, in pixels.
constexpr float labelGapPixels = 2.f;

int circleSegmentsFor(float diameterPixels) {
  return std::max(8, std::min(64, int(diameterPixels * 0.5f) + 6));
}

bool overlaps(const BoundingBox& visible, float cx, float cy, float ex, float ey) {
  return cx + ex >= visible[0][0] && cx - ex <= visible[1][0] && cy + ey >= visible[0][1] && cy - ey <= visible[1][1];
}

// Pixels per scene unit and the visible scene box, from the camera or, without one, from the
// current GL matrices (an orthographic projection without rotation is assumed).
void currentView(Camera* camera, double& zoom, BoundingBox& visible) {
  if (camera) {
    zoom = camera->getZoomFactor();
    visible = camera->getVisibleBox();
    return;
  }
  GLdouble projection[16], modelView[16];
  GLint viewport[4];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Combined x and y scale and offset (column-major).
  const double sx = projection[0] * modelView[0], sy = projection[5] * modelView[5];
  const double ox = projection[0] * modelView[12] + projection[12];
  const double oy = projection[5] * modelView[13] + projection[13];
  zoom = std::abs(sx) * viewport[2] / 2.0;
  if (!(zoom > 0.0) || !std::isfinite(zoom)) zoom = 1.0;
  const double x0 = (-1.0 - ox) / sx, x1 = (1.0 - ox) / sx, y0 = (-1.0 - oy) / sy, y1 = (1.0 - oy) / sy;
  visible = BoundingBox(Coord(float(std::min(x0, x1)), float(std::min(y0, y1)), -1.f),
                        Coord(float(std::max(x0, x1)), float(std::max(y0, y1)), 1.f));
}

void setStencil(int value) {
  glStencilFunc(GL_LEQUAL, value, 0xFFFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

} // namespace

GraphDrawer::GraphDrawer(GlGraphComposite* c) : composite(c) {}
GraphDrawer::~GraphDrawer() = default;

const std::vector<UnitPoint>& GraphDrawer::shapeOf(int shape, int circleSegments) {
  if (isRoundShape(shape)) shape = NodeShape::CIRCLE;
  else circleSegments = 0;
  if (shape < 0 || shape >= cachedShapes || circleSegments < 0 || circleSegments >= cachedSegments)
    return unitShape(shape, circleSegments);
  const std::vector<UnitPoint>*& cached = shapeCache[shape][circleSegments];
  if (!cached) cached = &unitShape(shape, circleSegments);
  return *cached;
}

void GraphDrawer::addShape(Vertices& fill, const std::vector<UnitPoint>& poly, const NodeGeometry& g, const Color& c) {
  // A fan as separate triangles, so that every shape goes in one array.
  const Coord first = g.toScene(poly[0].x, poly[0].y);
  Coord previous = g.toScene(poly[1].x, poly[1].y);
  for (std::size_t i = 2; i < poly.size(); ++i) {
    const Coord next = g.toScene(poly[i].x, poly[i].y);
    fill.add(first[0], first[1], c);
    fill.add(previous[0], previous[1], c);
    fill.add(next[0], next[1], c);
    previous = next;
  }
}

void GraphDrawer::addTexturedShape(TexturedVertices& fill, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                                   const Color& c) {
  // The image covers the node's box, upright in the node's frame (top of the image at +y).
  auto vertex = [&](const UnitPoint& u) {
    const Coord p = g.toScene(u.x, u.y);
    fill.xy.insert(fill.xy.end(), {p[0], p[1]});
    fill.uv.insert(fill.uv.end(), {(u.x + 1.f) * 0.5f, (1.f - u.y) * 0.5f});
    fill.rgba.insert(fill.rgba.end(), {c[0], c[1], c[2], c[3]});
  };
  for (std::size_t i = 2; i < poly.size(); ++i) {
    vertex(poly[0]);
    vertex(poly[i - 1]);
    vertex(poly[i]);
  }
}

void GraphDrawer::addOutline(float widthPixels, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                             const Color& c) {
  Vertices& v = outlines[std::max(1.f, std::round(widthPixels * 2.f) / 2.f)];
  Coord previous = g.toScene(poly.back().x, poly.back().y);
  for (const UnitPoint& p : poly) {
    const Coord next = g.toScene(p.x, p.y);
    v.add(previous[0], previous[1], c);
    v.add(next[0], next[1], c);
    previous = next;
  }
}

void GraphDrawer::buildEdges(double zoom, const BoundingBox& visible, bool useIndex) {
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();
  const GlGraphInputData& data = *composite->getInputData();
  Graph* graph = composite->getGraph();
  const ColorProperty* colors = data.getElementColor();
  const BooleanProperty* selected = data.getElementSelected();
  const IntegerProperty* srcShapes = data.getElementSrcAnchorShape();
  const IntegerProperty* tgtShapes = data.getElementTgtAnchorShape();
  const SizeProperty* srcSizes = data.getElementSrcAnchorSize();
  const SizeProperty* tgtSizes = data.getElementTgtAnchorSize();
  const StringProperty* labels = data.getElementLabel();
  const bool arrows = params.isEdgeArrows();
  const bool selection = params.isDisplaySelection();
  const Color selectionColor = params.getSelectionColor();
  const bool edgeLabelsOn = params.isViewEdgeLabel() && GlTextAtlas::available();
  const float pixel = float(1.0 / zoom);

  // Places extremity `shape` at the end `tip` of the segment from `from`, pointing at `tip`;
  // returns where the line should end instead of `tip`.
  auto extremity = [&](int shape, const Size& size, const Coord& from, Coord tip, node endNode, const Color& c) {
    if (shape == EdgeExtremityShape::NONE) return tip;
    const float arrowLength = std::abs(size[0]), arrowWidth = std::abs(size[1]);
    if (arrowLength * zoom < minExtremityPixels) return tip; // too small to see: skip the geometry
    const NodeGeometry end = nodeGeometry(data, endNode);
    tip = shapeBoundaryTowards(end, from);
    const float dx = tip[0] - from[0], dy = tip[1] - from[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.f || arrowLength > 0.5f * length) return tip;
    const float ux = dx / length, uy = dy / length;
    const Coord center(tip[0] - ux * arrowLength * 0.5f, tip[1] - uy * arrowLength * 0.5f, tip[2]);
    const NodeGeometry g = orientedGeometry(center, arrowWidth * 0.5f, arrowLength * 0.5f, ux, uy, shape);
    addShape(extremityFills, shapeOf(shape, 12), g, c);
    return Coord(tip[0] - ux * arrowLength, tip[1] - uy * arrowLength, tip[2]);
  };

  auto drawEdge = [&](edge e) {
    edgePolyline(data, *graph, e, polyline);
    float minX = polyline[0][0], maxX = minX, minY = polyline[0][1], maxY = minY;
    for (const Coord& p : polyline) {
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return; // an end at no real place
      minX = std::min(minX, p[0]);
      maxX = std::max(maxX, p[0]);
      minY = std::min(minY, p[1]);
      maxY = std::max(maxY, p[1]);
    }
    // Written so that coordinates that are not numbers cull the edge.
    if (!(maxX >= visible[0][0] && minX <= visible[1][0] && maxY >= visible[0][1] && minY <= visible[1][1])) return;
    const bool isSelected = selection && selected->getEdgeValue(e);
    const Color c = isSelected ? selectionColor : colors->getEdgeValue(e);
    // Edges shorter than a pixel on screen are a dot under their nodes: skip their extremities.
    if (arrows && (maxX - minX) + (maxY - minY) > 4.f * pixel) {
      const std::pair<node, node>& ends = graph->ends(e);
      const std::size_t last = polyline.size() - 1;
      if (ends.first != ends.second || last > 1) {
        const int tgtShape = tgtShapes->getEdgeValue(e);
        if (tgtShape != EdgeExtremityShape::NONE)
          polyline[last] = extremity(tgtShape, tgtSizes->getEdgeValue(e), polyline[last - 1], polyline[last],
                                     ends.second, c);
        const int srcShape = srcShapes->getEdgeValue(e);
        if (srcShape != EdgeExtremityShape::NONE)
          polyline[0] = extremity(srcShape, srcSizes->getEdgeValue(e), polyline[1], polyline[0], ends.first, c);
      }
    }
    ++edgeCount;
    Vertices& lines = isSelected ? selectedEdgeLines : edgeLines;
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
      lines.add(polyline[i][0], polyline[i][1], c);
      lines.add(polyline[i + 1][0], polyline[i + 1][1], c);
    }
    if (edgeLabelsOn) {
      const std::string& text = labels->getEdgeValue(e);
      if (!text.empty()) {
        // The middle of the polyline by length.
        float total = 0.f;
        for (std::size_t i = 0; i + 1 < polyline.size(); ++i) total += polyline[i].dist(polyline[i + 1]);
        float half = total / 2.f;
        Coord middle = polyline[0];
        for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
          const float d = polyline[i].dist(polyline[i + 1]);
          if (half <= d && d > 0.f) {
            middle = polyline[i] + (polyline[i + 1] - polyline[i]) * (half / d);
            break;
          }
          half -= d;
        }
        LabelJob job;
        job.text = QString::fromStdString(text);
        job.family = QString::fromStdString(data.getElementFont()->getEdgeValue(e));
        job.center = middle;
        job.extentX = job.extentY = 0.f;
        job.position = LabelPosition::CENTER;
        const int fontSize = data.getElementFontSize()->getEdgeValue(e);
        job.pixelHeight = params.isLabelsFixedSize() ? float(fontSize) : float(fontSize * zoom);
        job.color = data.getElementLabelColor()->getEdgeValue(e);
        edgeLabels.push_back(job);
      }
    }
  };
  if (useIndex) {
    for (unsigned int id : visibleEdges)
      if (graph->isElement(edge(id))) drawEdge(edge(id));
  } else {
    for (edge e : iterate(graph->getEdges())) drawEdge(e);
  }
}

void GraphDrawer::buildNodes(double zoom, const BoundingBox& visible, bool useIndex) {
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();
  const GlGraphInputData& data = *composite->getInputData();
  Graph* graph = composite->getGraph();
  const ColorProperty* colors = data.getElementColor();
  const ColorProperty* borderColors = data.getElementBorderColor();
  const DoubleProperty* borderWidths = data.getElementBorderWidth();
  const BooleanProperty* selected = data.getElementSelected();
  const StringProperty* labels = data.getElementLabel();
  const StringProperty* textures = data.getElementTexture();
  const bool selection = params.isDisplaySelection();
  const Color selectionColor = params.getSelectionColor();
  const bool labelsOn = params.isViewNodeLabel() && GlTextAtlas::available();
  const float labelMargin = float(labelReachPixels / zoom);

  auto drawNode = [&](node n) {
    const NodeGeometry g = nodeGeometry(data, n);
    const float ex = g.extentX(), ey = g.extentY();
    const bool onScreen = overlaps(visible, g.center[0], g.center[1], ex, ey);
    const bool isSelected = selection && selected->getNodeValue(n);
    const float diameter = float(2.f * std::max(g.halfWidth, g.halfHeight) * zoom);
    if (onScreen) {
      ++nodeCount;
      const Color fill = colors->getNodeValue(n);
      if (diameter < pointNodePixels) {
        Vertices& points = diameter < 1.5f ? smallPoints : largePoints;
        points.add(g.center[0], g.center[1], isSelected ? selectionColor : fill);
      } else {
        const std::vector<UnitPoint>& poly = shapeOf(g.shape, circleSegmentsFor(diameter));
        const std::string& texture = textures->getNodeValue(n);
        if (texture.empty())
          addShape(nodeFills, poly, g, fill);
        else
          addTexturedShape(texturedFills[texture], poly, g, fill);
        if (isSelected) {
          addOutline(std::max(2.f, float(borderWidths->getNodeValue(n)) + 1.f), poly, g, selectionColor);
        } else if (diameter >= outlineNodePixels) {
          const float width = float(borderWidths->getNodeValue(n));
          if (width > 0.f) addOutline(width, poly, g, borderColors->getNodeValue(n));
        }
      }
    }
    // A label may reach beyond its node: look a little past the visible box.
    if (labelsOn && 2.f * ey * zoom >= params.getLabelMinNodePixelSize() &&
        overlaps(visible, g.center[0], g.center[1], ex + labelMargin, ey + labelMargin)) {
      const std::string& text = labels->getNodeValue(n);
      if (text.empty()) return;
      LabelJob job;
      job.text = QString::fromStdString(text);
      job.family = QString::fromStdString(data.getElementFont()->getNodeValue(n));
      job.center = g.center;
      job.extentX = ex;
      job.extentY = ey;
      job.position = data.getElementLabelPosition()->getNodeValue(n);
      const int fontSize = data.getElementFontSize()->getNodeValue(n);
      job.pixelHeight = params.isLabelsFixedSize() ? float(fontSize) : float(fontSize * zoom);
      job.color = data.getElementLabelColor()->getNodeValue(n);
      nodeLabels.push_back(job);
    }
  };
  if (useIndex) {
    for (unsigned int id : visibleNodes)
      if (graph->isElement(node(id))) drawNode(node(id));
  } else {
    // A full scan also learns where the nodes lie, for deciding when culling pays.
    scannedExtent = BoundingBox();
    for (node n : iterate(graph->getNodes())) {
      drawNode(n);
      scannedExtent.expand(data.getElementLayout()->getNodeValue(n));
    }
  }
}

void GraphDrawer::buildLabels(double zoom, const BoundingBox& visible) {
  GlTextAtlas* atlas = GlTextAtlas::current();
  if (!atlas) return;
  const float minPixels = composite->getRenderingParametersRef().getMinLabelPixelSize();
  const double pixel = 1.0 / zoom;
  // Snaps a scene coordinate to the pixel grid of the view, so that glyphs stay crisp.
  auto snapX = [&](double x) { return visible[0][0] + std::round((x - visible[0][0]) * zoom) * pixel; };
  auto snapY = [&](double y) { return visible[0][1] + std::round((y - visible[0][1]) * zoom) * pixel; };

  auto layout = [&](const std::vector<LabelJob>& jobs, TexturedVertices& out) {
    for (const LabelJob& job : jobs) {
      if (job.pixelHeight < minPixels || job.pixelHeight <= 0.f) continue;
      float ascent, descent;
      atlas->metrics(job.family, ascent, descent);
      // Scene units per base-size pixel.
      const double s = double(job.pixelHeight) / GlTextAtlas::basePixelSize * pixel;
      const QStringList lines = job.text.split('\n');
      std::vector<double> widths;
      double blockWidth = 0.0;
      for (const QString& line : lines) {
        double w = 0.0;
        for (QChar c : line) w += atlas->glyph(job.family, c).advance;
        widths.push_back(w * s);
        blockWidth = std::max(blockWidth, w * s);
      }
      const double lineHeight = (ascent + descent) * s;
      const double blockHeight = lineHeight * lines.size();
      const double gap = labelGapPixels * pixel;
      double left, top; // the block's top-left corner
      int align = 0;    // -1 left, 0 centre, 1 right
      switch (job.position) {
      case LabelPosition::TOP:
        left = job.center[0] - blockWidth / 2;
        top = job.center[1] + job.extentY + gap + blockHeight;
        break;
      case LabelPosition::BOTTOM:
        left = job.center[0] - blockWidth / 2;
        top = job.center[1] - job.extentY - gap;
        break;
      case LabelPosition::LEFT:
        left = job.center[0] - job.extentX - gap - blockWidth;
        top = job.center[1] + blockHeight / 2;
        align = 1;
        break;
      case LabelPosition::RIGHT:
        left = job.center[0] + job.extentX + gap;
        top = job.center[1] + blockHeight / 2;
        align = -1;
        break;
      default:
        left = job.center[0] - blockWidth / 2;
        top = job.center[1] + blockHeight / 2;
        break;
      }
      if (left > visible[1][0] || left + blockWidth < visible[0][0] || top < visible[0][1] ||
          top - blockHeight > visible[1][1])
        continue;
      for (int i = 0; i < lines.size(); ++i) {
        double penX = left + (align == 0 ? (blockWidth - widths[i]) / 2 : (align == 1 ? blockWidth - widths[i] : 0.0));
        const double baseline = snapY(top - ascent * s - i * lineHeight);
        penX = snapX(penX);
        for (QChar c : lines[i]) {
          const GlTextAtlas::Glyph& g = atlas->glyph(job.family, c);
          if (!c.isSpace()) {
            const float x0 = float(penX + g.left * s), x1 = float(penX + (g.left + g.width) * s);
            const float y0 = float(baseline + g.top * s), y1 = float(baseline + (g.top - g.height) * s);
            out.xy.insert(out.xy.end(), {x0, y0, x1, y0, x1, y1, x0, y1});
            out.uv.insert(out.uv.end(), {g.u0, g.v0, g.u1, g.v0, g.u1, g.v1, g.u0, g.v1});
            for (int k = 0; k < 4; ++k) out.rgba.insert(out.rgba.end(), {job.color[0], job.color[1], job.color[2], job.color[3]});
          }
          penX += g.advance * s;
        }
      }
    }
  };
  layout(edgeLabels, edgeLabelQuads);
  layout(nodeLabels, nodeLabelQuads);
}

void GraphDrawer::drawArrays(unsigned int mode, const Vertices& v) {
  if (v.xy.empty()) return;
  glVertexPointer(2, GL_FLOAT, 0, v.xy.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, v.rgba.data());
  glDrawArrays(mode, 0, GLsizei(v.count()));
}

void GraphDrawer::drawTexturedFills() {
  bool any = false;
  for (const auto& t : texturedFills) any = any || !t.second.xy.empty();
  if (!any) return;
  GlTextureCache* cache = GlTextureCache::current();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  for (const auto& t : texturedFills) {
    if (t.second.xy.empty()) continue;
    const GLuint id = cache->texture(t.first);
    if (id) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, id);
    }
    glVertexPointer(2, GL_FLOAT, 0, t.second.xy.data());
    glTexCoordPointer(2, GL_FLOAT, 0, t.second.uv.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, t.second.rgba.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(t.second.xy.size() / 2));
    if (id) {
      glBindTexture(GL_TEXTURE_2D, 0);
      glDisable(GL_TEXTURE_2D);
    }
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GraphDrawer::draw(Camera* camera, GraphDrawStatistics& stats) {
  stats = GraphDrawStatistics();
  Graph* graph = composite->getGraph();
  if (!graph) return;
  const Clock::time_point start = Clock::now();
  const GlGraphRenderingParameters& params = composite->getRenderingParametersRef();

  double zoom;
  BoundingBox visible;
  currentView(camera, zoom, visible);

  edgeLines.clear();
  selectedEdgeLines.clear();
  extremityFills.clear();
  nodeFills.clear();
  smallPoints.clear();
  largePoints.clear();
  for (auto& o : outlines) o.second.clear();
  for (auto& t : texturedFills) t.second.clear();
  nodeLabelQuads.clear();
  edgeLabelQuads.clear();
  nodeLabels.clear();
  edgeLabels.clear();
  nodeCount = edgeCount = 0;

  if ((params.isViewNodeLabel() || params.isViewEdgeLabel()) && !GlTextAtlas::available() && !warnedNoText) {
    qWarning("GlGraphComposite: no QGuiApplication in this process; labels are not drawn");
    warnedNoText = true;
  }
  // A zoomed-in view of a large graph: only the elements the picking index finds in the view
  // (with a margin for labels beside their nodes) are looked at.
  const double margin = (params.isViewNodeLabel() ? labelReachPixels : 0.0) / zoom;
  const BoundingBox reach(Coord(float(visible[0][0] - margin), float(visible[0][1] - margin), -1.f),
                          Coord(float(visible[1][0] + margin), float(visible[1][1] + margin), 1.f));
  const bool useIndex = composite->picker->elementsIn(reach, scannedExtent, visibleNodes, visibleEdges);
  if (params.isDisplayEdges()) buildEdges(zoom, visible, useIndex);
  if (params.isDisplayNodes()) buildNodes(zoom, visible, useIndex);
  stats.buildSeconds = secondsSince(start);

  const Clock::time_point glStart = Clock::now();
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT |
               GL_STENCIL_BUFFER_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_HINT_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
  glDisable(GL_DEPTH_TEST); // flat drawing: the order of the calls decides what is on top
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xFFFF);
  if (params.isAntialiased() && (edgeLines.count() + selectedEdgeLines.count()) / 2 <= maxSmoothSegments) {
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  } else {
    glDisable(GL_LINE_SMOOTH);
  }
  glDisable(GL_POINT_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);

  const float edgeWidth = std::max(1.f, params.getEdgeWidth());
  setStencil(params.getEdgesStencil());
  glLineWidth(edgeWidth);
  drawArrays(GL_LINES, edgeLines);
  glLineWidth(edgeWidth + 1.f);
  drawArrays(GL_LINES, selectedEdgeLines);
  drawArrays(GL_TRIANGLES, extremityFills);

  setStencil(params.getNodesStencil());
  drawArrays(GL_TRIANGLES, nodeFills);
  drawTexturedFills();
  for (const auto& o : outlines) {
    glLineWidth(o.first);
    drawArrays(GL_LINES, o.second);
  }
  glPointSize(1.f);
  drawArrays(GL_POINTS, smallPoints);
  glPointSize(2.f);
  drawArrays(GL_POINTS, largePoints);
  stats.glSeconds = secondsSince(glStart);

  if (!nodeLabels.empty() || !edgeLabels.empty()) {
    const Clock::time_point labelStart = Clock::now();
    buildLabels(zoom, visible);
    stats.buildSeconds += secondsSince(labelStart);
    const Clock::time_point labelGl = Clock::now();
    if (GlTextAtlas* atlas = GlTextAtlas::current()) {
      glEnable(GL_TEXTURE_2D);
      // Empty texels of the glyph quads neither blend nor mark the stencil buffer.
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0.f);
      atlas->bind();
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      auto drawQuads = [](const TexturedVertices& q) {
        if (q.xy.empty()) return;
        glVertexPointer(2, GL_FLOAT, 0, q.xy.data());
        glTexCoordPointer(2, GL_FLOAT, 0, q.uv.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, q.rgba.data());
        glDrawArrays(GL_QUADS, 0, GLsizei(q.xy.size() / 2));
      };
      setStencil(params.getEdgesLabelStencil());
      drawQuads(edgeLabelQuads);
      setStencil(params.getNodesLabelStencil());
      drawQuads(nodeLabelQuads);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    stats.glSeconds += secondsSince(labelGl);
  }
  stats.labelsDrawn = unsigned(nodeLabels.size() + edgeLabels.size());
  stats.nodesDrawn = nodeCount;
  stats.edgesDrawn = edgeCount;

  const Clock::time_point popStart = Clock::now();
  glPopClientAttrib();
  glPopAttrib();
  stats.glSeconds += secondsSince(popStart);
}

} // namespace zvr
