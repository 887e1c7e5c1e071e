#include "host/ogl/internal/GraphDrawer.h"

#include "host/core/Graph.h"
#include "host/core/Properties.h"
#include "host/core/PropertyNames.h"
#include "host/ogl/Camera.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/core/GlyphShapes.h"
#include "host/ogl/LegibleColor.h"
#include "host/ogl/internal/EdgeFans.h"
#include "host/ogl/internal/EdgeLabels.h"
#include "host/ogl/internal/GlTextAtlas.h"
#include "host/ogl/internal/GlTextureCache.h"
#include "host/ogl/internal/GraphPicker.h"
#include "host/ogl/internal/RecordDrawing.h"

#include <QStringList>
#include <QtGlobal>

#include <GL/gl.h>

#include <algorithm>
#include <array>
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
  // Compared before converting: a size that is not a finite number never becomes an int.
  if (!(diameterPixels < 116.f)) return 64;
  return std::max(8, int(diameterPixels * 0.5f) + 6);
}

// Samples per cubic piece of an edge drawn as a spline.
constexpr int splineSamples = 8;

// Replaces the polyline (ends and control points of cubic Bezier pieces: 3k + 1 points) by
// points along the curve.
void sampleSpline(std::vector<Coord>& polyline, std::vector<Coord>& scratch, int samples = splineSamples) {
  scratch.clear();
  scratch.push_back(polyline[0]);
  for (std::size_t i = 0; i + 3 < polyline.size(); i += 3) {
    const Coord& p0 = polyline[i];
    const Coord& p1 = polyline[i + 1];
    const Coord& p2 = polyline[i + 2];
    const Coord& p3 = polyline[i + 3];
    for (int k = 1; k <= samples; ++k) {
      const float t = float(k) / float(samples), u = 1.f - t;
      scratch.push_back(p0 * (u * u * u) + p1 * (3.f * u * u * t) + p2 * (3.f * u * t * t) + p3 * (t * t * t));
    }
  }
  polyline.swap(scratch);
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

bool sameParameters(const GlGraphRenderingParameters& a, const GlGraphRenderingParameters& b) {
  return a.isDisplayNodes() == b.isDisplayNodes() && a.isDisplayEdges() == b.isDisplayEdges() &&
         a.isViewNodeLabel() == b.isViewNodeLabel() && a.isViewEdgeLabel() == b.isViewEdgeLabel() &&
         a.isEdgeArrows() == b.isEdgeArrows() && a.isDisplaySelection() == b.isDisplaySelection() &&
         a.getSelectionColor() == b.getSelectionColor() && a.getEdgeWidth() == b.getEdgeWidth() &&
         a.isAntialiased() == b.isAntialiased() && a.getMinLabelPixelSize() == b.getMinLabelPixelSize() &&
         a.isLabelsFixedSize() == b.isLabelsFixedSize() && a.getLabelFontUnit() == b.getLabelFontUnit() &&
         a.getLabelMinNodePixelSize() == b.getLabelMinNodePixelSize() && a.isLegibleOn() == b.isLegibleOn() &&
         a.getLegibilityBackdrop() == b.getLegibilityBackdrop() &&
         a.getLegibilityContrast() == b.getLegibilityContrast() && a.isLabelPlates() == b.isLabelPlates() &&
         a.getLabelPlateColor() == b.getLabelPlateColor();
}

bool sameBox(const BoundingBox& a, const BoundingBox& b) {
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k)
      if (!(a[i][k] == b[i][k])) return false;
  return true;
}

// Line stipple patterns of the dashed (6 pixels on, 2 off) and dotted (2 on, 2 off) styles.
constexpr int DASH_PATTERN = 0x3F3F, DOT_PATTERN = 0x3333;
int dashOf(int style) {
  if (style & ElementStyle::DASHED) return DASH_PATTERN;
  if (style & ElementStyle::DOTTED) return DOT_PATTERN;
  return 0;
}
void setDash(int pattern) {
  if (pattern == 0) {
    glDisable(GL_LINE_STIPPLE);
    return;
  }
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, GLushort(pattern));
}

// Relative luminance of a colour seen over white, and the contrast ratio of two luminances.
double computeLuminance(const Color& c) {
  auto linear = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double a = c[3] / 255.0;
  auto over = [&](int i) { return c[i] * a + 255.0 * (1.0 - a); };
  return 0.2126 * linear(over(0)) + 0.7152 * linear(over(1)) + 0.0722 * linear(over(2));
}
// computeLuminance() remembered for the last few colours: a frame's labels ask it for the same
// few fills and inks again and again.
double luminance(const Color& c) {
  struct Entry {
    std::uint32_t key;
    double value;
    bool used;
  };
  thread_local Entry recent[16] = {};
  const std::uint32_t key = std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
  Entry& slot = recent[(key ^ (key >> 7) ^ (key >> 17)) & 15];
  if (!slot.used || slot.key != key) slot = Entry{key, computeLuminance(c), true};
  return slot.value;
}
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }
// Below this contrast ratio a label is hard to read on its fill: it is drawn black or white.
constexpr double minLabelContrast = 2.5;

