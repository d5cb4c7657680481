/*
 * Turns the active canvases into GL draw calls. A walk over a canvas lets its graphics write quads
 * into one shared draw list; Flush then uploads that list and issues a draw per run, changing
 * scissor and texture in between. World-space canvases go first, and one that would cover a
 * protected screen area is dropped whole before any of it reaches GL, so those areas must be
 * gathered beforehand. The GL state struct remembers the bound texture, buffer capacities and
 * uploaded revisions, which keeps unchanged pixels from being sent again.
 */
#include "platform/ui/UiRenderer.h"

#include "platform/render/GlApi.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/View.h"
#include "platform/render/GlShader.h"
#include "platform/render/GpuResource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LabelKeepOut.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/ScreenContent.h"
#include "platform/ui/Text.h"

namespace Platform::Ui {

namespace {

// DrawCanvas multiplies this by the view height and rounds up: 1090 pixels give 27.25, so 28 is
// passed on.
constexpr float kMinTextShare = 0.025f;

// One source for desktop GL 3.3 core and GLES 3.0; the version line is chosen at start.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aShape;
layout(location = 4) in float aGlyph;
layout(location = 5) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUV;
out vec2 vLocal;
out vec4 vShape;
out float vGlyph;
out vec4 vColor;
void main() {
  vUV = aUV;
  vLocal = aLocal;
  vShape = aShape;
  vGlyph = aGlyph;
  vColor = aColor;
  gl_Position = uMvp * vec4(aPos, 0.0, 1.0);
}
)";

// One shader serves glyphs, pictures and plain fills, so they can share a batch. The corner test
// is a signed distance, negative inside: with half size 100 x 40 and radius 20, the point (100, 0)
// gives q = (20, -20) and d = 0, which is half coverage. A radial fill of 0.25 keeps the first
// quarter turn from the top.
constexpr const char* kFragment = R"(
uniform sampler2D uTex;
uniform sampler2D uAtlas;  // glyph coverage in red
in vec2 vUV;
in vec2 vLocal;
in vec4 vShape;  // half width, half height, corner radius, radial fill (-1: none)
in float vGlyph;
in vec4 vColor;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUV);
  float coverage = texture(uAtlas, vUV).r;
  vec4 c = vGlyph > 0.5 ? vec4(vColor.rgb, vColor.a * coverage) : vColor * t;
  if (vShape.z > 0.0) {
    vec2 q = abs(vLocal) - (vShape.xy - vec2(vShape.z));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    c.a *= clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
  }
  if (vShape.w >= 0.0) {
    float a = atan(vLocal.x, vLocal.y);  // 0 at the top, growing clockwise
    if (a < 0.0) a += 6.28318531;
    if (a > vShape.w * 6.28318531) discard;
  }
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

}  // namespace

// Defined here so that the header needs no GL types.
struct UiRenderer::Gl {
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0, white = 0, atlas = 0;
  // -1 is GL's own "no such uniform", which the glUniform calls ignore.
  GLint mvp = -1, tex = -1, atlasUnit = -1;
  GLuint bound = 0;  // on unit 0 during the canvas pass; 0 when not known
  uint64_t atlasRevision = 0;
  // Reserved capacity in bytes, not the amount the last canvas used.
  size_t vboBytes = 0, eboBytes = 0;
  struct Texture {
    GLuint id;
    uint64_t revision;
    uint64_t lastFrame;
  };
  // Keyed by picture id. Whoever adds or erases an entry must also adjust
  // LiveGpuObjects().pictures.
  std::unordered_map<uint64_t, Texture> pictures;
};

UiRenderer::UiRenderer() : gl_(std::make_unique<Gl>()) {
  gl_->program = ::Platform::Gl::LinkProgram("UI", kVertex, kFragment);
  gl_->mvp = glGetUniformLocation(gl_->program, "uMvp");
  gl_->tex = glGetUniformLocation(gl_->program, "uTex");
  gl_->atlasUnit = glGetUniformLocation(gl_->program, "uAtlas");

  glGenVertexArrays(1, &gl_->vao);
  glGenBuffers(1, &gl_->vbo);
  glGenBuffers(1, &gl_->ebo);
  // The vertex array must be bound first: it records the element buffer and the attribute layout
  // set up below.
  glBindVertexArray(gl_->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ebo);
  const GLsizei stride = sizeof(UiVertex);
  auto attrib = [&](GLuint index, GLint size, GLenum type, GLboolean norm, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, norm, stride, reinterpret_cast<const void*>(offset));
  };
  // The locations match kVertex. Only the first field of a group is named, so the fields of a
  // group must stay adjacent in UiVertex.
  attrib(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, x));
  attrib(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, u));
  attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, lx));
  attrib(3, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, halfW));
  attrib(4, 1, GL_FLOAT, GL_FALSE, offsetof(UiVertex, glyph));
  // Normalized bytes: 255 reaches the shader as 1.0.
  attrib(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, r));
  glBindVertexArray(0);

  // No mipmaps are uploaded, and GL's default minifying filter would need them, so the filter is
  // set explicitly.
  auto makeTexture = [](GLuint& id) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  };
  // Bound for runs without a picture: multiplying by white leaves the vertex colour as it is, and
  // the shader needs no extra branch.
  makeTexture(gl_->white);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  makeTexture(gl_->atlas);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Reserves storage only; UploadAtlas sends the pixels once there is a font.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
}

