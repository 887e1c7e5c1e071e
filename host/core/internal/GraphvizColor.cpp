#include "host/core/internal/GraphvizColor.h"

#include <graphviz/color.h>

#include <cstring>
#include <mutex>
#include <vector>

// Graphviz's colour translation and its scheme are exported by libgvc but not declared in its
// public headers.
extern "C" int colorxlate(char* str, gvcolor_t* color, color_type_t target_type);
extern "C" char* setColorScheme(char* scheme);

namespace zvr {
namespace internal {

bool readGraphvizColor(const std::string& text, Color& color, const std::string& scheme) {
  std::string first = text.substr(0, text.find(':'));
  first = first.substr(0, first.find(';'));
  if (first.empty()) return false;
  std::vector<char> name(first.begin(), first.end()), schemeName(scheme.begin(), scheme.end());
  name.push_back('\0');
  schemeName.push_back('\0');
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  gvcolor_t translated;
  auto translate = [&](char* inScheme) {
    std::memset(&translated, 0, sizeof(translated));
    setColorScheme(inScheme);
    // colorxlate may rewrite its argument: a copy each time.
    std::vector<char> buffer(name);
    const bool ok = colorxlate(buffer.data(), &translated, RGBA_BYTE) == 0; // 0: COLOR_OK
    setColorScheme(nullptr); // the scheme's text is ours: never left behind
    return ok;
  };
  // A name the element's scheme does not have is still an X11 one ("red" under "blues9").
  if (!translate(scheme.empty() ? nullptr : schemeName.data()) && (scheme.empty() || !translate(nullptr)))
    return false;
  color = Color(translated.u.rgba[0], translated.u.rgba[1], translated.u.rgba[2], translated.u.rgba[3]);
  return true;
}

} // namespace internal
} // namespace zvr
