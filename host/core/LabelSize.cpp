#include "host/core/LabelSize.h"

#include "host/core/GlyphShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zvr {

namespace {

constexpr double POINTS_PER_INCH = 72.0;

/// Width of a character in ems, for a sans-serif face.
double emWidth(unsigned char c) {
  if (c >= 0x80) return 0.6; // a byte of a multi-byte character: about half of a wide glyph each
  if (std::strchr("iljI.,;:'!|` ", c)) return 0.3;
  if (std::strchr("frt()[]{}-\"/", c)) return 0.38;
  if (std::strchr("mwMW@", c)) return 0.88;
  if (c >= 'A' && c <= 'Z') return 0.68;
  return 0.56;
}

} // namespace

Size labelFitSize(const std::string& label, double fontSizePoints, int shape, const Size& minimum) {
  if (!(fontSizePoints > 0.0) || !std::isfinite(fontSizePoints)) fontSizePoints = 14.0;
  double widest = 0.0, line = 0.0;
  int lines = 1;
  for (unsigned char c : label) {
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0.0;
      ++lines;
      continue;
    }
    line += emWidth(c);
  }
  widest = std::max(widest, line);
  // Points to inches, with Graphviz's margins around the text.
  double w = widest * fontSizePoints / POINTS_PER_INCH + 2 * 0.11;
  double h = lines * 1.2 * fontSizePoints / POINTS_PER_INCH + 2 * 0.055;
  if (label.empty()) w = h = 0.0;
  if (shape == NodeShape::CIRCLE || shape == NodeShape::DOUBLE_CIRCLE || !(shape >= 0 && shape <= NodeShape::EMPTY_TRIANGLE)) {
    w *= std::sqrt(2.0);
    h *= std::sqrt(2.0);
  } else if (shape == NodeShape::DIAMOND) {
    w *= 2.0;
    h *= 2.0;
  } else if (shape == NodeShape::TRIANGLE || shape == NodeShape::INV_TRIANGLE) {
    w *= 2.0;
    h *= 1.6;
  }
  w = std::max(w, double(minimum[0]));
  h = std::max(h, double(minimum[1]));
  return Size(float(w), float(h), float(std::min(w, h)));
}

} // namespace zvr
