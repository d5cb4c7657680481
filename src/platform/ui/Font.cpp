/*
 * Decodes UTF-8 and renders glyphs through FreeType, packing them in rows into one atlas and
 * caching them by size and code point. When the atlas fills up, everything is dropped and packing
 * starts again, which the generation counter reports to holders of old positions.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fmt/format.h>

namespace Platform::Ui {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the number of continuation bytes, or -1 when it cannot start a sequence.
    // For example 0xE4 >> 4 is 0xE, so two more bytes follow.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc >> 6) != 0x2) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skips a single byte, so decoding can pick up again at a valid character right after the
      // bad one.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

Font::Font(const FontFile& file) : face_(std::make_unique<Face>()), atlas_(kAtlasSize * kAtlasSize, 0) {
  if (FT_Init_FreeType(&face_->library)) throw std::runtime_error("FreeType could not be initialised");
  if (FT_New_Face(face_->library, file.path.c_str(), file.faceIndex, &face_->face)) {
    // The destructor does not run when a constructor throws, so the library has to be released
    // here.
    FT_Done_FreeType(face_->library);
    throw std::runtime_error(fmt::format("cannot open the font {} (face {})", file.path.string(), file.faceIndex));
  }
}

Font::~Font() {
  // The face belongs to the library and must go first.
  if (face_->face) FT_Done_Face(face_->face);
  if (face_->library) FT_Done_FreeType(face_->library);
}

void Font::SetSize(int pixelSize) {
  if (pixelSize == currentSize_) return;
  FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixelSize));
  currentSize_ = pixelSize;
}

float Font::LineHeight(int pixelSize) {
  SetSize(pixelSize);
  // FreeType gives these metrics in 1/64 pixel for the size currently set, hence the SetSize
  // before the read.
  return static_cast<float>(face_->face->size->metrics.height) / 64.0f;
}

float Font::Ascender(int pixelSize) {
  SetSize(pixelSize);
  return static_cast<float>(face_->face->size->metrics.ascender) / 64.0f;
}

// Invalidates every Glyph reference handed out by GetGlyph.
void Font::Clear() {
  glyphs_.clear();
  std::fill(atlas_.begin(), atlas_.end(), 0);
  penX_ = penY_ = 1;
  rowHeight_ = 0;
  ++atlasGeneration_;
  ++atlasRevision_;
}

const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) {
  // Size in the high half, code point in the low half, so the same character at two sizes gets two
  // entries.
  const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  SetSize(pixelSize);
  Glyph g;
  if (FT_Load_Char(face_->face, codepoint, FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = face_->face->glyph;
    const FT_Bitmap& bmp = slot->bitmap;
    g.width = static_cast<int>(bmp.width);
    g.height = static_cast<int>(bmp.rows);
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    // The size limit guarantees that a glyph fits an empty atlas, so the retry after Clear cannot
    // recurse again.
    if (g.width > 0 && g.height > 0 && g.width < kAtlasSize - 2 && g.height < kAtlasSize - 2) {
      // Starts a new row below the tallest glyph of this one, with a pixel between: at penX_ 1000
      // a width of 30 needs 1031, over 1024.
      if (penX_ + g.width + 1 > kAtlasSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
      }
      if (penY_ + g.height + 1 > kAtlasSize) {
        Clear();  // full: start over; texts lay themselves out again
        return GetGlyph(codepoint, pixelSize);
      }
      g.atlasX = penX_;
      g.atlasY = penY_;
      for (int row = 0; row < g.height; ++row)
        std::copy_n(bmp.buffer + row * bmp.pitch, g.width, &atlas_[static_cast<size_t>((penY_ + row) * kAtlasSize + penX_)]);
      penX_ += g.width + 1;
      rowHeight_ = std::max(rowHeight_, g.height);
      ++atlasRevision_;
    } else {
      // Blank glyphs such as a space, and oversized ones, take no atlas room but keep their
      // advance.
      g.width = g.height = 0;
    }
  }
  // A glyph that failed to load is cached as well, empty and with no advance, so it is not tried
  // again until Clear.
  return glyphs_.emplace(key, g).first->second;
}

}  // namespace Platform::Ui
