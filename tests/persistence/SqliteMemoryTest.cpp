// SQLite's memory pool: what goes through it comes back intact, and a round of statements that
// has run once runs again without a new heap allocation.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "persistence/Sqlite.h"
#include "persistence/SqliteMemory.h"
#include "support/TestEngine.h"

namespace {

using namespace Selvarin::Database;

// Texts of sizes on both sides of the pool's block sizes and past its largest one.
std::string TextOf(size_t size, char seed) {
  std::string text(size, ' ');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (seed + i * 7) % 26);
  return text;
}
constexpr size_t kSizes[] = {0, 1, 15, 16, 17, 100, 4095, 4096, 4097, 65535, 65536, 65537, 300000};

void Round(Sqlite::Database& db, Sqlite::Statement& update) {
  Sqlite::Transaction t(db);
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    update.Bind(1, TextOf(std::min<size_t>(kSizes[i] / 2, 20000), 'q'));  // a race's rows are small
    update.Bind(2, static_cast<int64_t>(i));
    update.Run();
    update.Reset();
  }
  t.Commit();
}

TEST(SqliteMemoryTest, WhatGoesThroughThePoolComesBackIntactAndARepeatedRoundNeedsNoNewHeap) {
  ASSERT_TRUE(Sqlite::UsePooledMemory());
  Testing::TempDir dir;
  const auto file = dir.Path() / "pool.db";
  {
    Sqlite::Database db(file);
    db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, text TEXT)");
    for (size_t i = 0; i < std::size(kSizes); ++i)
      db.Run("INSERT INTO t VALUES (?, ?)", {static_cast<int64_t>(i), TextOf(kSizes[i], static_cast<char>(i))});
    // Each value grows past its block and shrinks back: SQLite moves it between blocks.
    db.Exec("UPDATE t SET text = text || text || text");
    db.Exec("UPDATE t SET text = substr(text, 1, length(text) / 3)");
    Sqlite::Statement update(db, "UPDATE t SET text = ? WHERE id = ?");
    Round(db, update);
    Round(db, update);
    const size_t warm = Sqlite::PooledMemoryHeapAllocations();
    for (int i = 0; i < 5; ++i) Round(db, update);
    EXPECT_EQ(Sqlite::PooledMemoryHeapAllocations(), warm);
    db.Exec("UPDATE t SET text = NULL; UPDATE t SET text = NULL");
    for (size_t i = 0; i < std::size(kSizes); ++i)
      db.Run("UPDATE t SET text = ? WHERE id = ?", {TextOf(kSizes[i], static_cast<char>(i)), static_cast<int64_t>(i)});
  }
  Sqlite::Database again(file);
  Sqlite::Statement read(again, "SELECT id, text FROM t ORDER BY id");
  size_t rows = 0;
  while (read.Step()) {
    const auto i = static_cast<size_t>(read.Int(0));
    ASSERT_LT(i, std::size(kSizes));
    EXPECT_EQ(read.Text(1), TextOf(kSizes[i], static_cast<char>(i))) << "row " << i;
    ++rows;
  }
  EXPECT_EQ(rows, std::size(kSizes));
}

}  // namespace
