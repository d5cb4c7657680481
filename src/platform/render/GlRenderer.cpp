/*
 * Draws the world with OpenGL in a fixed pass order: sky, opaque meshes, ground shadows,
 * transparent meshes, then effects. Render takes the main camera's view, has the render queue
 * build batches, streams instances and unlit vertices into growing buffers and draws them through
 * two shader programs. GPU copies of meshes and textures are made on first use, kept in the
 * asset's own slot and refreshed when its version changes. A cache of bound GL state skips
 * repeated calls, so direct GL calls must keep it in step or be followed by Forget. FrameEnd
 * follows Render, takes any requested screenshot and swaps.
 */
#include <cstddef>
#include <stdexcept>

#include "platform/render/GlApi.h"
#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/GlShader.h"
#include "platform/render/Lighting.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace Platform {

GpuObjectCounts& LiveGpuObjects() {
  static GpuObjectCounts counts;
  return counts;
}

namespace {

// The id of the renderer whose context is current; GPU copies made by another one (or after
// it closed) are neither used nor deleted.
uint64_t g_liveRenderer = 0;
// Incremented before use, so ids start at 1 and a g_liveRenderer of 0 can mean that none is live.
uint64_t g_nextRenderer = 0;

// A mat4 attribute takes one location per column, which is why aTint starts at 8. vNormal is
// neither normalised nor corrected for uneven scale, because the fragment shader uses only the
// sign of its dot product with the face normal.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;  // per instance, locations 4 to 7
layout(location = 8) in vec4 aTint;   // per instance: the material's colour
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vTint;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(aModel) * aNormal;
  vUv = aUv;
  vColor = aColor;
  vTint = aTint;
  gl_Position = uViewProjection * world;
}
)";

// Ambient blends by n.y: a face looking up takes the sky colour, one looking down the ground
// colour, a wall half of each. The bump frame is derived from the face normal, so meshes need no
// tangents; the reference axis switches when n is nearly vertical, where the cross product would
// shrink to zero. Fog is squared to come on gently: with a start of 30 and an end of 120, a point
// 75 away has fog 0.5 and takes 0.25 of the fog colour.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vTint;
uniform sampler2D uMainTex;
uniform sampler2D uBumpMap;
uniform float uBump;
uniform float uLit;
uniform vec3 uTowardsLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 outColor;
void main() {
  vec4 albedo = vTint * vColor * texture(uMainTex, vUv);
  if (uLit < 0.5) { outColor = albedo; return; }
  // Flat shading: the face normal from the screen-space slope of the position.
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, vNormal) < 0.0) n = -n;
  if (uBump > 0.0) {
    vec3 b = texture(uBumpMap, vUv).xyz * 2.0 - 1.0;
    vec3 t = normalize(cross(abs(n.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), n));
    vec3 bt = cross(n, t);
    n = normalize(n * max(b.z, 0.05) + uBump * (b.x * t + b.y * bt));
  }
  float diffuse = max(dot(n, uTowardsLight), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 color = albedo.rgb * (ambient + uLightColor * diffuse * 0.8);
  float fog = clamp((distance(vWorld, uEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  outColor = vec4(mix(color, uFogColor, fog * fog), albedo.a);
}
)";

// There is no model matrix: queue vertices arrive in world space, while the sky passes an identity
// matrix and gives clip coordinates directly.
const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The texture only scales the vertex colour, so plain white shows that colour unchanged, which the
// sky relies on.
const char* kUnlitFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() { outColor = vColor * texture(uTex, vUv); }
)";


// GL names mean something only in the context that made them, so the destructor deletes them only
// while its owner is the live renderer; elsewhere the same numbers could belong to other objects.
// The count drops either way.
struct GlMesh final : GpuResource {
  uint64_t owner = 0;
  GLuint vao = 0, vbo = 0, ebo = 0;
  GlMesh() { ++LiveGpuObjects().meshes; }
  ~GlMesh() override {
    --LiveGpuObjects().meshes;
    if (owner != g_liveRenderer) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
  }
};

// Follows the same ownership rule as GlMesh, for a single texture name.
struct GlTexture final : GpuResource {
  uint64_t owner = 0;
  GLuint id = 0;
  GlTexture() { ++LiveGpuObjects().textures; }
  ~GlTexture() override {
    --LiveGpuObjects().textures;
    if (owner == g_liveRenderer) glDeleteTextures(1, &id);
  }
};

}  // namespace