void setStencil(int value) {
  glStencilFunc(GL_LEQUAL, value, 0xFFFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

} // namespace

GraphDrawer::GraphDrawer(GlGraphComposite* c) : composite(c) {}

const QString& GraphDrawer::familyOf(const std::string& name) {
  // Labels mostly share one font: its name is converted once.
  if (name != lastFamilyName || lastFamily.isNull()) {
    lastFamilyName = name;
    lastFamily = QString::fromStdString(name);
  }
  return lastFamily;
}

void GraphDrawer::LegiblePalette::reset(const GlGraphRenderingParameters& params) {
  on = params.isLegibleOn();
  backdrop = params.getLegibilityBackdrop();
  backdrop[3] = 255;
  ratio = params.getLegibilityContrast();
  memo.clear();
}

Color GraphDrawer::LegiblePalette::operator()(const Color& c) {
  // A transparent colour draws nothing: it stays so.
  if (!on || c[3] == 0) return c;
  const std::uint32_t key = std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
  auto found = memo.find(key);
  if (found != memo.end()) return found->second;
  const Color out = legibleColor(c, backdrop, ratio);
  memo.emplace(key, out);
  return out;
}
GraphDrawer::~GraphDrawer() { forgetAll(); }

void GraphDrawer::treatEvent(const Event& event) {
  changed = true;
  if (event.type() == Event::DELETED) {
    const auto gone = std::lower_bound(observed.begin(), observed.end(), event.sender());
    if (gone != observed.end() && *gone == event.sender()) observed.erase(gone);
    if (event.sender() == static_cast<Observable*>(styles)) styles = nullptr;
    if (event.sender() == static_cast<Observable*>(penWidths)) penWidths = nullptr;
    if (event.sender() == static_cast<Observable*>(justifications)) justifications = nullptr;
  }
}

void GraphDrawer::forgetAll() {
  for (Observable* o : observed) o->removeObserver(this);
  observed.clear();
}

void GraphDrawer::observeAll() {
  // Both sorted and without repeats: compared and told apart without a set per frame.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (wanted == observed) return;
  changed = true;
  for (Observable* o : observed)
    if (!std::binary_search(wanted.begin(), wanted.end(), o)) o->removeObserver(this);
  for (Observable* o : wanted)
    if (!std::binary_search(observed.begin(), observed.end(), o)) o->addObserver(this);
  observed = wanted;
}

void GraphDrawer::styleInputs(Graph* graph, IntegerProperty*& styles, DoubleProperty*& penWidths,
                              StringProperty*& justifications) {
  styles = nullptr;
  penWidths = nullptr;
  justifications = nullptr;
  if (!graph) return;
  if (graph->existProperty(propertyNames::LABEL_JUSTIFICATION))
    justifications = dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::LABEL_JUSTIFICATION));
  if (graph->existProperty(propertyNames::STYLE))
    styles = dynamic_cast<IntegerProperty*>(graph->getProperty(propertyNames::STYLE));
  if (graph->existProperty(propertyNames::PEN_WIDTH))
    penWidths = dynamic_cast<DoubleProperty*>(graph->getProperty(propertyNames::PEN_WIDTH));
}

bool GraphDrawer::geometryCurrent(Camera* camera, double zoom, const BoundingBox& visible) {
  (void)camera;
  const GlGraphInputData& data = *composite->getInputData();
  Graph* graph = composite->getGraph();
  styleInputs(graph, styles, penWidths, justifications);
  wanted.clear();
  wanted.push_back(graph);
  for (PropertyInterface* p : data.getPropertiesInUse()) wanted.push_back(p);
  if (styles) wanted.push_back(styles);
  if (penWidths) wanted.push_back(penWidths);
  if (justifications) wanted.push_back(justifications);
  if (StringProperty* records = RecordDrawing::labelsOf(graph)) wanted.push_back(records);
  if (LayoutProperty* places = EdgeLabels::placesOf(graph)) wanted.push_back(places);
  observeAll();
  GlTextAtlas* atlas = GlTextAtlas::available() ? GlTextAtlas::current() : nullptr;
  // A view of a graph may change what it shows without telling its observers: its counts at
  // least must be those the geometry was prepared for.
  const unsigned int nodes = graph->numberOfNodes(), edges = graph->numberOfEdges();
  const bool sameCounts = nodes == preparedNodes && edges == preparedEdges;
  preparedNodes = nodes;
  preparedEdges = edges;
  const bool current = prepared && !changed && sameCounts && zoom == preparedZoom && sameBox(visible, preparedVisible) &&
                       sameParameters(composite->getRenderingParametersRef(), preparedParameters) &&
                       data.getRoleVersion() == preparedRoleVersion && atlas == preparedAtlas &&
                       (!atlas || atlas->generation() == preparedAtlasGeneration);
  if (current) return true;
  prepared = true;
  changed = false;
  preparedZoom = zoom;
  preparedVisible = visible;
  preparedParameters = composite->getRenderingParametersRef();
  preparedRoleVersion = data.getRoleVersion();
  preparedAtlas = atlas;
  preparedAtlasGeneration = atlas ? atlas->generation() : 0;
  return false;
}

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

