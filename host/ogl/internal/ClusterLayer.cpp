#include "host/ogl/internal/ClusterLayer.h"

#include "host/core/GlyphShapes.h"
#include "host/core/Graph.h"
#include "host/core/LabelSize.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/core/LayoutProperty.h"
#include "host/ogl/internal/DrawingSupport.h"
#include "host/ogl/internal/ElementGeometry.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {

constexpr float POINTS_PER_UNIT = 72.f;
// Graphviz's space between a cluster's box and what it holds, and around its label (points).
constexpr float CLUSTER_MARGIN = 8.f / POINTS_PER_UNIT;
// Slack when telling whether a node lies within a given "bb" (rounding of the file's numbers).
constexpr float BOX_SLACK = 2.f / POINTS_PER_UNIT;

struct Extent {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  bool empty() const { return !(x0 <= x1 && y0 <= y1); }
  void add(float ax0, float ay0, float ax1, float ay1) {
    if (!(std::isfinite(ax0) && std::isfinite(ay0) && std::isfinite(ax1) && std::isfinite(ay1))) return;
    x0 = std::min(x0, ax0);
    y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1);
    y1 = std::max(y1, ay1);
  }
};

/// The label's box (inches), as Graphviz sizes a label: the text with its margins.
void labelExtent(const ClusterDrawing& d, float& width, float& height) {
  if (d.label.empty()) {
    width = height = 0.f;
    return;
  }
  const Size s = labelFitSize(d.label, d.fontSize, NodeShape::SQUARE, Size(0.f, 0.f, 0.f));
  width = s[0];
  height = s[1];
}

/// Where a label of `width` by `height` goes in or at `box`, as labelloc and labeljust say;
/// `outside` puts a 't' label above the box and a 'b' one below it (the graph's label).
Coord labelCenter(const ClusterDrawing& d, const Extent& box, float width, float height, bool outside) {
  float x = (box.x0 + box.x1) / 2.f;
  if (d.labelJust == 'l') x = box.x0 + (outside ? 0.f : CLUSTER_MARGIN) + width / 2.f;
  else if (d.labelJust == 'r') x = box.x1 - (outside ? 0.f : CLUSTER_MARGIN) - width / 2.f;
  float y;
  if (d.labelLoc == 'b') y = outside ? box.y0 - height / 2.f : box.y0 + height / 2.f;
  else y = outside ? box.y1 + height / 2.f : box.y1 - height / 2.f;
  return Coord(x, y, 0.f);
}

/// Whether every node of `g` lies within the box (x0, y0, x1, y1).
bool holdsNodes(const Graph& g, const GlGraphInputData& data, const float* box) {
  for (node n : iterate(g.getNodes())) {
    const NodeGeometry ng = nodeGeometry(data, n);
    if (!(ng.center[0] >= box[0] - BOX_SLACK && ng.center[0] <= box[2] + BOX_SLACK &&
          ng.center[1] >= box[1] - BOX_SLACK && ng.center[1] <= box[3] + BOX_SLACK))
      return false;
  }
  return true;
}