// The id stamps each GPU copy made here. Both capacities are in bytes and only grow.
struct GlRenderer::Gl {
  uint64_t id = 0;
  GLuint lit = 0, unlit = 0;
  struct {
    GLint viewProjection, mainTex, bumpMap, bump, lit, towardsLight, lightColor, ambientSky,
        ambientGround, eye, fogColor, fog;
  } litU{};
  GLint unlitViewProjection = -1, unlitTex = -1;
  GLuint streamVao = 0, streamVbo = 0;
  size_t streamCapacity = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  // What the context holds now, so unchanged state is not sent again; forgotten at each frame's
  // start, as the canvases draw in between.
  struct {
    // Zero names, unit -1 and front face 0 match nothing the drawing code asks for, so the first
    // use after a reset is sent to GL.
    GLuint textures[2] = {0, 0};
    int activeUnit = -1;
    GLuint vao = 0;
    GLenum frontFace = 0;
    float lit = -1, bump = -1;
  } bound;
  std::shared_ptr<Texture> white, disc;
  RenderQueue queue;
  std::vector<UnlitVertex> sky;

  // Returns the mesh's vertex array, bound and up to date. A missing copy, or one stamped by
  // another renderer, is replaced; the buffers are then refilled if the version differs. Editing
  // the vectors without MarkChanged therefore leaves the old data on the GPU.
  GLuint MeshVao(const Mesh& mesh) {
    auto* g = static_cast<GlMesh*>(mesh.gpu.resource.get());
    if (!g || g->owner != id) {
      auto made = std::make_unique<GlMesh>();
      made->owner = id;
      glGenVertexArrays(1, &made->vao);
      glGenBuffers(1, &made->vbo);
      glGenBuffers(1, &made->ebo);
      // The vertex array is bound before the index buffer because it records that binding. The
      // attribute pointers likewise capture the array buffer bound when they are set.
      glBindVertexArray(made->vao);
      glBindBuffer(GL_ARRAY_BUFFER, made->vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->ebo);
      const auto stride = static_cast<GLsizei>(sizeof(Vertex));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
      // These locations advance once per instance instead of once per vertex. Their pointers are
      // left to DrawLit, which moves them for each batch.
      for (GLuint a = 4; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
      // The direct bind above bypassed BindVao, so the cache is told here.
      bound.vao = made->vao;
      g = made.get();
      mesh.gpu.resource = std::move(made);
      mesh.gpu.version = 0;
    }
    // The index upload below goes to the element buffer of the bound vertex array, so with another
    // one bound it would overwrite that mesh's indices.
    BindVao(g->vao);
    if (mesh.gpu.version != mesh.Version()) {
      glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                   mesh.vertices.data(), GL_DYNAMIC_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                   mesh.indices.data(), GL_STATIC_DRAW);
      mesh.gpu.version = mesh.Version();
    }
    return g->vao;
  }

  void BindVao(GLuint vao) {
    if (bound.vao == vao) return;
    bound.vao = vao;
    glBindVertexArray(vao);
  }

  void ActiveUnit(int unit) {
    if (bound.activeUnit == unit) return;
    bound.activeUnit = unit;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  }

