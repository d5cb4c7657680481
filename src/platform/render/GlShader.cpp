/*
 * Builds GL programs from sources that carry no version line: the header for the current context
 * is put in front, both stages are compiled and linked, and a failed step throws with the driver's
 * log. A GL context must be current.
 */
#include "platform/render/GlShader.h"

#include <stdexcept>
#include <string>

namespace Platform::Gl {

namespace {

// GLSL wants the version before any other code, and ES fragment shaders have no default float
// precision.
std::string VersionLine() {
  return IsDesktopGl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
}

GLuint Compile(const char* what, GLenum kind, const std::string& source) {
  const GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error(std::string(what) + " shader does not compile: " + log);
  }
  return s;
}

}  // namespace

GLuint LinkProgram(const char* what, const char* vertexSource, const char* fragmentSource) {
  const std::string header = VersionLine();
  const GLuint vs = Compile(what, GL_VERTEX_SHADER, header + vertexSource);
  const GLuint fs = Compile(what, GL_FRAGMENT_SHADER, header + fragmentSource);
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here and are freed along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw std::runtime_error(std::string(what) + " shader program does not link: " + log);
  }
  return p;
}

}  // namespace Platform::Gl