/// Adds the boxes of `g`'s clusters (and theirs), returning the extent they and `g`'s own
/// nodes cover.
Extent collectIn(Graph* g, const GlGraphInputData& data, int depth, std::vector<ClusterLayer::Box>& boxes,
                 std::vector<ClusterLayer::Label>& labels) {
  Extent inner;
  for (Graph* sub : iterate(g->getSubGraphs())) {
    if (!isClusterGraph(*sub)) continue;
    const std::size_t at = boxes.size();
    boxes.push_back(ClusterLayer::Box{0.f, 0.f, 0.f, 0.f, depth, clusterDrawing(*sub)});
    const Extent children = collectIn(sub, data, depth + 1, boxes, labels);
    ClusterLayer::Box& box = boxes[at];
    const ClusterDrawing& d = box.drawing;
    float labelWidth, labelHeight;
    labelExtent(d, labelWidth, labelHeight);
    Extent e;
    bool given = false;
    if (d.hasBox && holdsNodes(*sub, data, d.box)) {
      e.add(d.box[0], d.box[1], d.box[2], d.box[3]);
      given = true;
    } else {
      e = children;
      for (node n : iterate(sub->getNodes())) {
        const NodeGeometry ng = nodeGeometry(data, n);
        e.add(ng.center[0] - ng.extentX(), ng.center[1] - ng.extentY(), ng.center[0] + ng.extentX(),
              ng.center[1] + ng.extentY());
      }
      if (e.empty()) {
        boxes.resize(at); // a cluster without nodes has nowhere to be; its children went too
        continue;
      }
      e.x0 -= CLUSTER_MARGIN;
      e.y0 -= CLUSTER_MARGIN;
      e.x1 += CLUSTER_MARGIN;
      e.y1 += CLUSTER_MARGIN;
      if (labelHeight > 0.f) {
        if (d.labelLoc == 'b') e.y0 -= labelHeight;
        else e.y1 += labelHeight;
        const float wanted = labelWidth + 2.f * CLUSTER_MARGIN;
        if (e.x1 - e.x0 < wanted) {
          const float grow = (wanted - (e.x1 - e.x0)) / 2.f;
          e.x0 -= grow;
          e.x1 += grow;
        }
      }
    }
    box.x0 = e.x0;
    box.y0 = e.y0;
    box.x1 = e.x1;
    box.y1 = e.y1;
    if (!d.label.empty() && !(d.style & ElementStyle::INVISIBLE)) {
      const Coord center = given && d.hasLabelPosition ? d.labelPosition : labelCenter(d, e, labelWidth, labelHeight, false);
      labels.push_back(
          ClusterLayer::Label{d.label, d.justification, d.fontName, center, d.fontSize, d.fontColor, labelWidth, labelHeight});
    }
    inner.add(e.x0, e.y0, e.x1, e.y1);
  }
  return inner;
}

} // namespace

void ClusterLayer::collect(Graph* graph, const GlGraphInputData& data, std::vector<Box>& boxes,
                           std::vector<Label>& labels) {
  boxes.clear();
  labels.clear();
  if (graph == nullptr || graph->getRoot() != graph) return;
  const std::string& rootLabel = graph->getAttribute("label");
  if (graph->numberOfSubGraphs() == 0 && rootLabel.empty()) return;
  const Extent clusters = collectIn(graph, data, 0, boxes, labels);
  if (rootLabel.empty()) return;
  const ClusterDrawing d = clusterDrawing(*graph, true);
  if (d.label.empty()) return;
  float width, height;
  labelExtent(d, width, height);
  Coord center;
  if (d.hasBox && d.hasLabelPosition && holdsNodes(*graph, data, d.box)) {
    center = d.labelPosition;
  } else {
    // Below (or above) what is drawn: the nodes, the edges' bends and the clusters.
    Extent drawing = clusters;
    const LayoutProperty* layout = data.getElementLayout();
    for (node n : iterate(graph->getNodes())) {
      const NodeGeometry ng = nodeGeometry(data, n);
      drawing.add(ng.center[0] - ng.extentX(), ng.center[1] - ng.extentY(), ng.center[0] + ng.extentX(),
                  ng.center[1] + ng.extentY());
    }
    for (edge e : iterate(graph->getEdges()))
      for (const Coord& bend : layout->getEdgeValue(e)) drawing.add(bend[0], bend[1], bend[0], bend[1]);
    if (drawing.empty()) drawing.add(0.f, 0.f, 0.f, 0.f);
    center = labelCenter(d, drawing, width, height, true);
  }
  labels.push_back(Label{d.label, d.justification, d.fontName, center, d.fontSize, d.fontColor, width, height});
}

