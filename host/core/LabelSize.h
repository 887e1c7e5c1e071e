#pragma once

#include "host/core/Coord.h"

#include <string>

namespace zvr {

/// The node size (inches, depth the smaller side) that fits `label` (lines split at '\n') set in a
/// font of `fontSizePoints`, as Graphviz sizes a node of the NodeShape `shape`: the text's box
/// with Graphviz's margins (0.11 by 0.055 inch), enlarged to the ellipse around it for round
/// shapes and to the square for a circle, never below `minimum`. The text is measured with
/// average glyph widths of a sans-serif face (narrow and wide letters told apart), so this
/// needs no font machinery and costs time linear in the label. For engines that do not measure
/// labels themselves.
Size labelFitSize(const std::string& label, double fontSizePoints, int shape = 0,
                  const Size& minimum = Size(0.75f, 0.5f, 0.5f));

} // namespace zvr