void GraphDrawer::addOutline(float widthPixels, int dash, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                             const Color& c) {
  Vertices& v = outlines[LineKey(std::max(1.f, std::round(widthPixels * 2.f) / 2.f), dash)];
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
  const LayoutProperty* labelPlaces = edgeLabelsOn ? EdgeLabels::placesOf(graph) : nullptr; // Graphviz's "lp"
  const double fontUnit = params.getLabelFontUnit();
  const float pixel = float(1.0 / zoom);
  const float baseEdgeWidth = std::max(1.f, params.getEdgeWidth());

  // Places extremity `shape` at the end of the polyline `pts` (its first point for the source
  // end), its tip on the outline of `endNode` as drawn; returns where the line should end
  // instead, and in `drop` how many points of that end it replaces. The head keeps its own size
  // (the edge's width and arrow size, never the node's) but shrinks to fit an edge shorter than
  // twice its length, so that short edges keep theirs.
  auto extremity = [&](int shape, const Size& size, const std::vector<Coord>& pts, bool atSource, node endNode,
                       const Color& c, float widthPixels, std::size_t& drop) -> Coord {
    const std::size_t n = pts.size();
    auto at = [&](std::size_t i) -> const Coord& { return atSource ? pts[i] : pts[n - 1 - i]; };
    drop = 1;
    const Coord end = at(0);
    float arrowLength = std::abs(size[0]), arrowWidth = std::abs(size[1]);
    if (!(arrowLength * zoom >= minExtremityPixels)) return end; // too small to see: skip the geometry
    const NodeGeometry g = nodeGeometry(data, endNode);
    // Aim from the nearest point outside the end's shape (a bend may lie inside it).
    std::size_t k = 1;
    while (k + 1 < n && distanceToShape(g, at(k)) <= 0.f) ++k;
    const Coord tip = shapeBoundaryTowards(g, at(k));
    // The length of the path back from the tip, as far as two heads need.
    float available = tip.dist(at(k));
    for (std::size_t j = k; available < 2.f * arrowLength && j + 1 < n; ++j) available += at(j).dist(at(j + 1));
    if (!(available > 0.f)) return end;
    if (arrowLength > 0.5f * available) {
      const float scale = 0.5f * available / arrowLength;
      arrowLength *= scale;
      arrowWidth *= scale;
      if (arrowLength * zoom < minExtremityPixels) return end;
    }
    // The base: the point of the path one head's length back from the tip (along the path).
    Coord base = at(k);
    float left = arrowLength;
    Coord from = tip;
    std::size_t j = k;
    for (;;) {
      const Coord& next = at(j);
      const float d = from.dist(next);
      if (d >= left || j + 1 >= n) {
        base = d > 0.f ? from + (next - from) * std::min(1.f, left / d) : next;
        break;
      }
      left -= d;
      from = next;
      ++j;
    }
    drop = j; // the points from the end up to (not including) at(j) lie within the head
    const float dx = tip[0] - base[0], dy = tip[1] - base[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.f)) {
      drop = 1;
      return end;
    }
    const float ux = dx / length, uy = dy / length;
    const Coord center(tip[0] - ux * arrowLength * 0.5f, tip[1] - uy * arrowLength * 0.5f, tip[2]);
    const NodeGeometry head = orientedGeometry(center, arrowWidth * 0.5f, arrowLength * 0.5f, ux, uy, shape);
    const std::vector<UnitPoint>& poly = shapeOf(shape, 12);
    if (EdgeExtremityShape::isOpenExtremity(shape))
      addOutline(std::max(1.f, widthPixels), 0, poly, head, c);
    else
      addShape(extremityFills, poly, head, c);
    // The line stops at the head's base (a vee's notch, the far side of a dot or an inverted head).
    const float back = shape == EdgeExtremityShape::VEE ? arrowLength * 0.7f : arrowLength;
    return Coord(tip[0] - ux * back, tip[1] - uy * back, tip[2]);
  };

  auto drawEdge = [&](edge e) {
    const int style = styles ? styles->getEdgeValue(e) : 0;
    if (style & ElementStyle::INVISIBLE) return;
    edgePolyline(data, *graph, e, polyline);
    if ((style & ElementStyle::SPLINE) && polyline.size() >= 4 && (polyline.size() - 1) % 3 == 0) {
      sampleSpline(polyline, splineScratch);
    } else if (polyline.size() == 2) {
      // No route of its own (a layout that gives positions only): a self-loop is drawn as a
      // loop beside its node, edges joining the same two nodes as curves fanned apart.
      unsigned int index, count;
      fans.rank(e, index, count);
      const std::pair<node, node>& ends = graph->ends(e);
      if (ends.first == ends.second) {
        selfLoopCurve(nodeGeometry(data, ends.first), index, polyline);
        sampleSpline(polyline, splineScratch, 3 * splineSamples);
      } else if (count > 1) {
        const NodeGeometry a = nodeGeometry(data, ends.first), b = nodeGeometry(data, ends.second);
        const bool forward = ends.first.id < ends.second.id;
        const Coord& left = forward ? a.center : b.center;
        const Coord& right = forward ? b.center : a.center;
        // Apart by a part of the smaller node, and never wider than the edge is long.
        const float smaller = std::min({a.halfWidth, a.halfHeight, b.halfWidth, b.halfHeight});
        const float length = a.center.dist(b.center);
        const float gap = std::min(0.8f * smaller, 0.6f * length / float(count));
        const float offset = (float(index) - float(count - 1) / 2.f) * gap;
        if (offset != 0.f && std::isfinite(offset)) {
          const Coord from = polyline[0], to = polyline[1]; // copies: the polyline is rewritten
          fannedCurve(from, to, left, right, offset, polyline);
          sampleSpline(polyline, splineScratch, 2 * splineSamples);
        }
      }
    }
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
    const Color c = legible(isSelected ? selectionColor : colors->getEdgeValue(e));
    float pen = penWidths ? float(penWidths->getEdgeValue(e)) : 1.f;
    if (!(pen >= 0.f) || !(pen <= 1000.f)) pen = 1.f;
    const float widthPixels = pen == 1.f ? baseEdgeWidth : std::max(1.f, std::round(baseEdgeWidth * pen * 2.f) / 2.f);
    // Edges shorter than a pixel on screen are a dot under their nodes: skip their extremities.
    if (arrows && (maxX - minX) + (maxY - minY) > 4.f * pixel) {
      const std::pair<node, node>& ends = graph->ends(e);
      const std::size_t last = polyline.size() - 1;
      if (ends.first != ends.second || last > 1) {
        const int tgtShape = tgtShapes->getEdgeValue(e);
        const int srcShape = srcShapes->getEdgeValue(e);
        Coord newLast = polyline[last], newFirst = polyline[0];
        std::size_t dropLast = 1, dropFirst = 1;
        if (tgtShape != EdgeExtremityShape::NONE)
          newLast = extremity(tgtShape, tgtSizes->getEdgeValue(e), polyline, false, ends.second, c, widthPixels,
                              dropLast);
        if (srcShape != EdgeExtremityShape::NONE)
          newFirst = extremity(srcShape, srcSizes->getEdgeValue(e), polyline, true, ends.first, c, widthPixels,
                               dropFirst);
        if (dropLast == 1 && dropFirst == 1) {
          polyline[last] = newLast;
          polyline[0] = newFirst;
        } else {
          // The points under a head go; the line ends at the heads' bases.
          splineScratch.clear();
          splineScratch.push_back(newFirst);
          for (std::size_t i = dropFirst; i + dropLast <= last; ++i) splineScratch.push_back(polyline[i]);
          splineScratch.push_back(newLast);
          polyline.swap(splineScratch);
        }
      }
    }
    ++edgeCount;
    const int dash = dashOf(style);
    Vertices& lines = isSelected ? selectedEdgeLines
                                 : (dash == 0 && widthPixels == baseEdgeWidth ? edgeLines
                                                                             : styledEdgeLines[LineKey(widthPixels, dash)]);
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
        job.family = familyOf(data.getElementFont()->getEdgeValue(e));
        job.center = EdgeLabels::centre(labelPlaces, e, polyline, middle);
        job.extentX = job.extentY = 0.f;
        job.position = LabelPosition::CENTER;
        const int fontSize = data.getElementFontSize()->getEdgeValue(e);
        job.pixelHeight = params.isLabelsFixedSize() ? float(fontSize) : float(fontSize * fontUnit * zoom);
        if (justifications) job.justification = QString::fromStdString(justifications->getEdgeValue(e));
        job.color = data.getElementLabelColor()->getEdgeValue(e);
        if (params.isLabelPlates()) {
          job.plate = true;
          job.color = legibleColor(job.color, compositeOver(params.getLabelPlateColor(), legible.backdrop),
                                   params.getLegibilityContrast());
        } else {
          job.color = legible(job.color);
        }
        job.ofNode = false;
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
  const double fontUnit = params.getLabelFontUnit();
  // Record nodes (RecordDrawing): separators drawn with the outline, a label per field.
  const StringProperty* recordLabels = RecordDrawing::labelsOf(graph);
  std::vector<Coord> recordSeparators;
  std::vector<RecordDrawing::FieldText> recordTexts;

  auto drawNode = [&](node n) {
    const int style = styles ? styles->getNodeValue(n) : 0;
    if (style & ElementStyle::INVISIBLE) return;
    const NodeGeometry g = nodeGeometry(data, n);
    const float ex = g.extentX(), ey = g.extentY();
    const bool onScreen = overlaps(visible, g.center[0], g.center[1], ex, ey);
    recordSeparators.clear();
    recordTexts.clear();
    const bool record = recordLabels && (onScreen || labelsOn) &&
                        RecordDrawing::layOut(recordLabels->getNodeValue(n), g, data.getElementFontSize()->getNodeValue(n),
                                              recordSeparators, recordTexts);
    const bool isSelected = selection && selected->getNodeValue(n);
    const float diameter = float(2.f * std::max(g.halfWidth, g.halfHeight) * zoom);
    const bool plain = g.shape == NodeShape::PLAIN;
    Color fill = legible(colors->getNodeValue(n));
    if (onScreen) {
      ++nodeCount;
      float width = float(borderWidths->getNodeValue(n));
      if (!(width >= 0.f) || !(width <= 1000.f)) width = 1.f;
      const bool outlined = diameter >= outlineNodePixels && width > 0.f && !plain;
      // An unfilled node shows only by its outline: without one it is drawn in the outline's colour.
      if ((style & ElementStyle::UNFILLED) && !outlined && !plain) fill = legible(borderColors->getNodeValue(n));
      if (diameter < pointNodePixels) {
        if (!plain || isSelected) {
          Vertices& points = diameter < 1.5f ? smallPoints : largePoints;
          points.add(g.center[0], g.center[1], isSelected ? legible(selectionColor) : fill);
        }
      } else {
        const std::vector<UnitPoint>& poly = shapeOf(g.shape, circleSegmentsFor(diameter));
        const std::string& texture = textures->getNodeValue(n);
        if (plain) {
          // Only the label: nothing to fill.
        } else if (texture.empty()) {
          addShape(nodeFills, poly, g, fill);
        } else {
          addTexturedShape(texturedFills[texture], poly, g, fill);
        }
        const int dash = dashOf(style);
        if (isSelected) {
          addOutline(std::max(2.f, width + 1.f), 0, poly, g, legible(selectionColor));
        } else if (outlined) {
          const Color outline = legible(borderColors->getNodeValue(n));
          addOutline(width, dash, poly, g, outline);
          if (g.shape == NodeShape::DOUBLE_CIRCLE) {
            // The inner ring, four points (pixels at 72 per inch) inside the outer one.
            const float inset = std::max(float(4.0 / 72.0), float((width + 2.f) / zoom));
            NodeGeometry inner = g;
            inner.halfWidth = std::max(0.f, g.halfWidth - inset);
            inner.halfHeight = std::max(0.f, g.halfHeight - inset);
            if (inner.halfWidth > 0.f && inner.halfHeight > 0.f) addOutline(width, dash, poly, inner, outline);
          }
        }
        if (record && (outlined || isSelected || plain)) { // the fields' separators, in the outline's pen
          Vertices& lines = outlines[LineKey(plain ? 1.f : std::max(1.f, std::round(width * 2.f) / 2.f), dash)];
          for (const Coord& p : recordSeparators) lines.add(p[0], p[1], legible(borderColors->getNodeValue(n)));
        }
      }
    }
    // A label may reach beyond its node: look a little past the visible box (a label fitted in
    // its node reaches no further than the node).
    const bool fitted = !params.isLabelsFixedSize() && !plain &&
                        data.getElementLabelPosition()->getNodeValue(n) == LabelPosition::CENTER;
    const float reach = fitted ? 0.f : labelMargin;
    if (labelsOn && 2.f * ey * zoom >= params.getLabelMinNodePixelSize() &&
        overlaps(visible, g.center[0], g.center[1], ex + reach, ey + reach)) {
      const std::string& text = labels->getNodeValue(n);
      if (text.empty()) return;
      LabelJob job;
      job.text = QString::fromStdString(text);
      job.family = familyOf(data.getElementFont()->getNodeValue(n));
      job.center = g.center;
      job.extentX = ex;
      job.extentY = ey;
      job.position = data.getElementLabelPosition()->getNodeValue(n);
      const int fontSize = data.getElementFontSize()->getNodeValue(n);
      job.pixelHeight = params.isLabelsFixedSize() ? float(fontSize) : float(fontSize * fontUnit * zoom);
      if (justifications) job.justification = QString::fromStdString(justifications->getNodeValue(n));
      job.color = data.getElementLabelColor()->getNodeValue(n);
      // Legible on the fill it sits on (a label inside a shape that is drawn).
      const bool onFill = job.position == LabelPosition::CENTER && !plain && onScreen;
      if (job.position == LabelPosition::CENTER && !params.isLabelsFixedSize() && !plain) {
        // Inside the shape's outline (the box, the ellipse or the diamond it is closest to).
        job.fitX = g.halfWidth;
        job.fitY = g.halfHeight;
        switch (g.shape) {
        case NodeShape::SQUARE:
        case NodeShape::ROUNDED_SQUARE: job.fit = LabelJob::BOX; break;
        case NodeShape::DIAMOND:
        case NodeShape::TRIANGLE:
        case NodeShape::INV_TRIANGLE: job.fit = LabelJob::DIAMOND; break;
        default: job.fit = LabelJob::ELLIPSE; break;
        }
      }
      if (legible.on && onFill && fill[3] == 255 && diameter >= pointNodePixels) {
        job.color = legibleColor(job.color, fill, legible.ratio);
      } else if (params.isLabelPlates()) {
        job.plate = true;
        job.color = legibleColor(job.color, compositeOver(params.getLabelPlateColor(), legible.backdrop),
                                 params.getLegibilityContrast());
      } else if (legible.on) {
        job.color = legible(job.color);
      } else if (onFill) {
        const Color under = isSelected ? fill : colors->getNodeValue(n);
        const double lu = luminance(under), lt = luminance(job.color);
        if (contrast(lu, lt) < minLabelContrast && job.color[3] > 0) {
          const Color ink = contrast(lu, 0.0) >= contrast(lu, 1.0) ? Color(0, 0, 0, 255) : Color(255, 255, 255, 255);
          job.color = ink;
        }
      }
      // Where the label leaves its fill (beside the node, or wider than it) it lies on the
      // backdrop: ink that vanishes there (white text on white) is outlined, or, off any fill,
      // drawn black or white.
      if (!job.plate && job.color[3] > 0) {
        const double lb = luminance(legible.backdrop), lt = luminance(job.color);
        job.inkReadsOffFill = contrast(lb, lt) >= minLabelContrast;
        const Color black(0, 0, 0, 255), white(255, 255, 255, 255);
        job.halo = contrast(lt, 0.0) >= contrast(lt, 1.0) ? black : white;
        if (!job.inkReadsOffFill && !onFill) {
          job.color = contrast(lb, 0.0) >= contrast(lb, 1.0) ? black : white;
          job.inkReadsOffFill = true;
        }
      }
      job.importance = std::isnan(diameter) ? 0.f : diameter; // a NaN would break the ordering
      job.degree = graph->deg(n);
      if (record) { // a label per field, fitted in it (RecordDrawing)
        for (const RecordDrawing::FieldText& f : recordTexts) {
          LabelJob field = job;
          field.text = QString::fromStdString(f.text);
          field.justification = QString::fromStdString(f.justification);
          field.center = f.center;
          field.extentX = field.fitX = f.halfWidth;
          field.extentY = field.fitY = f.halfHeight;
          if (field.fit != LabelJob::NONE) field.fit = LabelJob::BOX;
          nodeLabels.push_back(std::move(field));
        }
        return;
      }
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

  // Each label's block: lines, their widths, the top-left corner and the alignment.
  struct Block {
    const LabelJob* job;
    std::size_t firstLine, lineCount; // into the line arrays below
    std::size_t firstGlyph;           // into glyphRefs: the block's characters but line breaks
    double left, top, width, height, ascent, lineHeight, scale;
    int align; // -1 left, 0 centre, 1 right
    bool halo; // outlined: the ink may leave its fill and does not read on the backdrop
  };
  std::vector<Block> blocks;
  // Each line's first character and length in its label's text, and its width; the glyph of
  // each character, looked up once (valid while the atlas keeps its generation).
  std::vector<int> lineStarts, lineLengths;
  std::vector<double> lineWidths;
  std::vector<const GlTextAtlas::Glyph*> glyphRefs;
  const unsigned int atlasGeneration = atlas->generation();
  auto measure = [&](const std::vector<LabelJob>& jobs) {
    for (const LabelJob& job : jobs) {
      if (!(job.pixelHeight >= minPixels) || job.pixelHeight <= 0.f || !std::isfinite(job.pixelHeight)) continue;
      Block b;
      b.job = &job;
      float ascent, descent;
      atlas->metrics(job.family, ascent, descent);
      // Scene units per base-size pixel.
      double s = double(job.pixelHeight) / GlTextAtlas::basePixelSize * pixel;
      b.firstLine = lineStarts.size();
      b.firstGlyph = glyphRefs.size();
      double blockWidth = 0.0, w = 0.0;
      const QString& text = job.text;
      for (int i = 0, start = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
          lineStarts.push_back(start);
          lineLengths.push_back(i - start);
          lineWidths.push_back(w * s);
          blockWidth = std::max(blockWidth, w * s);
          w = 0.0;
          start = i + 1;
          continue;
        }
        const GlTextAtlas::Glyph& g = atlas->glyph(job.family, text[i]);
        glyphRefs.push_back(&g);
        w += g.advance;
      }
      b.lineCount = lineStarts.size() - b.firstLine;
      double blockHeight = (ascent + descent) * s * double(b.lineCount);
      // Shrunk to fit its shape: how much of the block's half extents the outline allows.
      double shrink = 1.0;
      if (job.fit != LabelJob::NONE && blockWidth > 0.0 && job.fitX > 0.f && job.fitY > 0.f) {
        const double u = blockWidth / 2 / job.fitX, v = blockHeight / 2 / job.fitY;
        const double reach = job.fit == LabelJob::BOX       ? std::max(u, v)
                             : job.fit == LabelJob::DIAMOND ? u + v
                                                            : std::sqrt(u * u + v * v);
        if (reach > 1.0) shrink = 1.0 / reach;
      }
      if (shrink < 1.0) {
        if (!(job.pixelHeight * shrink >= minPixels)) continue; // too small to read once it fits
        s *= shrink;
        blockWidth *= shrink;
        blockHeight *= shrink;
        for (std::size_t k = 0; k < b.lineCount; ++k) lineWidths[b.firstLine + k] *= shrink;
      }
      b.scale = s;
      b.ascent = ascent * s;
      b.lineHeight = (ascent + descent) * s;
      // A label larger than what it sits on, or beside it, lies partly on the backdrop.
      const bool leaves = job.position != LabelPosition::CENTER || blockWidth / 2 > job.extentX ||
                          blockHeight / 2 > job.extentY;
      b.halo = !job.inkReadsOffFill && leaves;
      const double gap = labelGapPixels * pixel;
      b.align = 0;
      switch (job.position) {
      case LabelPosition::TOP:
        b.left = job.center[0] - blockWidth / 2;
        b.top = job.center[1] + job.extentY + gap + blockHeight;
        break;
      case LabelPosition::BOTTOM:
        b.left = job.center[0] - blockWidth / 2;
        b.top = job.center[1] - job.extentY - gap;
        break;
      case LabelPosition::LEFT:
        b.left = job.center[0] - job.extentX - gap - blockWidth;
        b.top = job.center[1] + blockHeight / 2;
        b.align = 1;
        break;
      case LabelPosition::RIGHT:
        b.left = job.center[0] + job.extentX + gap;
        b.top = job.center[1] + blockHeight / 2;
        b.align = -1;
        break;
      default:
        b.left = job.center[0] - blockWidth / 2;
        b.top = job.center[1] + blockHeight / 2;
        break;
      }
      b.width = blockWidth;
      b.height = blockHeight;
      if (!std::isfinite(b.left) || !std::isfinite(b.top)) continue;
      if (b.left > visible[1][0] || b.left + blockWidth < visible[0][0] || b.top < visible[0][1] ||
          b.top - blockHeight > visible[1][1])
        continue;
      blocks.push_back(std::move(b));
    }
  };
  measure(nodeLabels);
  measure(edgeLabels);
  // Most important first: node labels by their node's size on screen, then degree; edge labels
  // after them. A label that would overlap one placed before is left out.
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
    if (a.job->ofNode != b.job->ofNode) return a.job->ofNode;
    if (a.job->importance != b.job->importance) return a.job->importance > b.job->importance;
    return a.job->degree > b.job->degree;
  });
  // Placed boxes in pixels from the visible box's corner, found through a grid of cells over the
  // view and one cell around it (a box beyond is counted in the cells of the view's edge).
  constexpr double cell = 64.0;
  std::vector<std::array<double, 4>> placed;
  auto cellRange = [&](double lo, double hi, long& a, long& b) {
    a = long(std::floor(std::max(-1e6, lo) / cell));
    b = long(std::floor(std::min(1e6, hi) / cell));
  };
  labelRectangles.clear();
  const double viewWidth = (visible[1][0] - visible[0][0]) * zoom, viewHeight = (visible[1][1] - visible[0][1]) * zoom;
  const long columns = long(std::ceil(std::min(1e5, viewWidth) / cell)) + 3;
  const long rows = long(std::ceil(std::min(1e5, viewHeight) / cell)) + 3;
  for (auto& c : labelCells) c.clear();
  labelCells.resize(std::size_t(columns * rows));
  auto cellAt = [&](long cx, long cy) -> std::vector<std::size_t>& {
    cx = std::clamp(cx + 1, 0L, columns - 1);
    cy = std::clamp(cy + 1, 0L, rows - 1);
    return labelCells[std::size_t(cy * columns + cx)];
  };
  for (const Block& b : blocks) {
    const double x0 = (b.left - visible[0][0]) * zoom, x1 = x0 + b.width * zoom;
    const double y1 = (b.top - visible[0][1]) * zoom, y0 = y1 - b.height * zoom;
    // Cells only where the view is: labels cut by its edges still meet there.
    long cx0, cx1, cy0, cy1;
    cellRange(std::max(x0, -cell), std::min(x1, viewWidth + cell), cx0, cx1);
    cellRange(std::max(y0, -cell), std::min(y1, viewHeight + cell), cy0, cy1);
    bool free = true;
    for (long cx = cx0; cx <= cx1 && free; ++cx)
      for (long cy = cy0; cy <= cy1 && free; ++cy) {
        for (std::size_t k : cellAt(cx, cy)) {
          const auto& r = placed[k];
          if (x0 < r[2] && r[0] < x1 && y0 < r[3] && r[1] < y1) {
            free = false;
            break;
          }
        }
      }
    if (!free) continue;
    placed.push_back({x0, y0, x1, y1});
    for (long cx = cx0; cx <= cx1; ++cx)
      for (long cy = cy0; cy <= cy1; ++cy) cellAt(cx, cy).push_back(placed.size() - 1);
    labelRectangles.insert(labelRectangles.end(), {float(x0), float(y0), float(x1), float(y1)});

    const LabelJob& job = *b.job;
    if (job.plate) {
      const Color plate = composite->getRenderingParametersRef().getLabelPlateColor();
      const float pad = float(2.0 * pixel);
      const float px0 = float(b.left) - pad, px1 = float(b.left + b.width) + pad;
      const float py1 = float(b.top) + pad, py0 = float(b.top - b.height) - pad;
      for (const auto& corner : {std::make_pair(px0, py0), std::make_pair(px1, py0), std::make_pair(px1, py1),
                                 std::make_pair(px0, py0), std::make_pair(px1, py1), std::make_pair(px0, py1)})
        labelPlates.add(corner.first, corner.second, plate);
    }
    TexturedVertices& out = job.ofNode ? nodeLabelQuads : edgeLabelQuads;
    const double s = b.scale;
    // An atlas emptied while measuring (to make room) voids the glyphs found before.
    const bool refsValid = atlas->generation() == atlasGeneration;
    // Glyphs of the block moved by (dx, dy) scene units, in `ink`.
    auto addGlyphs = [&](double dx, double dy, const Color& ink) {
      std::size_t glyphIndex = b.firstGlyph;
      for (std::size_t i = 0; i < b.lineCount; ++i) {
        int align = b.align;
        if (int(i) < job.justification.size()) {
          const QChar j = job.justification[int(i)];
          align = j == 'l' ? -1 : j == 'r' ? 1 : 0;
        }
        const double lineWidth = lineWidths[b.firstLine + i];
        double penX = b.left + (align == 0 ? (b.width - lineWidth) / 2 : (align == 1 ? b.width - lineWidth : 0.0));
        const double baseline = snapY(b.top - b.ascent - double(i) * b.lineHeight) + dy;
        penX = snapX(penX) + dx;
        const int start = lineStarts[b.firstLine + i], length = lineLengths[b.firstLine + i];
        for (int k = start; k < start + length; ++k, ++glyphIndex) {
          const QChar c = job.text[k];
          const GlTextAtlas::Glyph& g = refsValid ? *glyphRefs[glyphIndex] : atlas->glyph(job.family, c);
          if (!c.isSpace()) {
            const float gx0 = float(penX + g.left * s), gx1 = float(penX + (g.left + g.width) * s);
            const float gy0 = float(baseline + g.top * s), gy1 = float(baseline + (g.top - g.height) * s);
            out.xy.insert(out.xy.end(), {gx0, gy0, gx1, gy0, gx1, gy1, gx0, gy1});
            out.uv.insert(out.uv.end(), {g.u0, g.v0, g.u1, g.v0, g.u1, g.v1, g.u0, g.v1});
            for (int k = 0; k < 4; ++k) out.rgba.insert(out.rgba.end(), {ink[0], ink[1], ink[2], ink[3]});
          }
          penX += g.advance * s;
        }
      }
    };
    if (b.halo)
      for (const auto& d : {std::make_pair(-1, 0), std::make_pair(1, 0), std::make_pair(0, -1), std::make_pair(0, 1)})
        addGlyphs(d.first * pixel, d.second * pixel, job.halo);
    addGlyphs(0.0, 0.0, job.color);
  }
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

