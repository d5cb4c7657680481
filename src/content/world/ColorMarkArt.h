#pragma once
// The colour-mark shapes as flat meshes (on dumbbells and backs) and as pictures (head labels).
#include <array>
#include <memory>

#include "platform/render/Mesh.h"
#include "world/ColorMarks.h"

namespace Platform::Ui {
class Picture;
}

namespace Content {

using MarkMeshes = std::array<std::shared_ptr<const Platform::Mesh>, Selvarin::Game::World::kMarkShapeCount>;
using MarkPictures = std::array<std::shared_ptr<Platform::Ui::Picture>, Selvarin::Game::World::kMarkShapeCount>;

/// One flat shape per mark, about one unit across, lying on the xz plane facing +y.
const MarkMeshes& ColorMarkMeshes();
/// One white shape with a dark rim per mark, 64 pixels square.
const MarkPictures& ColorMarkPictures();

}  // namespace Content
