#pragma once

#include "host/core/Color.h"

#include <string>

namespace zvr {
namespace internal {

/// Reads a DOT colour as Graphviz does (X11 and SVG names, "#rrggbb", "#rrggbbaa", HSV triples;
/// of a colour list "red;0.3:blue", the first colour without its weight). False, leaving
/// `color` alone, when it is none of these.
bool readDotColor(const std::string& text, Color& color);

} // namespace internal
} // namespace zvr
