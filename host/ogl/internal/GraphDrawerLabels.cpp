#include "host/ogl/internal/GraphDrawer.h"

#include "host/core/GlyphShapes.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/internal/DrawingSupport.h"
#include "host/ogl/internal/GlTextAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zvr {

using namespace drawing;

const QString& GraphDrawer::familyOf(const std::string& name) {
  // Labels mostly share one font: its name is converted once.
  if (name != lastFamilyName || lastFamily.isNull()) {
    lastFamilyName = name;
    lastFamily = QString::fromStdString(name);
  }
  return lastFamily;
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
  // Nodes are drawn in this order, the later over the earlier: of two alike, the label of the one
  // on top goes first.
  std::reverse(blocks.begin(), blocks.end());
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

} // namespace zvr
