#pragma once
// SQLite's memory from a pool of its own: blocks of a few sizes kept on free lists, so once the
// game has warmed up a race's statements and the disk writer's checkpoints never reach malloc.
#include <cstddef>

namespace Selvarin::Database::Sqlite {

/// Hands SQLite the pool; false when SQLite was already in use (it keeps malloc then).
bool UsePooledMemory();

/// Heap allocations the pool made so far (new slabs and blocks too big for it), for tests and benchmarks.
size_t PooledMemoryHeapAllocations();

}  // namespace Selvarin::Database::Sqlite
