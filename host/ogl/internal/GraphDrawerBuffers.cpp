/*
 * Turns unit polygons into scene-space vertices appended to the drawer's arrays, and hands such
 * arrays to OpenGL from client memory. Shapes come from shapeOf, are placed by a NodeGeometry and
 * end up as separate triangles or line segments, so many elements share one draw call. The draws
 * set array pointers but leave enabling the vertex and colour arrays to their caller.
 */
#include "host/ogl/internal/GraphDrawer.h"

#include "host/core/GlyphShapes.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/internal/DrawingSupport.h"
#include "host/ogl/internal/GlTextureCache.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace zvr {

using namespace drawing;

const std::vector<UnitPoint>& GraphDrawer::shapeOf(int shape, int circleSegments) {
  if (isRoundShape(shape)) shape = NodeShape::CIRCLE;
  else circleSegments = 0;
  // The table holds shapes 0 to 14 with 0 to 64 sides; anything outside goes straight to
  // unitShape. Shapes that are not round use slot 0, whatever side count was asked for.
  if (shape < 0 || shape >= cachedShapes || circleSegments < 0 || circleSegments >= cachedSegments)
    return unitShape(shape, circleSegments);
  const std::vector<UnitPoint>*& cached = shapeCache[shape][circleSegments];
  if (!cached) cached = &unitShape(shape, circleSegments);
  return *cached;
}

// Needs at least two points in `poly`; n points give n - 2 triangles, all sharing the first point.
void GraphDrawer::addShape(Vertices& fill, const std::vector<UnitPoint>& poly, const NodeGeometry& g, const Color& c) {
  // A fan as separate triangles, so that every shape goes in one array.
  const Coord first = g.toScene(poly[0].x, poly[0].y);
  Coord previous = g.toScene(poly[1].x, poly[1].y);
  for (std::size_t i = 2; i < poly.size(); ++i) {
    const Coord next = g.toScene(poly[i].x, poly[i].y);
    fill.add(first[0], first[1], c);
    fill.add(previous[0], previous[1], c);
    fill.add(next[0], next[1], c);
    previous = next;
  }
}

void GraphDrawer::addTexturedShape(TexturedVertices& fill, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                                   const Color& c) {
  // The image covers the node's box, upright in the node's frame (top of the image at +y).
  auto vertex = [&](const UnitPoint& u) {
    const Coord p = g.toScene(u.x, u.y);
    fill.xy.insert(fill.xy.end(), {p[0], p[1]});
    // Maps -1..1 to 0..1 with y flipped: the corner (-1, 1) gets (0, 0) and (1, -1) gets (1, 1).
    fill.uv.insert(fill.uv.end(), {(u.x + 1.f) * 0.5f, (1.f - u.y) * 0.5f});
    fill.rgba.insert(fill.rgba.end(), {c[0], c[1], c[2], c[3]});
  };
  for (std::size_t i = 2; i < poly.size(); ++i) {
    vertex(poly[0]);
    vertex(poly[i - 1]);
    vertex(poly[i]);
  }
}

void GraphDrawer::addOutline(float widthPixels, int dash, const std::vector<UnitPoint>& poly, const NodeGeometry& g,
                             const Color& c) {
  // Widths round to half pixels, at least 1, so near-equal widths share an array: 1.3 becomes 1.5,
  // 0.2 becomes 1.
  Vertices& v = outlines[LineKey(std::max(1.f, std::round(widthPixels * 2.f) / 2.f), dash)];
  // Starting from the last point closes the outline.
  Coord previous = g.toScene(poly.back().x, poly.back().y);
  for (const UnitPoint& p : poly) {
    const Coord next = g.toScene(p.x, p.y);
    v.add(previous[0], previous[1], c);
    v.add(next[0], next[1], c);
    previous = next;
  }
}

void GraphDrawer::drawArrays(unsigned int mode, const Vertices& v) {
  if (v.xy.empty()) return;
  glVertexPointer(2, GL_FLOAT, 0, v.xy.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, v.rgba.data());
  glDrawArrays(mode, 0, GLsizei(v.count()));
}

void GraphDrawer::drawTexturedFills() {
  bool any = false;
  for (const auto& t : texturedFills) any = any || !t.second.xy.empty();
  if (!any) return;
  GlTextureCache* cache = GlTextureCache::current();
  // Texels are multiplied by the vertex colour, so white leaves the image unchanged.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  for (const auto& t : texturedFills) {
    if (t.second.xy.empty()) continue;
    const GLuint id = cache->texture(t.first);
    // With id 0 the shape is still drawn, in its plain vertex colours.
    if (id) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, id);
    }
    glVertexPointer(2, GL_FLOAT, 0, t.second.xy.data());
    glTexCoordPointer(2, GL_FLOAT, 0, t.second.uv.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, t.second.rgba.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(t.second.xy.size() / 2));
    if (id) {
      // Texturing goes off after each image, or a following shape without a texture would be drawn
      // with it on.
      glBindTexture(GL_TEXTURE_2D, 0);
      glDisable(GL_TEXTURE_2D);
    }
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace zvr
