#pragma once

#include "host/core/Color.h"

namespace zvr {

/// Relative luminance (0 black .. 1 white) of a colour's red, green and blue, sRGB as the WCAG
/// contrast rules define it; the alpha is ignored.
double relativeLuminance(const Color& c);

/// The WCAG contrast ratio (1 .. 21) of two opaque colours.
double contrastRatio(const Color& a, const Color& b);

/// `top` blended over the opaque `under` with top's alpha, as GL_SRC_ALPHA /
/// GL_ONE_MINUS_SRC_ALPHA blending draws it; opaque.
Color compositeOver(const Color& top, const Color& under);

/// The colour that reads on `backdrop` (opaque) at a contrast ratio of at least `minRatio`,
/// changed as little as it can be: `c` itself when it already reads (alpha blending included),
/// else `c` with its HSL lightness moved up or down, whichever is the smaller move, keeping its
/// hue, saturation and alpha. A colour too transparent to read at any lightness is made opaque
/// first. Constant time (a bisection over the lightness).
Color legibleColor(const Color& c, const Color& backdrop, double minRatio);

} // namespace zvr