  // Binds the texture on `unit`, uploading it first when it is new or changed.
  void BindTexture(int unit, const Texture* texture) {
    const Texture& t = texture ? *texture : *white;
    auto* g = static_cast<GlTexture*>(t.gpu.resource.get());
    if (!g || g->owner != id) {
      auto made = std::make_unique<GlTexture>();
      made->owner = id;
      glGenTextures(1, &made->id);
      g = made.get();
      t.gpu.resource = std::move(made);
      t.gpu.version = 0;
    }
    // An already bound texture is skipped only if its pixels are current, since an upload needs
    // its unit active and the texture bound.
    const bool upload = t.gpu.version != t.Version();
    if (bound.textures[unit] == g->id && !upload) return;
    ActiveUnit(unit);
    glBindTexture(GL_TEXTURE_2D, g->id);
    bound.textures[unit] = g->id;
    if (upload) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.Pixels().data());
      glGenerateMipmap(GL_TEXTURE_2D);
      // Filter and wrap modes are sent only with an upload, so a change to smooth or repeat shows
      // once the texture's version changes too.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
      const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      t.gpu.version = t.Version();
    }
  }

  // Touches no GL state, only what the cache believes, so the next use of each binding is sent
  // again.
  void Forget() { bound = {}; }

  // Opaque and transparent batches index into this one upload, so it must come before both passes.
  // Growth at least doubles: with 1000 bytes held, a need of 1200 allocates 2000 and a need of
  // 2500 allocates 2500.
  void StreamInstances(const std::vector<Instance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t bytes = instances.size() * sizeof(Instance);
    if (bytes > instanceCapacity) {
      instanceCapacity = std::max(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
  }

  // The lit program must be in use, as glUniform1f writes to the current program. Uniform values
  // stay with their program, so the cached ones survive a switch to the unlit program and back.
  void SetUniform(GLint location, float& cached, float value) {
    if (cached == value) return;
    cached = value;
    glUniform1f(location, value);
  }

  // Needs the lit program in use and the instance buffer filled. Batches are drawn in the order
  // given, which blending depends on for the transparent list.
  void DrawLit(const std::vector<DrawBatch>& batches) {
    for (const DrawBatch& b : batches) {
      const Material& m = *b.material;
      SetUniform(litU.lit, bound.lit, m.lit ? 1.0f : 0.0f);
      SetUniform(litU.bump, bound.bump, m.bumpMap ? m.bumpStrength : 0.0f);
      BindTexture(0, m.mainTexture.get());
      BindTexture(1, m.bumpMap.get());
      // The view mirrors x, so outward faces wind clockwise on screen.
      const GLenum front = b.mirrored ? GL_CCW : GL_CW;
      if (bound.frontFace != front) {
        bound.frontFace = front;
        glFrontFace(front);
      }
      // This comes before the instance pointers because the vertex array it binds is the one that
      // records them.
      MeshVao(*b.mesh);
      // No base instance in GLES 3.0: the batch's copies are found by moving the pointers.
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      // A batch starting at instance 10 begins at byte 10 * sizeof(Instance), and its four matrix
      // columns follow sizeof(Vec4) apart.
      const size_t base = static_cast<size_t>(b.firstInstance) * sizeof(Instance);
      const auto stride = static_cast<GLsizei>(sizeof(Instance));
      for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + column * sizeof(Vec4)));
      glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, tint)));
      // GL wants a byte offset here, not an index count: a firstIndex of 36 becomes byte 144.
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.range.indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(b.range.firstIndex) * sizeof(uint32_t)),
                              static_cast<GLsizei>(b.count));
    }
  }

  // Overwrites the buffer from the start and leaves its vertex array bound for glDrawArrays. GL
  // keeps command order, so a draw issued earlier still sees the vertices it was given.
  void Stream(const std::vector<UnlitVertex>& vertices) {
    BindVao(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    const size_t bytes = vertices.size() * sizeof(UnlitVertex);
    if (bytes > streamCapacity) {
      streamCapacity = std::max(bytes, streamCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  }

  // The caller sets up the unlit program, the stream's vertex array and blending. The last batch's
  // blend function stays set afterwards.
  void DrawBatches(const std::vector<UnlitBatch>& batches) {
    for (const UnlitBatch& b : batches) {
      glBlendFunc(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      BindTexture(0, b.texture ? b.texture : disc.get());
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
  }
};

// Needs a current GL context, as it compiles shaders at once. The new renderer becomes the live
// one, so copies stamped by an earlier one are remade when next used.
GlRenderer::GlRenderer(Window& window) : window_(window), gl_(std::make_unique<Gl>()) {
  gl_->id = ++g_nextRenderer;
  g_liveRenderer = gl_->id;
  // The full path is needed because the nested struct Gl hides the namespace of the same name.
  gl_->lit = ::Platform::Gl::LinkProgram("lit", kLitVertex, kLitFragment);
  gl_->unlit = ::Platform::Gl::LinkProgram("unlit", kUnlitVertex, kUnlitFragment);
  auto& u = gl_->litU;
  const GLuint p = gl_->lit;
  // A uniform the driver dropped gives -1, which the glUniform calls silently ignore.
  u.viewProjection = glGetUniformLocation(p, "uViewProjection");
  u.mainTex = glGetUniformLocation(p, "uMainTex");
  u.bumpMap = glGetUniformLocation(p, "uBumpMap");
  u.bump = glGetUniformLocation(p, "uBump");
  u.lit = glGetUniformLocation(p, "uLit");
  u.towardsLight = glGetUniformLocation(p, "uTowardsLight");
  u.lightColor = glGetUniformLocation(p, "uLightColor");
  u.ambientSky = glGetUniformLocation(p, "uAmbientSky");
  u.ambientGround = glGetUniformLocation(p, "uAmbientGround");
  u.eye = glGetUniformLocation(p, "uEye");
  u.fogColor = glGetUniformLocation(p, "uFogColor");
  u.fog = glGetUniformLocation(p, "uFog");
  gl_->unlitViewProjection = glGetUniformLocation(gl_->unlit, "uViewProjection");
  gl_->unlitTex = glGetUniformLocation(gl_->unlit, "uTex");

  glGenBuffers(1, &gl_->instanceVbo);
  glGenVertexArrays(1, &gl_->streamVao);
  glGenBuffers(1, &gl_->streamVbo);
  glBindVertexArray(gl_->streamVao);
  glBindBuffer(GL_ARRAY_BUFFER, gl_->streamVbo);
  const auto stride = static_cast<GLsizei>(sizeof(UnlitVertex));
  // The pointers refer to the buffer object, not its storage, so they still hold after Stream
  // reallocates it.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UnlitVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UnlitVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UnlitVertex, color)));
  glBindVertexArray(0);
  gl_->white = Textures::Solid(Vec4(1));
  gl_->disc = Textures::SoftDisc(64);
  gl_->disc->repeat = false;
  Debug::Log("Renderer: {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

GlRenderer::~GlRenderer() {
  glDeleteProgram(gl_->lit);
  glDeleteProgram(gl_->unlit);
  glDeleteVertexArrays(1, &gl_->streamVao);
  glDeleteBuffers(1, &gl_->streamVbo);
  glDeleteBuffers(1, &gl_->instanceVbo);
  // These go before g_liveRenderer is cleared, because a GlTexture deletes its GL name only while
  // its owner is live.
  gl_->white.reset();
  gl_->disc.reset();
  // A newer renderer may have taken over already, and its mark must stay.
  if (g_liveRenderer == gl_->id) g_liveRenderer = 0;
}

// Replaces any earlier request. Frame 0 means no request; otherwise FrameEnd takes the picture
// when the frame count equals `frame`.
void GlRenderer::RequestScreenshot(std::filesystem::path file, uint64_t frame) {
  screenshotFile_ = std::move(file);
  screenshotFrame_ = frame;
  screenshotSaved_ = false;
  screenshotError_.clear();
}

void GlRenderer::PollInput() { window_.PumpEvents(); }

// The current view is updated even when drawing is off, with hasGpu telling the two cases apart;
// the queue and GL are used only when it is on. drawn_ carries the answer to FrameEnd.
void GlRenderer::Render() {
  Gl& g = *gl_;
  const int w = window_.DrawableWidth(), h = window_.DrawableHeight();
  CameraPose pose;
  ViewState view = ViewOfMainCamera(w, h, &pose);
  view.hasGpu = drawing_;
  CurrentView() = view;
  drawn_ = drawing_;
  if (!drawing_) return;
  g.queue.Build(view, pose);
  g.Forget();

  const Lighting& light = Lighting::Current();
  glViewport(0, 0, w, h);
  // glClear obeys the depth mask, so with writing off the old depths would remain.
  glDepthMask(GL_TRUE);
  glClearColor(light.fogColor.r, light.fogColor.g, light.fogColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Sky: a gradient from the horizon colour up, behind everything.
  const Mat4 identity(1);
  g.sky.clear();
  const Color top(light.skyTop, 1), horizon(light.skyHorizon, 1);
  g.sky.insert(g.sky.end(), {{{-1, -1, 0}, {0.5f, 0.5f}, horizon},
                             {{1, -1, 0}, {0.5f, 0.5f}, horizon},
                             {{1, 1, 0}, {0.5f, 0.5f}, top},
                             {{-1, -1, 0}, {0.5f, 0.5f}, horizon},
                             {{1, 1, 0}, {0.5f, 0.5f}, top},
                             {{-1, 1, 0}, {0.5f, 0.5f}, top}});
  // With the depth test off, depth is not written either, so the sky leaves the cleared value for
  // the meshes to draw over.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(g.unlit);
  glUniform1i(g.unlitTex, 0);
  glUniformMatrix4fv(g.unlitViewProjection, 1, GL_FALSE, &identity[0][0]);
  g.Stream(g.sky);
  g.BindTexture(0, g.white.get());
  glDrawArrays(GL_TRIANGLES, 0, 6);

  // The product applies the view first, then the projection.
  const Mat4 viewProjection = view.projection * view.view;
  glUseProgram(g.lit);
  glUniformMatrix4fv(g.litU.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
  glUniform1i(g.litU.mainTex, 0);
  glUniform1i(g.litU.bumpMap, 1);
  glUniform3fv(g.litU.towardsLight, 1, &light.towardsLight[0]);
  glUniform3fv(g.litU.lightColor, 1, &light.lightColor[0]);
  glUniform3fv(g.litU.ambientSky, 1, &light.ambientSky[0]);
  glUniform3fv(g.litU.ambientGround, 1, &light.ambientGround[0]);
  glUniform3fv(g.litU.eye, 1, &view.eye[0]);
  glUniform3fv(g.litU.fogColor, 1, &light.fogColor[0]);
  glUniform2f(g.litU.fog, light.fogStart, light.fogEnd);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  g.StreamInstances(g.queue.instances);
  g.DrawLit(g.queue.opaqueBatches);

  // Blob shadows sit on the ground: test depth, write none, and win the tie with the floor.
  glUseProgram(g.unlit);
  glUniformMatrix4fv(g.unlitViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
  // One upload holds the vertices of both shadows and effects; each batch picks its part by first
  // and count.
  g.Stream(g.queue.unlit);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -2);
  g.DrawBatches(g.queue.shadows);
  glDisable(GL_POLYGON_OFFSET_FILL);

  // The shadow batches may have left another blend function. Depth writing stays off, so
  // transparent surfaces are hidden by opaque ones but do not hide each other.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(g.lit);
  glEnable(GL_CULL_FACE);
  g.DrawLit(g.queue.transparentBatches);

  glUseProgram(g.unlit);
  glDisable(GL_CULL_FACE);
  // DrawLit may have left a mesh's vertex array bound. The vertices streamed for the shadows are
  // still in place, so no second upload is needed.
  g.BindVao(g.streamVao);
  g.DrawBatches(g.queue.effects);

  // Leave a plain state for the canvases that draw next.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glFrontFace(GL_CCW);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glUseProgram(0);
  // The direct calls above changed bindings without telling the cache.
  g.Forget();
}

// Returns tightly packed RGBA rows and sets both sizes from the drawable.
std::vector<uint8_t> GlRenderer::ReadPixels(int& width, int& height) const {
  width = window_.DrawableWidth();
  height = window_.DrawableHeight();
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom-up; pictures are stored top-down.
  std::vector<uint8_t> out(rows.size());
  // With a height of 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * stride], stride, &out[static_cast<size_t>(y) * stride]);
  // Blending also changes the framebuffer's alpha, so it is forced to opaque for the picture.
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

// Pixels are read before the swap, as the back buffer's contents are undefined after it. A frame
// that Render did not draw is neither captured nor swapped.
void GlRenderer::FrameEnd() {
  if (!drawn_) return;
  if (screenshotFrame_ != 0 && Time::FrameCount() == screenshotFrame_ && !screenshotSaved_) {
    int w = 0, h = 0;
    const auto pixels = ReadPixels(w, h);
    screenshotSaved_ = WritePng(screenshotFile_, w, h, pixels, screenshotError_);
    if (screenshotSaved_)
      Debug::Log("Screenshot of frame {} saved to {}", screenshotFrame_, screenshotFile_.string());
    else
      Debug::Log("Screenshot failed: {}", screenshotError_);
  }
  window_.SwapBuffers();
}

}  // namespace Platform
