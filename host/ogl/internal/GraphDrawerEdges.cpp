#include "host/ogl/internal/GraphDrawer.h"

#include "host/core/Graph.h"
#include "host/core/GlyphShapes.h"
#include "host/core/Properties.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/LegibleColor.h"
#include "host/ogl/internal/DrawingSupport.h"
#include "host/ogl/internal/EdgeLabels.h"
#include "host/ogl/internal/GlTextAtlas.h"

#include <algorithm>
#include <cmath>

namespace zvr {

using namespace drawing;

void GraphDrawer::buildEdges(double zoom, const BoundingBox& visible, bool useIndex, std::size_t from, std::size_t to) {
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
    routes.route(data, *graph, e, (style & ElementStyle::SPLINE) != 0, polyline);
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
  const edge *first = nullptr, *last = nullptr;
  if (useIndex) {
    for (std::size_t i = from; i < std::min(to, visibleEdges.size()); ++i)
      if (graph->isElement(edge(visibleEdges[i]))) drawEdge(edge(visibleEdges[i]));
  } else if (listed || graph->edgeArray(first, last)) {
    if (listed) {
      first = listedEdges.data();
      last = first + listedEdges.size();
    }
    for (const edge* e = first + std::min(from, std::size_t(last - first)); e < first + std::min(to, std::size_t(last - first)); ++e)
      drawEdge(*e);
  } else {
    for (edge e : iterate(graph->getEdges())) drawEdge(e);
  }
}

} // namespace zvr
