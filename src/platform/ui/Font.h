#pragma once
// The UI font: one FreeType face, glyphs rendered on demand into a single-channel atlas.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Platform::Ui {

struct FontFile {
  std::filesystem::path path;
  int faceIndex = 0;  // the face inside a .ttc collection
};

/// The font that covers the game's Chinese strings: fontconfig on desktop, a bundled file on phones.
/// Throws std::runtime_error when there is none.
FontFile FindUiFontFile();
/// The bundled font's file name in the packaged folder (phones, the browser).
inline constexpr const char* kBundledFontName = "ui-font.ttc";

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

struct Glyph {
  int width = 0, height = 0;  // bitmap pixels
  int bearingX = 0, bearingY = 0;
  float advance = 0;          // pixels
  int atlasX = 0, atlasY = 0;
};

class Font {
 public:
  /// Opens the face; throws std::runtime_error with the file in the message when it cannot.
  explicit Font(const FontFile& file);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The glyph of `codepoint` at `pixelSize`, rendered into the atlas on first use.
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
  /// Distance between baselines and the ascent above the baseline, in pixels.
  float LineHeight(int pixelSize);
  float Ascender(int pixelSize);

  static constexpr int kAtlasSize = 1024;
  const std::vector<uint8_t>& AtlasPixels() const { return atlas_; }
  /// Changes whenever glyphs were added (the GPU copy is refreshed then).
  uint64_t AtlasRevision() const { return atlasRevision_; }
  /// Changes when the atlas was full and started over (placed text must be laid out again).
  uint64_t AtlasGeneration() const { return atlasGeneration_; }

 private:
  void SetSize(int pixelSize);
  void Clear();
  struct Face;
  std::unique_ptr<Face> face_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<uint8_t> atlas_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  int currentSize_ = 0;
  uint64_t atlasRevision_ = 1, atlasGeneration_ = 1;
};

}  // namespace Platform::Ui
