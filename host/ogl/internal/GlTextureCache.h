#pragma once

#include <GL/gl.h>

#include <map>
#include <set>
#include <string>

class QOpenGLContext;

namespace zvr {

/// Node textures: image files loaded with Qt into GL textures, once per file and GL context.
class GlTextureCache {
public:
  /// The cache of the current GL context (created on first use; released with the context).
  static GlTextureCache* current();

  /// The texture of the image file `path`, or 0 when it cannot be read (reported once per path).
  GLuint texture(const std::string& path);

  ~GlTextureCache();

private:
  GlTextureCache() = default;
  std::map<std::string, GLuint> textures;
  std::set<std::string> failed;
};

} // namespace zvr
