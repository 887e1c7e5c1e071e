#pragma once

#include "host/core/Color.h"
#include "host/core/Coord.h"
#include "host/ogl/GlSimpleEntity.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

namespace zvr {

/// The axes of a plot view (histogram, scatter plot): line segments in scene coordinates and
/// text labels anchored at scene points but drawn at a fixed pixel size, so that they stay
/// readable at any zoom.
///
/// Never picked: pick() always answers false, so a pick of nodes or simple entities never
/// returns the axes. The bounding box covers the segments and the label anchors (not the text,
/// whose scene size depends on the zoom).
///
/// Labels are rendered with the toolkit's text engine when they are added, so a GUI
/// application object must exist then. Drawing needs a compatibility GL context (raster
/// position and pixel transfer); a label whose anchor falls outside the viewport is not drawn.
class GlPlotAxes : public GlSimpleEntity {
public:
  /// Where a label's text lies with respect to its anchor point.
  enum Placement { ABOVE, BELOW, LEFT, RIGHT, CENTERED };

  struct Label {
    QString text;
    Coord anchor;
    Placement placement;
    QPoint offset; // pixels added to the placement (x right, y up)
    QImage image; // the rendered text, bottom row first (GL order), RGBA bytes
  };

  GlPlotAxes();
  ~GlPlotAxes() override;

  /// Forgets every segment and label.
  void clear();
  void addSegment(const Coord& from, const Coord& to);
  /// Adds a label of `text` at `anchor`; `pixelSize` is the font's height in pixels and
  /// `offset` moves the text by that many pixels (x right, y up), e.g. an axis title below the
  /// tick labels.
  void addLabel(const QString& text, const Coord& anchor, Placement placement, int pixelSize = 12,
                const QPoint& offset = QPoint());

  const std::vector<std::pair<Coord, Coord>>& segments() const { return segmentList; }
  const std::vector<Label>& labels() const { return labelList; }

  void setColor(const Color& color) {
    lineColor = color;
    changed();
  }
  Color getColor() const { return lineColor; }

  /// Lines then labels, without depth or stencil test; restores the GL state it changes.
  /// Linear in the numbers of segments and labels (plus their pixel areas).
  void draw(float lod, Camera* camera) override;
  BoundingBox getBoundingBox() override;
  bool pick(const BoundingBox& pickBox, float& distance) override { return false; }
  /// Changes with every clear, segment, label and colour, so that a widget may keep the
  /// scene's picture between frames.
  bool getDrawingVersion(std::uint64_t& v) override {
    v = version;
    return true;
  }

private:
  void changed();

  std::uint64_t version;
  std::vector<std::pair<Coord, Coord>> segmentList;
  std::vector<Label> labelList;
  Color lineColor{60, 60, 70, 255};
};

} // namespace zvr
