#include "host/core/internal/DotColor.h"

#include <graphviz/color.h>

#include <cstring>
#include <vector>

// Graphviz's colour translation is exported by libgvc but not declared in its public headers.
extern "C" int colorxlate(char* str, gvcolor_t* color, color_type_t target_type);

namespace zvr {
namespace internal {

bool readDotColor(const std::string& text, Color& color) {
  std::string first = text.substr(0, text.find(':'));
  first = first.substr(0, first.find(';'));
  if (first.empty()) return false;
  gvcolor_t translated;
  std::memset(&translated, 0, sizeof(translated));
  std::vector<char> buffer(first.begin(), first.end());
  buffer.push_back('\0');
  if (colorxlate(buffer.data(), &translated, RGBA_BYTE) != 0) return false; // 0: COLOR_OK
  color = Color(translated.u.rgba[0], translated.u.rgba[1], translated.u.rgba[2], translated.u.rgba[3]);
  return true;
}

} // namespace internal
} // namespace zvr