UiRenderer::~UiRenderer() {
  for (auto& [id, t] : gl_->pictures) glDeleteTextures(1, &t.id);
  // The counter is shared, so only this renderer's pictures are taken off; the white and atlas
  // textures were not counted.
  LiveGpuObjects().pictures -= static_cast<int>(gl_->pictures.size());
  glDeleteTextures(1, &gl_->white);
  glDeleteTextures(1, &gl_->atlas);
  glDeleteBuffers(1, &gl_->vbo);
  glDeleteBuffers(1, &gl_->ebo);
  glDeleteVertexArrays(1, &gl_->vao);
  glDeleteProgram(gl_->program);
}

Font* UiRenderer::GetFont() {
  if (!font_ && !fontFailed_) {
    try {
      font_ = std::make_unique<Font>(FindUiFontFile());
    } catch (const std::exception& e) {
      // DrawCanvas asks for the font once per canvas, so without this flag a failed search would
      // be repeated and logged each time.
      fontFailed_ = true;
      Debug::LogError(fmt::format("Text cannot be drawn: {}", e.what()));
    }
  }
  return font_.get();
}

// Depth test, culling and blending are put back as found at the end; the viewport, blend function
// and program are left as set here.
void UiRenderer::DrawCanvases() {
  ++frame_;
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND);
  const ViewState& view = CurrentView();
  glViewport(0, 0, view.width, view.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: alpha 0.5 over 1 gives 0.5 +
  // 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(gl_->program);
  glUniform1i(gl_->tex, 0);
  glUniform1i(gl_->atlasUnit, 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, gl_->atlas);
  // Unit 0 stays active from here on, because TextureFor and Flush bind without choosing a unit.
  glActiveTexture(GL_TEXTURE0);
  // Other code may have bound something since the last pass, and GL may reuse the name of a
  // deleted picture, so the remembered name is dropped.
  gl_->bound = 0;
  glBindVertexArray(gl_->vao);
  // The vertex array does not remember this binding, and Flush uploads through it.
  glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ebo);

  if (ListingShownTexts()) BeginShownTexts();
  // Has to come before the world canvases, which are tested against these rectangles.
  GatherHud();
  const auto& canvases = Canvas::ActiveCanvases();
  // Two passes, since without a depth test the later draw wins: overlays end up above world
  // labels.
  for (Canvas* c : canvases)
    if (c->Mode() == RenderMode::WorldSpace) DrawCanvas(*c);
  for (Canvas* c : canvases)
    if (c->Mode() == RenderMode::ScreenOverlay) DrawCanvas(*c);

  glBindVertexArray(0);
  // The last run may have left the scissor on, which would crop whatever is drawn next.
  glDisable(GL_SCISSOR_TEST);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);

  // Pictures nobody drew for a while give their GPU copy back.
  std::erase_if(gl_->pictures, [&](auto& entry) {
    // lastFrame is at most frame_, so the unsigned difference cannot wrap. A picture last drawn in
    // frame 100 goes in frame 700, and TextureFor creates it anew if it is needed again.
    if (frame_ - entry.second.lastFrame < 600) return false;
    glDeleteTextures(1, &entry.second.id);
    --LiveGpuObjects().pictures;
    return true;
  });
}

