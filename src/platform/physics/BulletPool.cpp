#include "platform/physics/BulletPool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace Platform::PhysicsInternal {

namespace {

// Every block carries a header with its size class; blocks past the largest class come from
// malloc and go back to it. Blocks of a class are carved from chunks that are kept for good.
constexpr size_t kStep = 16, kClasses = 64, kBlocksPerChunk = 32;
constexpr uint64_t kMagic = 0x9e3779b97f4a7c15ull;  // marks our blocks, whatever Bullet freed before

struct alignas(16) Header {
  uint64_t magic;
  uint64_t sizeClass;  // kClasses: straight from malloc
};
struct FreeBlock {
  FreeBlock* next;
};
struct Chunk {
  Chunk* previous;  // keeps every chunk reachable, for leak checkers
};

thread_local FreeBlock* t_free[kClasses] = {};
thread_local Chunk* t_chunks = nullptr;

void Refill(size_t sizeClass) {
  const size_t block = sizeof(Header) + sizeClass * kStep;
  auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Header) + kBlocksPerChunk * block));
  if (!chunk) throw std::bad_alloc();
  chunk->previous = t_chunks;
  t_chunks = chunk;
  auto* at = reinterpret_cast<unsigned char*>(chunk) + sizeof(Header);
  for (size_t i = 0; i < kBlocksPerChunk; ++i, at += block) {
    auto* h = reinterpret_cast<Header*>(at);
    h->magic = kMagic;
    h->sizeClass = sizeClass;
    auto* b = reinterpret_cast<FreeBlock*>(h + 1);
    b->next = t_free[sizeClass];
    t_free[sizeClass] = b;
  }
}

void* Allocate(size_t size) {
  const size_t sizeClass = size == 0 ? 1 : (size + kStep - 1) / kStep;
  if (sizeClass >= kClasses) {
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) throw std::bad_alloc();
    h->magic = kMagic;
    h->sizeClass = kClasses;
    return h + 1;
  }
  if (!t_free[sizeClass]) Refill(sizeClass);
  FreeBlock* b = t_free[sizeClass];
  t_free[sizeClass] = b->next;
  return b;
}

void Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (h->magic != kMagic) return std::free(p);  // made before the pool was in place
  if (h->sizeClass == kClasses) return std::free(h);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = t_free[h->sizeClass];
  t_free[h->sizeClass] = b;
}

}  // namespace

void UsePooledBulletAllocator() {
  static const bool installed = (btAlignedAllocSetCustom(Allocate, Free), true);
  (void)installed;
}

}  // namespace Platform::PhysicsInternal