void ClusterLayer::clear() {
  fillXy.clear();
  fillRgba.clear();
  for (auto& o : outlines) {
    o.second.xy.clear();
    o.second.rgba.clear();
  }
}

namespace {

/// The outline of a box counter-clockwise: its four corners, or with `rounded` each corner an
/// arc of Graphviz's radius (12 points, less on a small box).
void boxOutline(const ClusterLayer::Box& b, bool rounded, std::vector<std::pair<float, float>>& out) {
  out.clear();
  const float radius = rounded ? std::min({12.f / POINTS_PER_UNIT, (b.x1 - b.x0) / 4.f, (b.y1 - b.y0) / 4.f}) : 0.f;
  if (!(radius > 0.f)) {
    out = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
    return;
  }
  constexpr int steps = 6;
  const float centres[4][2] = {{b.x1 - radius, b.y0 + radius}, {b.x1 - radius, b.y1 - radius},
                               {b.x0 + radius, b.y1 - radius}, {b.x0 + radius, b.y0 + radius}};
  for (int corner = 0; corner < 4; ++corner)
    for (int k = 0; k <= steps; ++k) {
      const float angle = float(M_PI / 2.0) * (float(corner) - 1.f + float(k) / float(steps));
      out.emplace_back(centres[corner][0] + radius * std::cos(angle), centres[corner][1] + radius * std::sin(angle));
    }
}

} // namespace

void ClusterLayer::build(const std::vector<Box>& boxes, double zoom, const BoundingBox& visible) {
  clear();
  std::vector<std::pair<float, float>> outline;
  for (const Box& b : boxes) {
    const ClusterDrawing& d = b.drawing;
    if (d.style & ElementStyle::INVISIBLE) continue;
    if (!(b.x1 >= visible[0][0] && b.x0 <= visible[1][0] && b.y1 >= visible[0][1] && b.y0 <= visible[1][1])) continue;
    boxOutline(b, d.rounded, outline);
    if (d.filled && d.fill[3] > 0) {
      // A fan from the box's centre, as separate triangles.
      const Color& c = d.fill;
      const float cx = (b.x0 + b.x1) / 2.f, cy = (b.y0 + b.y1) / 2.f;
      for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& p = outline[i];
        const auto& q = outline[(i + 1) % outline.size()];
        fillXy.insert(fillXy.end(), {cx, cy, p.first, p.second, q.first, q.second});
        for (int k = 0; k < 3; ++k) fillRgba.insert(fillRgba.end(), {c[0], c[1], c[2], c[3]});
      }
    }
    if (d.outlined && d.penWidth > 0.f && d.pen[3] > 0) {
      // Pen widths are points: pixels at the drawing's scale, at least one.
      const float pixels = std::max(1.f, std::round(float(d.penWidth / POINTS_PER_UNIT * zoom) * 2.f) / 2.f);
      Lines& lines = outlines[LineKey(std::min(pixels, 10.f), drawing::dashOf(d.style))];
      const Color& c = d.pen;
      for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& p = outline[i];
        const auto& q = outline[(i + 1) % outline.size()];
        lines.xy.insert(lines.xy.end(), {p.first, p.second, q.first, q.second});
        for (int k = 0; k < 2; ++k) lines.rgba.insert(lines.rgba.end(), {c[0], c[1], c[2], c[3]});
      }
    }
  }
}

void ClusterLayer::draw() const {
  if (!fillXy.empty()) {
    glVertexPointer(2, GL_FLOAT, 0, fillXy.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, fillRgba.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(fillXy.size() / 2));
  }
  for (const auto& o : outlines) {
    if (o.second.xy.empty()) continue;
    glLineWidth(o.first.first);
    drawing::setDash(o.first.second);
    glVertexPointer(2, GL_FLOAT, 0, o.second.xy.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, o.second.rgba.data());
    glDrawArrays(GL_LINES, 0, GLsizei(o.second.xy.size() / 2));
  }
  drawing::setDash(0);
}

} // namespace zvr
