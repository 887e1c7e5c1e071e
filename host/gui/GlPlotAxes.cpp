#include "host/gui/GlPlotAxes.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <GL/gl.h>

#include <atomic>

namespace zvr {

namespace {
// Unique across instances: an entity made where a deleted one lived must not repeat its versions.
std::atomic<std::uint64_t> lastVersion{0};
} // namespace

GlPlotAxes::GlPlotAxes() : version(++lastVersion) {}
GlPlotAxes::~GlPlotAxes() = default;

void GlPlotAxes::changed() { version = ++lastVersion; }

void GlPlotAxes::clear() {
  segmentList.clear();
  labelList.clear();
  changed();
}

void GlPlotAxes::addSegment(const Coord& from, const Coord& to) {
  segmentList.emplace_back(from, to);
  changed();
}

void GlPlotAxes::addLabel(const QString& text, const Coord& anchor, Placement placement, int pixelSize,
                          const QPoint& offset) {
  changed();
  Label label{text, anchor, placement, offset, QImage()};
  if (!text.isEmpty()) {
    QFont font;
    font.setPixelSize(pixelSize > 0 ? pixelSize : 12);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 2, metrics.height() + 2);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(lineColor.getR(), lineColor.getG(), lineColor.getB(), lineColor.getA()));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    painter.end();
    // glDrawPixels wants straight alpha, bytes R, G, B, A, and the bottom row first.
    label.image = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
  }
  labelList.push_back(label);
}

void GlPlotAxes::draw(float, Camera*) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glLineWidth(1.5f);
  glColor4ub(lineColor.getR(), lineColor.getG(), lineColor.getB(), lineColor.getA());
  glBegin(GL_LINES);
  for (const auto& segment : segmentList) {
    glVertex3f(segment.first[0], segment.first[1], segment.first[2]);
    glVertex3f(segment.second[0], segment.second[1], segment.second[2]);
  }
  glEnd();

  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (const Label& label : labelList) {
    if (label.image.isNull()) continue;
    const int width = label.image.width();
    const int height = label.image.height();
    float dx = 0.f, dy = 0.f; // pixels from the anchor to the image's bottom-left corner
    switch (label.placement) {
    case ABOVE: dx = -width / 2.f; dy = 4.f; break;
    case BELOW: dx = -width / 2.f; dy = -height - 4.f; break;
    case LEFT: dx = -width - 6.f; dy = -height / 2.f; break;
    case RIGHT: dx = 6.f; dy = -height / 2.f; break;
    case CENTERED: dx = -width / 2.f; dy = -height / 2.f; break;
    }
    dx += label.offset.x();
    dy += label.offset.y();
    glRasterPos3f(label.anchor[0], label.anchor[1], label.anchor[2]);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid) continue;
    // A bitmap of no pixels only moves the raster position, by whole pixels, even off the
    // viewport, so the text may start left of or below the anchor.
    glBitmap(0, 0, 0.f, 0.f, dx, dy, nullptr);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, label.image.constBits());
  }

  glPopClientAttrib();
  glPopAttrib();
}

BoundingBox GlPlotAxes::getBoundingBox() {
  BoundingBox box;
  for (const auto& segment : segmentList) {
    box.expand(segment.first);
    box.expand(segment.second);
  }
  for (const Label& label : labelList) box.expand(label.anchor);
  return box;
}

} // namespace zvr
