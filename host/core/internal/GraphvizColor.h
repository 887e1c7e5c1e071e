#pragma once

#include "host/core/Color.h"

#include <string>

namespace zvr {
namespace internal {

/// Reads a colour as Graphviz names it: "#rrggbb[aa]", "H,S,V" or "H S V", a name of the X11
/// scheme, "/scheme/name" (any of Graphviz's schemes: x11, svg and the Brewer ones such as
/// "/blues9/3"), or a plain name looked up first in `scheme` (the element's "colorscheme"; "3"
/// under "blues9"), then in X11. Of a list "red;0.3:blue" the first colour is read. False for
/// a text that names no colour. Safe to call from any thread (Graphviz's table lookup keeps
/// state between calls, so calls are serialised).
bool readGraphvizColor(const std::string& text, Color& color, const std::string& scheme = std::string());

} // namespace internal
} // namespace zvr
