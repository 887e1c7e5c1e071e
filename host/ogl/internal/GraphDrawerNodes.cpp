/*
 * Turns nodes into vertex batches and queued label jobs for one view. Each node is culled against
 * the visible box, then becomes a point, a filled or textured shape, or an outline, depending on
 * its size in pixels and its style. Its text is not laid out here: a job with position, size
 * limits, colours and importance goes into nodeLabels, which buildLabels measures and places. The
 * jobs must stay in drawing order, because buildLabels reverses them so that, between equals, the
 * label of the node on top wins.
 */
#include "host/ogl/internal/GraphDrawer.h"

#include "host/core/Graph.h"
#include "host/core/GlyphShapes.h"
#include "host/core/Properties.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/LegibleColor.h"
#include "host/ogl/internal/DrawingSupport.h"
#include "host/ogl/internal/RecordDrawing.h"
#include "host/ogl/internal/GlTextAtlas.h"

#include <algorithm>
#include <cmath>

namespace zvr {

using namespace drawing;

// from and to bound a half-open slice of visibleNodes when useIndex is set, otherwise of the
// listed nodes or the graph's node array. The vertex batches and nodeLabels are appended to, not
// cleared here, so successive slices add up.
void GraphDrawer::buildNodes(double zoom, const BoundingBox& visible, bool useIndex, std::size_t from, std::size_t to) {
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
  // Dividing by the zoom turns a reach in pixels into scene units, so the margin stays the same on
  // screen at any zoom.
  const float labelMargin = float(labelReachPixels / zoom);
  const double fontUnit = params.getLabelFontUnit();
  // Record nodes (RecordDrawing): separators drawn with the outline, a label per field.
  const StringProperty* recordLabels = RecordDrawing::labelsOf(graph);
  // Declared outside the lambda so that their storage is reused from node to node; drawNode must
  // clear both before each layout.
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
    // Laid out off screen too when labels are on, since a field's text may still be wanted; with
    // labels off, only nodes on screen need their separators.
    const bool record = recordLabels && (onScreen || labelsOn) &&
                        RecordDrawing::layOut(recordLabels->getNodeValue(n), g, data.getElementFontSize()->getNodeValue(n),
                                              recordSeparators, recordTexts);
    const bool isSelected = selection && selected->getNodeValue(n);
    // The longer side in pixels, which selects the level of detail below: half sizes 0.5 and 0.25
    // at zoom 40 give 40.
    const float diameter = float(2.f * std::max(g.halfWidth, g.halfHeight) * zoom);
    const bool plain = g.shape == NodeShape::PLAIN;
    Color fill = legible(colors->getNodeValue(n));
    if (onScreen) {
      ++nodeCount;
      float width = float(borderWidths->getNodeValue(n));
      // Written as negated comparisons so that NaN, which fails both, also falls back to 1, like
      // negative widths and those above 1000.
      if (!(width >= 0.f) || !(width <= 1000.f)) width = 1.f;
      const bool outlined = diameter >= outlineNodePixels && width > 0.f && !plain;
      // An unfilled node shows only by its outline: without one it is drawn in the outline's colour.
      if ((style & ElementStyle::UNFILLED) && !outlined && !plain) fill = legible(borderColors->getNodeValue(n));
      if (diameter < pointNodePixels) {
        if (!plain || isSelected) {
          // Too small for a shape: one point stands for the node, without outline or texture. A
          // plain node gets one only when selected, as nothing else would show the selection.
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
          // Batched by texture name, so nodes with the same texture share one set of vertices.
          addTexturedShape(texturedFills[texture], poly, g, fill);
        }
        const int dash = dashOf(style);
        if (isSelected) {
          // The selection outline replaces the node's own and ignores its dash. It is one pixel
          // wider but at least 2: width 0 gives 2, width 3 gives 4. Plain nodes get it too.
          addOutline(std::max(2.f, width + 1.f), 0, poly, g, legible(selectionColor));
        } else if (outlined) {
          const Color outline = legible(borderColors->getNodeValue(n));
          addOutline(width, dash, poly, g, outline);
          if (g.shape == NodeShape::DOUBLE_CIRCLE) {
            // The inner ring, four points (pixels at 72 per inch) inside the outer one.
            const float inset = std::max(float(4.0 / 72.0), float((width + 2.f) / zoom));
            // The pixel term of the inset keeps the rings apart when zoomed out: with width 1,
            // zoom 20 gives 3/20 = 0.15, while at zoom 100 the fixed 4/72 (about 0.056) exceeds
            // 0.03.
            NodeGeometry inner = g;
            inner.halfWidth = std::max(0.f, g.halfWidth - inset);
            inner.halfHeight = std::max(0.f, g.halfHeight - inset);
            // On a small node the inset can use up a half size, which is then clamped to 0, and
            // the inner ring is dropped.
            if (inner.halfWidth > 0.f && inner.halfHeight > 0.f) addOutline(width, dash, poly, inner, outline);
          }
        }
        if (record && (outlined || isSelected || plain)) { // the fields' separators, in the outline's pen
          // Widths are rounded to half pixels, at least 1, so that close widths share a batch: 1.3
          // becomes 1.5 and 0.4 becomes 1.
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
    // The threshold is compared with the node's height, not its diameter: a node 100 pixels wide
    // and 4 high counts as 4.
    if (labelsOn && 2.f * ey * zoom >= params.getLabelMinNodePixelSize() &&
        overlaps(visible, g.center[0], g.center[1], ex + reach, ey + reach)) {
      const std::string& text = labels->getNodeValue(n);
      // This also ends a record node with an empty label, before its field texts are queued.
      if (text.empty()) return;
      LabelJob job;
      job.text = QString::fromStdString(text);
      job.family = familyOf(data.getElementFont()->getNodeValue(n));
      job.center = g.center;
      job.extentX = ex;
      job.extentY = ey;
      job.position = data.getElementLabelPosition()->getNodeValue(n);
      const int fontSize = data.getElementFontSize()->getNodeValue(n);
      // A fixed-size label takes the font size as pixels; otherwise it scales with the view: size
      // 18 with a unit of 0.02 is 18 pixels at zoom 50 and 36 at zoom 100.
      job.pixelHeight = params.isLabelsFixedSize() ? float(fontSize) : float(fontSize * fontUnit * zoom);
      if (justifications) job.justification = QString::fromStdString(justifications->getNodeValue(n));
      job.color = data.getElementLabelColor()->getNodeValue(n);
      // Legible on the fill it sits on (a label inside a shape that is drawn).
      const bool onFill = job.position == LabelPosition::CENTER && !plain && onScreen;
      if (job.position == LabelPosition::CENTER && !params.isLabelsFixedSize() && !plain) {
        // Inside the shape's outline (the box, the ellipse or the diamond it is closest to).
        job.fitX = g.halfWidth;
        job.fitY = g.halfHeight;
        // The fit decides how buildLabels shrinks the text. A block of half size 30 by 10 in a
        // shape of 40 by 20 gives ratios 0.75 and 0.5: it fits a box (0.75) and an ellipse (about
        // 0.9), but a diamond adds them to 1.25 and scales the text by 0.8.
        switch (g.shape) {
        case NodeShape::SQUARE:
        case NodeShape::ROUNDED_SQUARE: job.fit = LabelJob::BOX; break;
        case NodeShape::DIAMOND:
        case NodeShape::TRIANGLE:
        case NodeShape::INV_TRIANGLE: job.fit = LabelJob::DIAMOND; break;
        default: job.fit = LabelJob::ELLIPSE; break;
        }
      }
      // The fill counts as the label's background only if it is opaque and drawn as a shape: a
      // translucent one lets the backdrop through, and a tiny node is just a point.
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
        // Measured on the final ink, so this must follow the colour choices above. buildLabels
        // draws the halo only when this is false and the label leaves its shape.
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
          // A field keeps the node's font, colours, importance and degree, but its own box
          // replaces the node's as extent and fit, so buildLabels places and shrinks the text
          // within the field.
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
  const node *first = nullptr, *last = nullptr;
  if (useIndex) {
    // Indexed ids are checked against the graph before drawing. scannedExtent is left alone, since
    // this path sees only part of the nodes.
    for (std::size_t i = from; i < std::min(to, visibleNodes.size()); ++i)
      if (graph->isElement(node(visibleNodes[i]))) drawNode(node(visibleNodes[i]));
    return;
  }
  // A full scan also learns where the nodes lie, for deciding when culling pays.
  if (from == 0) scannedExtent = BoundingBox();
  // The listed nodes take precedence; the graph is asked for its array only without them.
  if (listed || graph->nodeArray(first, last)) {
    if (listed) {
      first = listedNodes.data();
      last = first + listedNodes.size();
    }
    // Both bounds are clamped to the count, so the pointers never pass the end: of 10 nodes, 8 to
    // 20 draws the last two and 12 to 20 draws none.
    for (const node* n = first + std::min(from, std::size_t(last - first)); n < first + std::min(to, std::size_t(last - first)); ++n) {
      drawNode(*n);
      // Done outside drawNode, so invisible and off-screen nodes count too, by their position
      // alone and not their size.
      scannedExtent.expand(data.getElementLayout()->getNodeValue(*n));
    }
  } else {
    // Without an array there are no positions to slice by: this path visits every node whatever
    // from and to are.
    for (node n : iterate(graph->getNodes())) {
      drawNode(n);
      scannedExtent.expand(data.getElementLayout()->getNodeValue(n));
    }
  }
}

} // namespace zvr
