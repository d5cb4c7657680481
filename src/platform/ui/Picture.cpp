/*
 * Stores RGBA pixels and finds pictures by path, putting off work at two levels. A library entry
 * can hold a function that builds its picture at the first Load, and a picture can hold a paint
 * function that runs when its pixels are first touched. The library is one map shared by the whole
 * program.
 */
#include "platform/ui/Picture.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/Log.h"

namespace Platform::Ui {

namespace {

uint64_t NextPictureId() {
  static uint64_t next = 0;
  return ++next;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A picture, or what draws it until its first load.
struct Entry {
  std::shared_ptr<Picture> picture;
  std::function<std::shared_ptr<Picture>()> make;
};

// Ordered so PathsUnder is a range scan.
std::map<std::string, Entry, std::less<>>& Library() {
  // Built on first use, so registration works during static initialisation too. The transparent
  // std::less<> lets a string_view be looked up without making a string.
  static std::map<std::string, Entry, std::less<>> pictures;
  return pictures;
}

}  // namespace

Picture::Picture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0), id_(NextPictureId()) {}

Picture::Picture(int width, int height, std::function<void(Picture&)> paint) : Picture(width, height) {
  paint_ = std::move(paint);
}

void Picture::PaintOnce() const {
  if (!paint_) return;
  // Taken out first: SetPixel inside it must not paint again.
  auto paint = std::move(paint_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly for the test
  // above.
  paint_ = nullptr;
  paint(const_cast<Picture&>(*this));
}

std::shared_ptr<Picture> Picture::Solid(const Vec4& color) {
  auto p = std::make_shared<Picture>(1, 1);
  p->SetPixel(0, 0, color);
  return p;
}

void Picture::SetPixel(int x, int y, const Vec4& color) {
  // Pixels outside the picture are ignored, so painting code may run over the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Any pending paint runs first; otherwise it would later draw over this pixel.
  PaintOnce();
  uint8_t* px = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  px[0] = ToByte(color.r);
  px[1] = ToByte(color.g);
  px[2] = ToByte(color.b);
  px[3] = ToByte(color.a);
}

void PictureLibrary::Register(std::string path, std::shared_ptr<Picture> picture) {
  Library()[std::move(path)] = {std::move(picture), nullptr};
}

void PictureLibrary::RegisterMade(std::string path, std::function<std::shared_ptr<Picture>()> make) {
  Library()[std::move(path)] = {nullptr, std::move(make)};
}

std::shared_ptr<Picture> PictureLibrary::Load(std::string_view path) {
  auto& lib = Library();
  if (auto it = lib.find(path); it != lib.end()) {
    Entry& e = it->second;
    if (e.make) {
      // `make` is dropped only after it returns, so one that throws is tried again at the next
      // load. A null result is kept like any other.
      e.picture = e.make();
      e.make = nullptr;
    }
    return e.picture;
  }
  static std::set<std::string, std::less<>> reported;
  if (reported.emplace(path).second) Debug::Log("No picture is registered under \"{}\"", path);
  return nullptr;
}

bool PictureLibrary::Contains(std::string_view path) { return Library().find(path) != Library().end(); }

std::vector<std::string> PictureLibrary::PathsUnder(std::string_view prefix) {
  std::vector<std::string> out;
  auto& lib = Library();
  // Keys sharing a prefix are adjacent in the ordered map, so the scan starts at the first key not
  // below `prefix` and stops at the first mismatch.
  for (auto it = lib.lower_bound(prefix); it != lib.end() && it->first.starts_with(prefix); ++it) out.push_back(it->first);
  return out;
}

void PictureLibrary::Clear() { Library().clear(); }

}  // namespace Platform::Ui