std::vector<GraphDrawer::PreparedBatch> GraphDrawer::preparedBatches(const GlGraphComposite& composite) {
  std::vector<PreparedBatch> out;
  const GraphDrawer* d = composite.drawer.get();
  if (!d) return out;
  const float edgeWidth = std::max(1.f, composite.getRenderingParametersRef().getEdgeWidth());
  auto add = [&](unsigned int mode, float width, int dash, const Vertices& v) {
    if (!v.xy.empty()) out.push_back(PreparedBatch{mode, width, dash, &v.xy, &v.rgba});
  };
  add(GL_LINES, edgeWidth, 0, d->edgeLines);
  for (const auto& l : d->styledEdgeLines) add(GL_LINES, l.first.first, l.first.second, l.second);
  add(GL_LINES, edgeWidth + 1.f, 0, d->selectedEdgeLines);
  add(GL_TRIANGLES, 1.f, 0, d->extremityFills);
  add(GL_TRIANGLES, 1.f, 0, d->nodeFills);
  for (const auto& o : d->outlines) add(GL_LINES, o.first.first, o.first.second, o.second);
  add(GL_POINTS, 1.f, 0, d->smallPoints);
  add(GL_POINTS, 2.f, 0, d->largePoints);
  return out;
}

void GraphDrawer::clearGeometry() {
  edgeLines.clear();
  selectedEdgeLines.clear();
  extremityFills.clear();
  nodeFills.clear();
  smallPoints.clear();
  largePoints.clear();
  for (auto& l : styledEdgeLines) l.second.clear();
  for (auto& o : outlines) o.second.clear();
  for (auto& t : texturedFills) t.second.clear();
  nodeLabelQuads.clear();
  edgeLabelQuads.clear();
  labelPlates.clear();
  nodeLabels.clear();
  edgeLabels.clear();
  labelRectangles.clear();
  nodeCount = edgeCount = 0;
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

  if ((params.isViewNodeLabel() || params.isViewEdgeLabel()) && !GlTextAtlas::available() && !warnedNoText) {
    qWarning("GlGraphComposite: no QGuiApplication in this process; labels are not drawn");
    warnedNoText = true;
  }
  if (!geometryCurrent(camera, zoom, visible)) {
    clearGeometry();
    legible.reset(params);
    // A zoomed-in view of a large graph: only the elements the picking index finds in the view
    // (with a margin for labels beside their nodes) are looked at.
    const double margin = (params.isViewNodeLabel() ? labelReachPixels : 0.0) / zoom;
    const BoundingBox reach(Coord(float(visible[0][0] - margin), float(visible[0][1] - margin), -1.f),
                            Coord(float(visible[1][0] + margin), float(visible[1][1] + margin), 1.f));
    // A small graph is scanned: it needs no picker for this.
    const bool useIndex = GraphPicker::mayCull(composite->getGraph(), scannedExtent) &&
                          composite->ensurePicker().elementsIn(reach, scannedExtent, visibleNodes, visibleEdges);
    if (params.isDisplayEdges()) {
      fans.begin(graph);
      buildEdges(zoom, visible, useIndex);
    }
    if (params.isDisplayNodes()) buildNodes(zoom, visible, useIndex);
    if (!nodeLabels.empty() || !edgeLabels.empty()) buildLabels(zoom, visible);
    statNodes = nodeCount;
    statEdges = edgeCount;
    statLabels = unsigned(labelRectangles.size() / 4);
    // Glyphs asked for after the atlas was emptied to make room: prepare again next frame.
    GlTextAtlas* atlas = GlTextAtlas::available() ? GlTextAtlas::current() : nullptr;
    if (atlas && atlas->generation() != preparedAtlasGeneration) changed = true;
    // The labels' glyphs are not needed once laid out.
    nodeLabels.clear();
    edgeLabels.clear();
  }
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
  std::size_t segments = edgeLines.count() + selectedEdgeLines.count();
  for (const auto& l : styledEdgeLines) segments += l.second.count();
  if (params.isAntialiased() && segments / 2 <= maxSmoothSegments) {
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
  for (const auto& l : styledEdgeLines) {
    if (l.second.xy.empty()) continue;
    glLineWidth(l.first.first);
    setDash(l.first.second);
    drawArrays(GL_LINES, l.second);
  }
  setDash(0);
  glLineWidth(edgeWidth + 1.f);
  drawArrays(GL_LINES, selectedEdgeLines);
  drawArrays(GL_TRIANGLES, extremityFills);

  setStencil(params.getNodesStencil());
  drawArrays(GL_TRIANGLES, nodeFills);
  drawTexturedFills();
  for (const auto& o : outlines) {
    if (o.second.xy.empty()) continue;
    glLineWidth(o.first.first);
    setDash(o.first.second);
    drawArrays(GL_LINES, o.second);
  }
  setDash(0);
  glPointSize(1.f);
  drawArrays(GL_POINTS, smallPoints);
  glPointSize(2.f);
  drawArrays(GL_POINTS, largePoints);

  setStencil(params.getNodesLabelStencil());
  drawArrays(GL_TRIANGLES, labelPlates);
  if (!nodeLabelQuads.xy.empty() || !edgeLabelQuads.xy.empty()) {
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
  }
  stats.labelsDrawn = statLabels;
  stats.nodesDrawn = statNodes;
  stats.edgesDrawn = statEdges;
  stats.labelRectangles = labelRectangles;

  glPopClientAttrib();
  glPopAttrib();
  stats.glSeconds = secondsSince(glStart);
}

} // namespace zvr
