/*
 * Loads image files into mipmapped GL textures on first request and answers later requests for the
 * same path from memory. Successes and failures are both remembered, so a file that changes on
 * disk is not read again during the cache's life.
 */
#include "host/ogl/internal/GlTextureCache.h"

#include "host/ogl/internal/PerContextObject.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QtGlobal>


#ifndef GL_GENERATE_MIPMAP
#define GL_GENERATE_MIPMAP 0x8191
#endif

namespace zvr {

GlTextureCache* GlTextureCache::current() {
  return perContextObject<GlTextureCache>([] { return new GlTextureCache(); });
}

GlTextureCache::~GlTextureCache() {
  // Texture names belong to a context, so they can be deleted only while one is current.
  if (!QOpenGLContext::currentContext()) return;
  for (const auto& t : textures) glDeleteTextures(1, &t.second);
}

GLuint GlTextureCache::texture(const std::string& path) {
  auto it = textures.find(path);
  if (it != textures.end()) return it->second;
  if (failed.count(path)) return 0;
  QImage image(QString::fromStdString(path));
  if (image.isNull()) {
    qWarning("Node texture \"%s\" cannot be read as an image; the nodes are drawn without it", path.c_str());
    failed.insert(path);
    return 0;
  }
  // Fixes the byte order to R, G, B, A as GL reads it; at four bytes per pixel the rows also meet
  // the unpack alignment of 4.
  image = image.convertToFormat(QImage::Format_RGBA8888);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.constBits());
  // Leaves no texture bound, so the caller has to bind the returned name itself.
  glBindTexture(GL_TEXTURE_2D, 0);
  textures[path] = id;
  return id;
}

} // namespace zvr
