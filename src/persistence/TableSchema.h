#pragma once
// The column table of a record type: names, declared types and the codecs that move one member
// between a record and a statement. The generic record operations work from it alone.
#include <string_view>
#include <vector>

#include "persistence/Sqlite.h"

namespace Selvarin::Database {

template <class R>
struct Column {
  std::string_view name;
  std::string_view declaredType;  // integer, float or varchar
  /// The member's stored form.
  Sqlite::Value (*encode)(const R& record);
  /// Binds the member's stored form to placeholder `index`.
  void (*bind)(const R& record, Sqlite::Statement& statement, int index);
  /// Reads a non-NULL result column into the member; undecodable text throws.
  void (*read)(R& record, const Sqlite::Statement& statement, int column);
  /// Sets the member from its stored text form (authored content); bad text throws.
  void (*parse)(R& record, std::string_view text);
};

template <class R>
struct TableInfo {
  std::string_view name;
  std::vector<Column<R>> columns;  // declaration order; the first is Id
};

/// The table of a record type (specialised for every record of the schema).
template <class R>
const TableInfo<R>& TableOf();

}  // namespace Selvarin::Database
