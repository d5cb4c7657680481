#pragma once
// Shader programs for every GL drawer (world and UI): one source, with the version line of the
// context in use (desktop GL 3.3 core or GLES 3.0) put in front.
#include "platform/render/GlApi.h"

namespace Platform::Gl {

/// Compiles and links a program from the two sources; throws with the driver's log, naming `what`.
GLuint LinkProgram(const char* what, const char* vertexSource, const char* fragmentSource);

}  // namespace Platform::Gl
