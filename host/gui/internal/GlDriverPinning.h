#pragma once

namespace zvr::internal {

/// Keeps the OpenGL driver libraries now loaded (Mesa's *_dri.so, libgallium, libLLVM,
/// libGLX_mesa) loaded until the process ends, although the driver closes them when its last
/// display goes. Only sanitizer builds call it: the leak check runs at exit, and without the
/// libraries it can neither name nor suppress the driver's own allocations. Linear in the
/// number of loaded libraries; each call pins what is loaded at that moment.
void pinGlDriverLibraries();

} // namespace zvr::internal
