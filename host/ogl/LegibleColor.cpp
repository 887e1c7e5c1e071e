/*
 * Colours are judged by contrast as they appear once blended over the backdrop, so a translucent
 * colour is composited before its luminance is measured. legibleColor converts a failing colour to
 * HSL, bisects the lightness towards white and towards black, and converts each trial back to
 * bytes before testing it. The result has thus passed the test after rounding, except for the
 * final black or white fallback.
 */
#include "host/ogl/LegibleColor.h"

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {

double linearChannel(unsigned char v) {
  const double s = v / 255.0;
  return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

struct Hsl {
  double h, s, l; // h in [0, 6), s and l in [0, 1]
};

// Greys return early with hue and saturation 0, which also avoids dividing by zero at black and
// white.
Hsl toHsl(const Color& c) {
  const double r = c[0] / 255.0, g = c[1] / 255.0, b = c[2] / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  Hsl out{0.0, 0.0, (hi + lo) / 2.0};
  const double chroma = hi - lo;
  if (chroma <= 0.0) return out;
  out.s = chroma / (1.0 - std::abs(2.0 * out.l - 1.0));
  // Adding 6 before the modulo keeps the hue non-negative when blue exceeds green: -0.5 becomes
  // 5.5.
  if (hi == r) out.h = std::fmod((g - b) / chroma + 6.0, 6.0);
  else if (hi == g) out.h = (b - r) / chroma + 2.0;
  else out.h = (r - g) / chroma + 4.0;
  return out;
}

Color fromHsl(const Hsl& hsl, unsigned char alpha) {
  const double chroma = (1.0 - std::abs(2.0 * hsl.l - 1.0)) * hsl.s;
  const double x = chroma * (1.0 - std::abs(std::fmod(hsl.h, 2.0) - 1.0));
  double r = 0, g = 0, b = 0;
  switch (int(hsl.h) % 6) {
  case 0: r = chroma, g = x; break;
  case 1: r = x, g = chroma; break;
  case 2: g = chroma, b = x; break;
  case 3: g = x, b = chroma; break;
  case 4: r = x, b = chroma; break;
  default: r = chroma, b = x; break;
  }
  const double m = hsl.l - chroma / 2.0;
  auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return Color(byte(r + m), byte(g + m), byte(b + m), alpha);
}

bool reads(const Color& c, const Color& backdrop, double minRatio) {
  return contrastRatio(compositeOver(c, backdrop), backdrop) >= minRatio;
}

// The lightness nearest hsl.l towards `goal` (0 or 1) at which the colour reads, if there is one.
// Luminance grows with the lightness at a fixed hue and saturation, so the contrast does too on
// one side of the backdrop: a bisection finds the threshold.
bool searchLightness(const Hsl& hsl, unsigned char alpha, const Color& backdrop, double minRatio, double goal,
                     Color& found) {
  Hsl end = hsl;
  end.l = goal;
  if (!reads(fromHsl(end, alpha), backdrop, minRatio)) return false;
  // `far` holds a lightness that reads throughout, while `near` is never tested itself. That is
  // why the result is taken from `far`, after 24 halvings that are much finer than a byte step.
  double near = hsl.l, far = goal;
  for (int i = 0; i < 24; ++i) {
    Hsl mid = hsl;
    mid.l = (near + far) / 2.0;
    if (reads(fromHsl(mid, alpha), backdrop, minRatio)) far = mid.l;
    else near = mid.l;
  }
  end.l = far;
  found = fromHsl(end, alpha);
  return true;
}

} // namespace

double relativeLuminance(const Color& c) {
  return 0.2126 * linearChannel(c[0]) + 0.7152 * linearChannel(c[1]) + 0.0722 * linearChannel(c[2]);
}

double contrastRatio(const Color& a, const Color& b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The alpha of `under` is ignored. Black at alpha 128 over white gives 255 * (1 - 128/255) = 127
// per channel.
Color compositeOver(const Color& top, const Color& under) {
  const double a = top[3] / 255.0;
  auto mix = [&](int i) { return static_cast<unsigned char>(std::lround(top[i] * a + under[i] * (1.0 - a))); };
  return Color(mix(0), mix(1), mix(2), 255);
}

Color legibleColor(const Color& c, const Color& backdrop, double minRatio) {
  if (reads(c, backdrop, minRatio)) return c;
  const Hsl hsl = toHsl(c);
  // The colour's own alpha is tried in both directions before opacity is forced.
  for (unsigned char alpha : {c[3], static_cast<unsigned char>(255)}) {
    Color lighter, darker;
    const bool up = searchLightness(hsl, alpha, backdrop, minRatio, 1.0, lighter);
    const bool down = searchLightness(hsl, alpha, backdrop, minRatio, 0.0, darker);
    // Moves are measured on the rounded colours, and a tie goes to the lighter one. From 0.5,
    // candidates at 0.7 and 0.2 give moves of 0.2 and 0.3, so the lighter wins.
    if (up && down) return toHsl(lighter).l - hsl.l <= hsl.l - toHsl(darker).l ? lighter : darker;
    if (up) return lighter;
    if (down) return darker;
  }
  // Out of reach (a ratio above what black or white gives): the better of the two.
  const Color white(255, 255, 255, 255), black(0, 0, 0, 255);
  return contrastRatio(white, backdrop) >= contrastRatio(black, backdrop) ? white : black;
}

} // namespace zvr
