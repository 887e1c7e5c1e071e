#pragma once

#include <QObject>
#include <QOpenGLContext>

#include <map>
#include <memory>

namespace zvr {

/// The object of type T kept for the current GL context: made by `make()` (which returns a new
/// T) on the first call with that context current, deleted when the context announces its end,
/// with the context current so that T's destructor can delete its textures. One per context:
/// textures cannot be shared with contexts outside a share group. With no context current, one
/// object stands for "no context" and is never deleted. Logarithmic in the number of contexts.
template <class T, class Make>
T* perContextObject(Make make) {
  // Never destroyed: a context may announce its end after static destruction began; the objects
  // still held at exit go with the process (their textures with their contexts).
  static auto* objects = new std::map<QOpenGLContext*, std::unique_ptr<T>>();
  QOpenGLContext* context = QOpenGLContext::currentContext();
  auto it = objects->find(context);
  if (it != objects->end()) return it->second.get();
  T* object = make();
  (*objects)[context].reset(object);
  if (context) QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context]() { objects->erase(context); });
  return object;
}

} // namespace zvr
