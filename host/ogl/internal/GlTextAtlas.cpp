/*
 * Rasterises characters with Qt into a single CPU image and copies that image to an OpenGL alpha
 * texture. A glyph request finds its font, then its cached cell, and otherwise paints a new cell
 * at the pen, which fills the image in rows from the top. Painting only marks the image dirty; the
 * texture catches up in bind(), so bind() must come after the glyph requests of a draw. When no
 * row is left, every cell is dropped and the generation number rises, which voids coordinates and
 * glyph references handed out before.
 */
#include "host/ogl/internal/GlTextAtlas.h"

#include "host/ogl/internal/PerContextObject.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPainter>
#include <QtGlobal>

#include <GL/gl.h>

#include <algorithm>
#include <iterator>

#include <cmath>
#include <unordered_map>

#ifndef GL_GENERATE_MIPMAP
#define GL_GENERATE_MIPMAP 0x8191
#endif

namespace zvr {

struct GlTextAtlas::Font {
  QFont qfont;
  float ascent = 0, descent = 0;
  std::unordered_map<ushort, Glyph> glyphs;
  // They point into `glyphs`, whose elements stay put when the map grows; clearing the map must
  // clear them too.
  const Glyph* ascii[128] = {}; // the glyphs of ASCII characters found so far, without a lookup
};

bool GlTextAtlas::available() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

GlTextAtlas* GlTextAtlas::current() {
  if (!available()) return nullptr;
  return perContextObject<GlTextAtlas>([] { return new GlTextAtlas(); });
}

GlTextAtlas::GlTextAtlas() : image(atlasSize, atlasSize, QImage::Format_Alpha8) { image.fill(0); }

GlTextAtlas::~GlTextAtlas() {
  // Deleting a texture needs a current context, so without one the name is left alone.
  if (texture && QOpenGLContext::currentContext()) glDeleteTextures(1, &texture);
}

GlTextAtlas::Font& GlTextAtlas::font(const QString& family) {
  // Labels mostly share one font: the last one found is asked again without a lookup.
  if (lastFont && family == lastFamily) return *lastFont;
  auto it = fonts.find(family);
  if (it != fonts.end()) {
    lastFamily = family;
    lastFont = it->second.get();
    return *lastFont;
  }
  auto f = std::make_unique<Font>();
  f->qfont = family.isEmpty() ? QGuiApplication::font() : QFont(family);
  f->qfont.setPixelSize(basePixelSize);
  f->qfont.setStyleStrategy(QFont::PreferAntialias);
  QFontMetricsF fm(f->qfont);
  f->ascent = float(fm.ascent());
  f->descent = float(fm.descent());
  lastFamily = family;
  // The Font lives on the heap, so this pointer survives the move into the map and later
  // insertions.
  lastFont = f.get();
  return *fonts.emplace(family, std::move(f)).first->second;
}

void GlTextAtlas::metrics(const QString& family, float& ascent, float& descent) {
  Font& f = font(family);
  ascent = f.ascent;
  descent = f.descent;
}

// Font objects stay, so `lastFont` and references to a Font still hold; only their glyphs go.
void GlTextAtlas::reset() {
  image.fill(0);
  penX = penY = rowHeight = 0;
  for (auto& f : fonts) {
    f.second->glyphs.clear();
    std::fill(std::begin(f.second->ascii), std::end(f.second->ascii), nullptr);
  }
  dirty = true;
  ++resets;
}

const GlTextAtlas::Glyph& GlTextAtlas::glyph(const QString& family, QChar c) {
  Font& f = font(family);
  const ushort code = c.unicode();
  if (code < 128 && f.ascii[code]) return *f.ascii[code];
  auto it = f.glyphs.find(code);
  if (it != f.glyphs.end()) {
    if (code < 128) f.ascii[code] = &it->second;
    return it->second;
  }

  QFontMetricsF fm(f.qfont);
  const QRectF bounds = fm.boundingRect(c);
  const int pad = 2;
  // The padding keeps neighbouring cells apart when filtered: a 14.3 pixel wide glyph gets 15 + 4
  // = 19 pixels.
  const int w = int(std::ceil(bounds.width())) + 2 * pad;
  const int h = int(std::ceil(f.ascent + f.descent)) + 2 * pad;
  // With the pen at 1010, a 19 pixel cell would end at 1029, past 1024, so a new row starts below
  // the tallest cell of this one.
  if (penX + w > atlasSize) {
    penX = 0;
    penY += rowHeight;
    rowHeight = 0;
  }
  if (penY + h > atlasSize) {
    // Full: start again (labels ask for their glyphs again on the next draw).
    reset();
    return glyph(family, c);
  }
  Glyph g;
  g.advance = float(fm.horizontalAdvance(c));
  g.left = float(bounds.left()) - pad;
  g.top = f.ascent + pad;
  g.width = float(w);
  g.height = float(h);
  if (!c.isSpace()) {
    QPainter painter(&image);
    painter.setFont(f.qfont);
    painter.setPen(Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Subtracting `left` puts the ink `pad` pixels inside the cell: with bounds starting at 1,
    // `left` is -1 and the ink begins at penX + 2.
    painter.drawText(QPointF(penX - g.left, penY + g.top), QString(c));
  }
  g.u0 = float(penX) / atlasSize;
  g.u1 = float(penX + w) / atlasSize;
  g.v0 = float(penY) / atlasSize;
  g.v1 = float(penY + h) / atlasSize;
  penX += w;
  rowHeight = std::max(rowHeight, h);
  dirty = true;
  return f.glyphs.emplace(c.unicode(), g).first->second;
}

void GlTextAtlas::bind() {
  if (!texture) glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (!dirty) return;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Must be set before the upload, which is what then fills the smaller mipmap levels.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row length counts pixels; at one byte each, bytes per line is the same number.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, image.bytesPerLine());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, atlasSize, atlasSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, image.constBits());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  dirty = false;
}

} // namespace zvr
