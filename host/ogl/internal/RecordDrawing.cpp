#include "host/ogl/internal/RecordDrawing.h"

#include "host/core/Graph.h"
#include "host/core/GlyphShapes.h"
#include "host/core/PropertyNames.h"
#include "host/core/RecordLabel.h"
#include "host/core/StringProperty.h"

#include <algorithm>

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
  // direction is wrapped in braces).
  if (!RecordLabel::parse(label, true, root, error)) return false;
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