// Records the whole canvas on the CPU first and sends it only at the end, so a world label can
// still be given up halfway.
void UiRenderer::DrawCanvas(Canvas& canvas) {
  const ViewState& view = CurrentView();
  const auto& facts = Device::Facts();
  const bool overlay = canvas.Mode() == RenderMode::ScreenOverlay;
  // Overlay draw units are device screen units, while the view may have another resolution: a 540
  // pixel view of a 1080 wide screen gives 0.5.
  const float pixelsPerDrawUnit = overlay && facts.screenWidth > 0 ? float(view.width) / float(facts.screenWidth) : 1;
  list_.Reset(GetFont(), overlay ? canvas.ScaleFactor() : 1, pixelsPerDrawUnit);
  // Nothing on the screen reads smaller than 2.5% of its height; world labels scale with distance.
  if (overlay) list_.SetMinTextPixels(static_cast<int>(std::ceil(float(view.height) * kMinTextShare)));
  // The overlay projection has its origin at the bottom left with y upwards, one draw unit per
  // screen unit.
  const Mat4 mvp = overlay ? glm::ortho(0.0f, float(facts.screenWidth), 0.0f, float(facts.screenHeight))
                           : view.projection * view.view * canvas.WorldMatrix();
  const bool listing = ListingShownTexts();
  bool overHud = false;
  // The followed racer's own labels may sit over its figure; everyone else's give way there.
  const Rect keepOut = overlay || OwnsWorldLabelKeepOut(canvas.GetObject()) ? Rect{} : WorldLabelKeepOut();
  drawnTexts_.clear();
  Rect label{};  // a world label's drawn parts together, plate and bar too
  Walk::VisitCanvas(canvas, [&](RectTransform& rect, const Rect& drawRect, const Rect& clip) {
    auto* g = rect.GetObject().GetComponent<Graphic>();
    // The callback cannot end the walk, so after a hit the remaining graphics are just skipped.
    if (!g || !g->Enabled() || overHud) return;
    const auto* text = dynamic_cast<const Text*>(g);
    list_.SetClip(clip);
    // Must precede the test below: DrawnInk describes the most recent draw.
    g->Draw(list_, drawRect);
    if (overlay) {
      if (listing && text) drawnTexts_.push_back({text, clip});
      return;
    }
    // A head, box or guard label never covers the timer, the coin pills, a button or the
    // followed racer: the whole label gives way, its plate too.
    const Rect part = text ? text->DrawnInk() : drawRect;
    // Both kinds of area are in screen units. A keep-out of zero width means there is none.
    if (OverHud(part, mvp, hud_) || (keepOut.width > 0 && OverHud(part, mvp, std::span(&keepOut, 1)))) {
      overHud = true;
      return;
    }
    if (part.width > 0 && part.height > 0) {
      // The first part is taken as it is, since merging with the empty rectangle would pull the
      // bounds to the origin. Parts spanning x 10 to 30 and 25 to 60 give x = 10 and width 50.
      const Vec2 lo = label.width > 0 ? glm::min(Vec2(label.x, label.y), Vec2(part.x, part.y)) : Vec2(part.x, part.y);
      const Vec2 hi = label.width > 0 ? glm::max(Vec2(label.XMax(), label.YMax()), Vec2(part.XMax(), part.YMax())) : Vec2(part.XMax(), part.YMax());
      label = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    if (listing && text) drawnTexts_.push_back({text, clip});
  });
  // Leaves before the texts are noted, so a label that gave way is not listed as shown.
  if (overHud || list_.Runs().empty()) return;
  for (const auto& [text, clip] : drawnTexts_) NoteShownText(*text, mvp, clip, !overlay, label);
  // Only overlay clips are scissored: a world canvas goes through the camera, so its clip
  // rectangle is not a box of screen pixels.
  Flush(glm::value_ptr(mvp), overlay);
}

// Collects whole rectangles rather than ink, because the overlays have not been drawn yet in this
// frame. Empty texts and inactive selectables reserve no room; a tagged object does even without a
// widget.
void UiRenderer::GatherHud() {
  hud_.clear();
  for (Canvas* c : Canvas::ActiveCanvases()) {
    if (c->Mode() != RenderMode::ScreenOverlay) continue;
    Walk::VisitCanvas(*c, [&](RectTransform& rect, const Rect& drawRect, const Rect&) {
      const Object& o = rect.GetObject();
      const auto* s = o.GetComponent<Selectable>();
      const auto* t = o.GetComponent<Text>();
      if ((s && s->IsActiveAndEnabled()) || (t && t->Enabled() && !t->GetText().empty()) || o.CompareTag(kKeepLabelsOffTag))
        hud_.push_back(drawRect);
    });
  }
}

// Compares the axis-aligned bounds of the four projected corners, so a tilted label counts as
// somewhat larger than it looks. Edges that merely touch do not count.
bool UiRenderer::OverHud(const Rect& drawn, const Mat4& mvp, std::span<const Rect> areas) const {
  if (drawn.width <= 0 || areas.empty()) return false;
  const auto& facts = Device::Facts();
  Vec2 lo{1e9f}, hi{-1e9f};
  for (const Vec2 corner : {Vec2{drawn.x, drawn.y}, Vec2{drawn.XMax(), drawn.y}, Vec2{drawn.x, drawn.YMax()}, Vec2{drawn.XMax(), drawn.YMax()}}) {
    const Vec4 c = mvp * Vec4(corner.x, corner.y, 0, 1);
    // A corner at or behind the camera plane has no usable projection; the label is then treated
    // as covering nothing.
    if (c.w <= 1e-4f) return false;
    // Maps -1..1 to screen units: 0.5 on a 1080 wide screen gives 0.75 * 1080 = 810.
    const Vec2 screen{(c.x / c.w * 0.5f + 0.5f) * float(facts.screenWidth), (c.y / c.w * 0.5f + 0.5f) * float(facts.screenHeight)};
    lo = glm::min(lo, screen);
    hi = glm::max(hi, screen);
  }
  const Rect shown{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  for (const Rect& r : areas) {
    const Rect overlap = shown.Intersect(r);
    if (overlap.width > 0 && overlap.height > 0) return true;
  }
  return false;
}

// Called after the canvas has recorded its texts and before its draws, so that glyphs added while
// recording are already in the texture.
void UiRenderer::UploadAtlas() {
  if (!font_ || gl_->atlasRevision == font_->AtlasRevision()) return;
  glActiveTexture(GL_TEXTURE1);  // where the atlas stays bound through the canvas pass
  // Atlas rows are tightly packed single bytes, and TextureFor sets this same global state to 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                  font_->AtlasPixels().data());
  glActiveTexture(GL_TEXTURE0);
  gl_->atlasRevision = font_->AtlasRevision();
}

unsigned UiRenderer::TextureFor(const DrawRun& run) {
  if (!run.picture) return gl_->white;
  const Picture& p = *run.picture;
  // An existing entry is left untouched. A new one starts at revision 0, so its first upload
  // relies on the picture's revision being something else.
  auto [it, added] = gl_->pictures.try_emplace(p.Id(), Gl::Texture{0, 0, frame_});
  Gl::Texture& t = it->second;
  t.lastFrame = frame_;
  if (added) {
    ++LiveGpuObjects().pictures;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Each bind made here is recorded, or Flush would skip a bind it needs.
    gl_->bound = t.id;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (t.revision != p.Revision()) {
    glBindTexture(GL_TEXTURE_2D, t.id);
    gl_->bound = t.id;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Allocates again rather than updating in place, so a new revision may have another size.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.Width(), p.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, p.Pixels().data());
    t.revision = p.Revision();
  }
  return t.id;
}

// Relies on DrawCanvases having bound the program, vertex array and both buffers. The buffers are
// refilled from offset 0 for each canvas; GL still completes earlier draws with the data they were
// issued with.
void UiRenderer::Flush(const float* mvp, bool scissor) {
  const auto& vertices = list_.Vertices();
  const auto& indices = list_.Indices();
  const size_t vbytes = vertices.size() * sizeof(UiVertex), ibytes = indices.size() * sizeof(uint32_t);
  // Grow the buffers only when a frame needs more than before.
  if (vbytes > gl_->vboBytes) {
    // Twice the need leaves room to grow: a need of 3000 bytes reserves 6000, and a later 5000
    // fits without reallocating.
    gl_->vboBytes = vbytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl_->vboBytes), nullptr, GL_STREAM_DRAW);
  }
  if (ibytes > gl_->eboBytes) {
    gl_->eboBytes = ibytes * 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl_->eboBytes), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), vertices.data());
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices.data());
  glUniformMatrix4fv(gl_->mvp, 1, GL_FALSE, mvp);
  UploadAtlas();

  const ViewState& view = CurrentView();
  const auto& facts = Device::Facts();
  const float sx = facts.screenWidth > 0 ? float(view.width) / float(facts.screenWidth) : 1;
  const float sy = facts.screenHeight > 0 ? float(view.height) / float(facts.screenHeight) : 1;
  for (const DrawRun& run : list_.Runs()) {
    // A width of 1e8 or more stands for "not clipped".
    if (scissor && run.clip.width < 1e8f) {
      glEnable(GL_SCISSOR_TEST);
      // Scales screen units to view pixels. At a scale of 0.5, x = 100 and width 301 become 50 and
      // 151, the half rounding the width to nearest.
      glScissor(static_cast<GLint>(run.clip.x * sx), static_cast<GLint>(run.clip.y * sy),
                static_cast<GLsizei>(run.clip.width * sx + 0.5f), static_cast<GLsizei>(run.clip.height * sy + 0.5f));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (const GLuint texture = TextureFor(run); texture != gl_->bound) {
      glBindTexture(GL_TEXTURE_2D, texture);
      gl_->bound = texture;
    }
    // With an element buffer bound, the pointer argument is a byte offset: first index 6 means 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(run.firstIndex) * sizeof(uint32_t)));
  }
}

}  // namespace Platform::Ui
