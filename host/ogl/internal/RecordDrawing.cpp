#include "host/ogl/internal/RecordDrawing.h"

#include "host/core/Graph.h"
#include "host/core/GlyphShapes.h"
#include "host/core/PropertyNames.h"
#include "host/core/RecordLabel.h"
#include "host/core/StringProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zvr {

namespace {

void collectTexts(const RecordField& f, const NodeGeometry& g, float sx, float sy,
                  std::vector<RecordDrawing::FieldText>& texts) {
  if (f.table) {
    for (const RecordField& c : f.fields) collectTexts(c, g, sx, sy, texts);
    return;
  }
  if (f.text.empty()) return;
  const float cx = float(f.left + f.width / 2), cy = float(f.top - f.height / 2);
  RecordDrawing::FieldText t;
  t.center = g.toScene(cx * sx, cy * sy);
  // The text keeps inside Graphviz's margins (8 by 4 points), so that neighbours never touch.
  const double halfWidth = std::max(f.width / 4, f.width / 2 - 8.0 / 72.0);
  const double halfHeight = std::max(f.height / 4, f.height / 2 - 4.0 / 72.0);
  t.halfWidth = float(halfWidth) * sx * g.halfWidth;
  t.halfHeight = float(halfHeight) * sy * g.halfHeight;
  t.text = f.text;
  t.justification = f.justification;
  texts.push_back(std::move(t));
}

/// The fields at the boxes Graphviz gave them (its own measure of the texts), when they still fit
/// the node (it was not resized since): their sides inside the node are the separators.
bool placedByGraphviz(RecordField& root, const std::string& boxesText, const NodeGeometry& g,
                      std::vector<Coord>& separators, std::vector<RecordDrawing::FieldText>& texts) {
  std::vector<double> boxes;
  const char* p = boxesText.c_str();
  while (*p) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    boxes.push_back(v);
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  const double slack = 2.0 / 72.0; // Graphviz rounds the node's size to whole points
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (std::abs(boxes[i]) > (i % 2 == 0 ? g.halfWidth : g.halfHeight) + slack) return false;
  if (!RecordLabel::placeFields(root, boxes)) return false;
  const float sx = 1.f / g.halfWidth, sy = 1.f / g.halfHeight; // inches to the node's unit square
  auto inside = [&](double v, float half) { return std::abs(std::abs(v) - half) > slack; };
  for (std::size_t i = 0; i + 3 < boxes.size(); i += 4) {
    const double x0 = std::min(boxes[i], boxes[i + 2]), x1 = std::max(boxes[i], boxes[i + 2]);
    const double y0 = std::min(boxes[i + 1], boxes[i + 3]), y1 = std::max(boxes[i + 1], boxes[i + 3]);
    auto side = [&](double ax, double ay, double bx, double by) {
      separators.push_back(g.toScene(float(ax) * sx, float(ay) * sy));
      separators.push_back(g.toScene(float(bx) * sx, float(by) * sy));
    };
    // Each side once: the right and bottom ones, when inside the node (a neighbour's left and
    // top sides are those of this one).
    if (inside(x1, g.halfWidth)) side(x1, y0, x1, y1);
    if (inside(y0, g.halfHeight)) side(x0, y0, x1, y0);
  }
  collectTexts(root, g, sx, sy, texts);
  return true;
}

} // namespace

StringProperty* RecordDrawing::labelsOf(Graph* graph) {
  if (!graph || !graph->existProperty(propertyNames::RECORD_LABEL)) return nullptr;
  return dynamic_cast<StringProperty*>(graph->getProperty(propertyNames::RECORD_LABEL));
}

bool RecordDrawing::layOut(const std::string& label, const NodeGeometry& g, double fontSizePoints,
                           std::vector<Coord>& separators, std::vector<FieldText>& texts) {
  if (label.empty() || !(g.halfWidth > 0.f) || !(g.halfHeight > 0.f)) return false;
  RecordField root;
  std::string error;
  // The reader wrote the label for a left-to-right top level (a record turned by the graph's
  // direction is wrapped in braces), then maybe the boxes Graphviz gave the fields.
  const std::size_t lineEnd = label.find('\n');
  if (!RecordLabel::parse(std::string_view(label).substr(0, lineEnd), true, root, error)) return false;
  if (lineEnd != std::string::npos && placedByGraphviz(root, label.substr(lineEnd + 1), g, separators, texts))
    return true;
  const std::pair<double, double> size =
      RecordLabel::layOut(root, 2.0 * g.halfWidth, 2.0 * g.halfHeight, fontSizePoints);
  // Record inches to the node's unit square.
  const float sx = float(2.0 / size.first), sy = float(2.0 / size.second);
  std::vector<double> segments;
  RecordLabel::separators(root, segments);
  if (g.shape == NodeShape::PLAIN) {
    const double x0 = root.left, x1 = root.left + root.width, y1 = root.top, y0 = root.top - root.height;
    segments.insert(segments.end(), {x0, y0, x1, y0, x1, y0, x1, y1, x1, y1, x0, y1, x0, y1, x0, y0});
  }
  for (std::size_t i = 0; i + 3 < segments.size(); i += 4) {
    separators.push_back(g.toScene(float(segments[i]) * sx, float(segments[i + 1]) * sy));
    separators.push_back(g.toScene(float(segments[i + 2]) * sx, float(segments[i + 3]) * sy));
  }
  collectTexts(root, g, sx, sy, texts);
  return true;
}

} // namespace zvr
