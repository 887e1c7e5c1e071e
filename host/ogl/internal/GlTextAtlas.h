#pragma once

#include <QChar>
#include <QImage>
#include <QString>

#include <GL/gl.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QOpenGLContext;

namespace zvr {

/// Glyphs rasterised with Qt into one alpha texture per GL context, for drawing labels as
/// textured quads with OpenGL 1.x. Glyphs are rendered once at a base pixel size and scaled
/// (mipmapped) to the size asked. Needs a QGuiApplication; without one, available() is false.
class GlTextAtlas {
public:
  /// A glyph's place in the atlas and its metrics at the base size (pixels).
  struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // texture coordinates, v0 at the top
    float width = 0, height = 0;           // cell size
    float left = 0;                        // cell left relative to the pen
    float top = 0;                         // cell top above the baseline
    float advance = 0;
  };

  /// The atlas of the current GL context (created on first use; released with the context).
  static GlTextAtlas* current();
  /// Whether text can be drawn at all (a QGuiApplication exists).
  static bool available();

  static constexpr int basePixelSize = 32;

  /// The glyph of `c` in font `family` ("" for the application's default), added if missing.
  const Glyph& glyph(const QString& family, QChar c);
  /// Ascent and descent of the font at the base size.
  void metrics(const QString& family, float& ascent, float& descent);
  /// Binds the atlas texture, uploading the glyphs added since the last bind.
  void bind();
  /// Increases whenever the atlas is emptied to make room: texture coordinates of glyphs asked
  /// for before are void then.
  unsigned int generation() const { return resets; }

  ~GlTextAtlas();

private:
  GlTextAtlas();
  struct Font;
  Font& font(const QString& family);
  void reset();

  static constexpr int atlasSize = 1024;
  GLuint texture = 0;
  bool dirty = true;
  QImage image;
  int penX = 0, penY = 0, rowHeight = 0;
  unsigned int resets = 0;
  std::map<QString, std::unique_ptr<Font>> fonts;
  QString lastFamily;
  Font* lastFont = nullptr;
};

} // namespace zvr
