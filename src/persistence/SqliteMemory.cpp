#include "persistence/SqliteMemory.h"

#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Selvarin::Database::Sqlite {

namespace {

// Block sizes in steps of about 1.5, from 16 bytes to 64 KiB: a page of the page cache (4 KiB
// and its header) wastes at most a third. Larger requests go to malloc as they are.
constexpr size_t kClasses = 25;
constexpr std::array<size_t, kClasses> kSizes = [] {
  std::array<size_t, kClasses> sizes{};
  size_t i = 0;
  for (size_t power = 16; power <= 65536; power *= 2) {
    sizes[i++] = power;
    if (power < 65536) sizes[i++] = power + power / 2;
  }
  return sizes;
}();
constexpr uint32_t kLarge = kClasses;
constexpr size_t kSlabBytes = 64 * 1024;

// Ahead of every block; blocks and headers are multiples of 8 bytes, the alignment SQLite asks for.
struct Header {
  uint32_t sizeClass;
  uint64_t size;  // what a large block holds
};
static_assert(sizeof(Header) % 8 == 0 && alignof(Header) <= 8);
struct FreeBlock {
  FreeBlock* next;
};

std::mutex g_mutex;
std::array<FreeBlock*, kClasses> g_free{};
std::atomic<size_t> g_heapAllocations{0};

size_t ClassOf(size_t n) {
  return static_cast<size_t>(std::lower_bound(kSizes.begin(), kSizes.end(), n) - kSizes.begin());
}

Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }

// Cuts a new slab into blocks of the class; false when the heap is out of memory.
bool Refill(size_t c) {
  const size_t block = sizeof(Header) + kSizes[c];
  const size_t count = std::max<size_t>(4, kSlabBytes / block);
  auto* slab = static_cast<unsigned char*>(std::malloc(block * count));
  if (!slab) return false;
  g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
  for (size_t i = 0; i < count; ++i) {
    auto* h = reinterpret_cast<Header*>(slab + i * block);
    h->sizeClass = static_cast<uint32_t>(c);
    auto* f = reinterpret_cast<FreeBlock*>(h + 1);
    f->next = g_free[c];
    g_free[c] = f;
  }
  return true;
}

void* Allocate(int bytes) {
  if (bytes <= 0) return nullptr;
  const size_t n = static_cast<size_t>(bytes);
  const size_t c = ClassOf(n);
  if (c == kClasses) {
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + n));
    if (!h) return nullptr;
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
    h->sizeClass = kLarge;
    h->size = n;
    return h + 1;
  }
  std::lock_guard lock(g_mutex);
  if (!g_free[c] && !Refill(c)) return nullptr;
  FreeBlock* f = g_free[c];
  g_free[c] = f->next;
  return f;
}

void Release(void* p) {
  if (!p) return;
  Header* h = HeaderOf(p);
  if (h->sizeClass == kLarge) {
    std::free(h);
    return;
  }
  std::lock_guard lock(g_mutex);
  auto* f = static_cast<FreeBlock*>(p);
  f->next = g_free[h->sizeClass];
  g_free[h->sizeClass] = f;
}

int SizeOf(void* p) {
  if (!p) return 0;
  const Header* h = HeaderOf(p);
  return static_cast<int>(h->sizeClass == kLarge ? h->size : kSizes[h->sizeClass]);
}

void* Resize(void* p, int bytes) {
  if (!p) return Allocate(bytes);
  const size_t c = ClassOf(static_cast<size_t>(bytes));
  if (c != kClasses && c == HeaderOf(p)->sizeClass) return p;
  void* q = Allocate(bytes);
  if (!q) return nullptr;  // SQLite keeps the old block
  std::memcpy(q, p, static_cast<size_t>(std::min(SizeOf(p), bytes)));
  Release(p);
  return q;
}

int Roundup(int bytes) {
  const size_t c = ClassOf(static_cast<size_t>(bytes));
  return c == kClasses ? (bytes + 7) & ~7 : static_cast<int>(kSizes[c]);
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

// A process forked while the disk writer's thread holds the pool must not find it locked.
void LockForFork() { g_mutex.lock(); }
void UnlockAfterFork() { g_mutex.unlock(); }

}  // namespace

bool UsePooledMemory() {
  static const bool used = [] {
    static const sqlite3_mem_methods methods{Allocate, Release, Resize, SizeOf, Roundup, Init, Shutdown, nullptr};
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK) return false;
    pthread_atfork(LockForFork, UnlockAfterFork, UnlockAfterFork);
    return true;
  }();
  return used;
}

size_t PooledMemoryHeapAllocations() { return g_heapAllocations.load(std::memory_order_relaxed); }

}  // namespace Selvarin::Database::Sqlite
