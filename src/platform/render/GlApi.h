#pragma once
// The GL entry points of every GL drawer: epoxy's loader on desktop, the browser's WebGL 2
// (OpenGL ES 3.0) through Emscripten's own headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Platform::Gl {

/// Whether the current context is desktop GL (3.3 core) rather than OpenGL ES 3.0.
inline bool IsDesktopGl() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

}  // namespace Platform::Gl
