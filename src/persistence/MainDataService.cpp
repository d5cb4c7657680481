/*
 * Opens SQLite files as numbered instances and runs the game's record operations on them. Outside
 * the editor, a missing file is first copied out of the package; then the constructor opens the
 * connection, adds the indexes and, for a save, attaches a SaveWriter. An instance's number is its
 * position in one static list, which GetInstance, CreateDataService, OpenDataService and
 * CloseDataService share. Typed queries go through a cache of prepared statements that must be
 * gone before the connection closes. RefreshCache has to run before GetGameTheme, which depends on
 * the level it stores.
 */
#include "persistence/MainDataService.h"

#include <cctype>
#include <charconv>
#include <regex>
#include <stdexcept>

#include "persistence/AnalyticsDataService.h"
#include "persistence/FileSystemUtility.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "util/DeviceDetectorUtility.h"
#include "util/FirstTimeHints.h"

namespace Selvarin::Database {

namespace fs = std::filesystem;
using namespace Tables;
using Sqlite::QuoteIdentifier;

// The length check comes first because the loop indexes b by a's length. The casts to unsigned
// char are needed since tolower is undefined for negative char values. "levelid" matches
// "LevelId", which lets FieldsOf and UpdateColText accept another spelling of a schema name.
bool Detail::NamesEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The list holds pointers, so a MainDataService reference stays valid when a later push moves the
// list's storage.
std::vector<std::unique_ptr<MainDataService>>& MainDataService::Instances() {
  static std::vector<std::unique_ptr<MainDataService>> instances;
  return instances;
}

// Only id 0 opens itself, and only while the list is empty; another id must come from
// CreateDataService or OpenDataService first, or this throws. The negative test stands before the
// cast to size_t, which would turn -1 into a huge index.
MainDataService& MainDataService::GetInstance(int instanceId) {
  auto& list = Instances();
  if (instanceId == 0 && list.empty()) {
    // The opened name is database.db in both cases; only the packaged source differs. In the
    // editor the persistent path already lies in the packaged folder, so nothing is copied there.
    const char* packaged = SelvarinKit::Utility::DeviceDetectorUtility::IsEditor() ? "database.db" : "database_release.db";
    CreateDataService(packaged, "database.db", false);
  }
  if (instanceId < 0 || instanceId >= static_cast<int>(list.size()))
    throw std::out_of_range(fmt::format("There is no data service with id {}", instanceId));
  return *list[static_cast<size_t>(instanceId)];
}

namespace {
// A temporary database and its side files from an earlier start go; something that is not a
// plain file there (a folder a remove cannot take) is moved aside, so every start can make its own.
void ClearStaleTemporary(const fs::path& dbPath) {
  // The empty suffix stands for the database itself. The side files must go too: SQLite could
  // apply a journal or log left by the old file to a new database of the same name.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    fs::path file = dbPath;
    file += suffix;
    std::error_code ec;
    // symlink_status looks at the link and not its target, so a dangling link is still found and
    // the remove below takes the link alone. A path whose status cannot be read counts as not
    // existing and is skipped.
    const auto status = fs::symlink_status(file, ec);
    if (!fs::exists(status)) continue;
    if (fs::is_regular_file(status) || fs::is_symlink(status)) {
      // A failed remove does not throw; it falls through to the move aside, just as a folder does.
      fs::remove(file, ec);
      if (!ec) continue;
    }
    const fs::path aside = Platform::Files::MoveAside(file, ".stale");
    Platform::Debug::LogError(fmt::format("A left-over {} was in the way of the game's temporary database; {}",
                                          file.string(),
                                          aside.empty() ? "it could not be moved" : "moved it to " + aside.string()));
  }
}
}  // namespace

int MainDataService::CreateDataService(std::string_view databaseName, std::string_view persistantName,
                                       bool isTempDatabase) {
  const fs::path dbPath = FileSystemUtility::GetPersistantPath(persistantName);
  Platform::Debug::Log("Making data service {} {} {} {}", databaseName, persistantName,
                       isTempDatabase ? "True" : "False", dbPath.string());
  if (!SelvarinKit::Utility::DeviceDetectorUtility::IsEditor()) {
    // Clearing comes before the existence check below, so that a left-over temporary file is not
    // taken for a current one and the packaged file is copied afresh.
    if (isTempDatabase) {
      Platform::Debug::Log("Deleting temp database : {}", dbPath.string());
      ClearStaleTemporary(dbPath);
    }
    if (fs::exists(dbPath)) {
      Platform::Debug::Log("No need to copy ");
    } else {
      const std::string source = FileSystemUtility::GetPackagedFileUrl(databaseName);
      Platform::Debug::Log("Copying new database! {} {}", source, dbPath.string());
      FileSystemUtility::CopyFileToPersistantPath(source, dbPath);
      // A new save starts its progress over: the first race teaches its rules again. (The temporary
      // copy a newer packaged database is merged from is no save.)
      if (!isTempDatabase) SelvarinKit::Utility::FirstTimeHints::ForgetAll();
    }
  }
  // The count before the push is the new instance's index: 0 for an empty list, 1 when one is
  // open. If the copy or the constructor throws, the list stays unchanged.
  const int id = InstanceCount();
  Instances().push_back(std::unique_ptr<MainDataService>(new MainDataService(dbPath, id, !isTempDatabase)));
  return id;
}

// Passes false for isSave, so even a player's save opened this way gets no SaveWriter, and
// WaitUntilWritten returns at once.
int MainDataService::OpenDataService(const fs::path& file) {
  Platform::Debug::Log("Opening data service on {}", file.string());
  const int id = InstanceCount();
  Instances().push_back(std::unique_ptr<MainDataService>(new MainDataService(file, id, false)));
  return id;
}

int MainDataService::InstanceCount() { return static_cast<int>(Instances().size()); }

// The services built on the databases are dropped before the databases. The list is then emptied
// from its end, so the ids of those still open keep matching their positions.
void MainDataService::ResetInstances() {
  PlayerDataService::ResetInstance();
  LevelDataService::ResetInstance();
  ShopDataService::ResetInstances();
  AnalyticsDataService::ResetInstance();
  AchievementDataService::ResetInstance();
  auto& list = Instances();
  while (!list.empty()) list.pop_back();
}

// The connection is opened from the member dbPath_, since the parameter has been moved from by
// then. This relies on dbPath_ being declared before connection_.
MainDataService::MainDataService(fs::path dbPath, int instanceId, bool isSave)
    : dbPath_(std::move(dbPath)), instanceId_(instanceId), connection_(std::make_unique<Sqlite::Database>(dbPath_)) {
  EnsureIndexes();
  if (isSave) saveWriter_ = std::make_unique<SaveWriter>(*connection_, "the saved game");
}

void MainDataService::EnsureIndexes() {
  struct Index {
    const char* name;
    const char* table;
    const char* columns;
  };
  // LevelId stands first in StageOfLevel, so the index serves look-ups by level alone as well as
  // GetStage's look-up by level and stage number.
  static constexpr Index kIndexes[] = {{"StageOfLevel", "Stage", "\"LevelId\", \"StageNumber\""},
                                       {"FloorOfLevel", "PlatformDetail", "\"LevelId\""},
                                       {"ProfileOfLevel", "AiDifficulty", "\"Level\""}};
  // A damaged file takes no writes; the start that finds it puts it aside first.
  if (connection_->IsDamaged()) return;
  // A table may be absent, and CREATE INDEX would fail on it. IF NOT EXISTS lets this run at each
  // opening and again after RecreateGameTables, whose drops take the indexes along with the
  // tables.
  for (const Index& i : kIndexes)
    if (connection_->HasTable(i.table))
      connection_->Exec(fmt::format("CREATE INDEX IF NOT EXISTS {} ON {} ({})", QuoteIdentifier(i.name),
                                    QuoteIdentifier(i.table), i.columns));
}

MainDataService::~MainDataService() {
  statements_.clear();  // before the connection they belong to
  saveWriter_.reset();  // its last checkpoint, while the connection is open
}

void MainDataService::WaitUntilWritten() {
  if (saveWriter_) saveWriter_->WaitUntilWritten();
}

// The key is the exact SQL text, and entries stay until the destructor. Bind values instead of
// writing them into the text, or each value adds a statement. Equal text gives the same statement,
// so one use must end before the next begins; ExecuteRawQuery ensures this by collecting its rows
// and resetting the statement before it returns.
Sqlite::Statement& MainDataService::Cached(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(sql, std::make_unique<Sqlite::Statement>(*connection_, sql)).first;
  return *it->second;
}

// Destroys the object it is called on, so references to this instance are invalid once it returns.
void MainDataService::CloseDataService(bool removeDbFile) {
  Platform::Debug::Log("Removing database with id of : {}", instanceId_);
  auto& list = Instances();
  // Id and path are copied out because the erase below destroys the members, while the file can be
  // deleted only after the connection has closed.
  const int id = instanceId_;
  const fs::path file = dbPath_;
  if (id < 0 || id >= static_cast<int>(list.size()) || list[static_cast<size_t>(id)].get() != this)
    throw std::logic_error(fmt::format("Data service {} is not in the instance list", id));
  list.erase(list.begin() + id);  // destroys this instance and closes its connection
  if (removeDbFile) {
    std::error_code ec;
    fs::remove(file, ec);
    // Errors are ignored here, as a side file is often simply not there.
    for (const char* side : {"-journal", "-wal", "-shm"}) fs::remove(fs::path(file.string() + side), ec);
  }
}

// SQLite refuses a BEGIN inside an open transaction, so these calls must not be nested.
void MainDataService::BeginTransaction() { connection_->Exec("BEGIN"); }
void MainDataService::Commit() { connection_->Exec("COMMIT"); }

// Leaves lastLevel_ and gameTheme_ as they are; after a change to the level or theme rows,
// RefreshCache brings them up to date.
void MainDataService::ExecuteRawMutation(std::string_view query, const Sqlite::Params& params) {
  connection_->Run(query, params);
}

void MainDataService::UpdateColText(std::string_view table, std::string_view column, const std::string& value,
                                    std::optional<std::string_view> whereClause) {
  // The target is named at run time: it must exist in this database's own schema, and only the
  // schema's spelling of the names ever reaches the statement.
  std::string schemaTable;
  {
    // SQLite's own tables (sqlite_sequence) are not the game's to change.
    Sqlite::Statement s(*connection_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (s.Step())
      if (const std::string name = s.Text(0); Detail::NamesEqualNoCase(name, table)) schemaTable = name;
  }
  if (schemaTable.empty()) throw std::invalid_argument(fmt::format("UpdateCol: there is no table \"{}\"", table));
  std::string schemaColumn;
  {
    Sqlite::Statement s(*connection_, "SELECT name FROM pragma_table_info(?)");
    s.Bind(1, schemaTable);
    while (s.Step())
      if (const std::string name = s.Text(0); Detail::NamesEqualNoCase(name, column)) schemaColumn = name;
  }
  if (schemaColumn.empty())
    throw std::invalid_argument(fmt::format("UpdateCol: table \"{}\" has no column \"{}\"", schemaTable, column));

  std::string sql = "UPDATE " + QuoteIdentifier(schemaTable) + " SET " + QuoteIdentifier(schemaColumn) + " = ?";
  // The value is bound as text, and SQLite converts it by the column's declared type: "12" becomes
  // the number 12 in an integer column.
  Sqlite::Params params{value};
  if (whereClause) {
    // At most 18 digits are accepted, so stoll below cannot overflow 64 bits. "id > 12" becomes
    // WHERE "Id" > ? with 12 bound; only the one matched operator character enters the SQL.
    static const std::regex form(R"(^id ([=<>]) (-?[0-9]{1,18})$)");
    std::cmatch m;
    const std::string where(*whereClause);
    if (!std::regex_match(where.c_str(), m, form))
      throw std::invalid_argument(fmt::format("UpdateCol: the condition \"{}\" is not of the form \"id = 3\"", where));
    sql += " WHERE \"Id\" " + m[1].str() + " ?";
    params.emplace_back(static_cast<int64_t>(std::stoll(m[2].str())));
  }
  connection_->Run(sql, params);
  Platform::Debug::Log("Updating Column ! {}.{} = \"{}\"{}", schemaTable, schemaColumn, value,
                       whereClause ? " where " + std::string(*whereClause) : std::string(" in every row"));
}

// Leaves the eight tables empty, with the player, shop, analytics and recording tables untouched.
// The drops matter because CreateTable uses IF NOT EXISTS and would keep an old table with its old
// columns. Both caches are cleared since the rows they were read from are gone.
void MainDataService::RecreateGameTables() {
  DropTable<CharacterDetail>();
  DropTable<GameData>();
  DropTable<AiDifficulty>();
  DropTable<Level>();
  DropTable<Stage>();
  DropTable<PlatformDetail>();
  DropTable<Upgrade>();
  DropTable<GameTheme>();
  CreateTable<CharacterDetail>();
  CreateTable<Upgrade>();
  CreateTable<AiDifficulty>();
  CreateTable<Stage>();
  CreateTable<Level>();
  CreateTable<GameData>();
  CreateTable<GameTheme>();
  CreateTable<PlatformDetail>();
  EnsureIndexes();
  lastLevel_.reset();
  gameTheme_.reset();
}

// Game recordings survive this, and no player is made: CreatePlayer has to follow once GameData is
// filled. The analytics counters get their single starting row here.
void MainDataService::RecreateAllTables() {
  RecreateGameTables();
  DropTable<LoginTime>();
  DropTable<PlayerDetail>();
  DropTable<PlayerAnalytics>();
  DropTable<LevelAnalytics>();
  DropTable<ShopItem>();
  CreateTable<PlayerDetail>();
  CreateTable<LoginTime>();
  CreateTable<PlayerAnalytics>();
  CreateTable<LevelAnalytics>();
  CreateTable<ShopItem>();
  PlayerAnalytics counters;
  CreateEntity(counters);
  PlayerDataService::DropCache();
}

void MainDataService::RecreateGameRecordingTable() {
  DropTable<GameRecording>();
  CreateTable<GameRecording>();
}

// The start coins come from GameData, so that table should be filled first; otherwise the default
// record's amount is used. DropCache makes PlayerDataService forget the player whose row was just
// dropped.
void MainDataService::CreatePlayer() {
  DropTable<PlayerDetail>();
  CreateTable<PlayerDetail>();
  const GameData gameData = GetGameData();
  PlayerDetail player{.name = "",
                      .level = 1,
                      .stage = 1,
                      .coin = gameData.userStartCoin,
                      .highScore = 0,
                      .selectedCharacterId = 1};
  CreateEntity(player);
  PlayerDataService::DropCache();
}

// An empty table and a failed query both end in the default record; only the failure is logged.
GameData MainDataService::GetGameData() {
  try {
    auto rows = ExecuteRawQuery<GameData>("SELECT * FROM \"GameData\" LIMIT 1");
    if (!rows.empty()) return rows.front();
  } catch (const std::exception& e) {
    Platform::Debug::Log("Game data could not be read: {}", e.what());
  }
  return GameData{};
}

// Does not fill the cache itself: RefreshCache stores the result. After a RefreshCache that failed
// at the theme, each call queries again.
GameTheme MainDataService::GetGameTheme() {
  if (gameTheme_) return *gameTheme_;
  if (!lastLevel_) throw std::logic_error("GetGameTheme before RefreshCache: no current level to look up");
  auto rows = ExecuteRawQuery<GameTheme>("SELECT * FROM \"GameTheme\" WHERE \"Id\" = ?", {int64_t{lastLevel_->gameTheme}});
  if (rows.empty())
    throw std::runtime_error(fmt::format("Level {} asks for theme {}, which the database does not have",
                                         lastLevel_->id, lastLevel_->gameTheme));
  return rows.front();
}

void MainDataService::RefreshCache() {
  // Both are cleared first because GetGameTheme returns a cached theme unseen, and the old one
  // would be stored again. If reading the level throws, both stay empty and no outdated theme is
  // handed out.
  lastLevel_.reset();
  gameTheme_.reset();
  // GetLastLevel may generate and store a batch of levels when the player's level does not exist
  // yet, so a refresh can write to the database.
  lastLevel_ = LevelDataService::GetInstance(0).GetLastLevel();
  gameTheme_ = GetGameTheme();
}

void MainDataService::CreateGameRecording(int id, std::string_view name, std::string_view value, float time,
                                          int recordNumber) {
  GameRecording r{.objectId = id, .name = std::string(name), .value = std::string(value), .recordNumber = recordNumber,
                  .time = time};
  CreateEntity(r);
}

// Of several matching entries the one with the latest time is returned.
std::optional<GameRecording> MainDataService::GetGameRecording(int id, std::string_view name, int recordNumber) {
  auto rows = ExecuteRawQuery<GameRecording>(
      "SELECT * FROM \"GameRecording\" WHERE \"ObjectId\" = ? AND \"Name\" = ? AND \"RecordNumber\" = ? "
      "ORDER BY \"Time\" DESC LIMIT 1",
      {int64_t{id}, std::string(name), int64_t{recordNumber}});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// minTime is inclusive and the entries come in ascending time; with no match the list is empty,
// where the overload above gives nullopt.
std::vector<GameRecording> MainDataService::GetGameRecording(int id, std::string_view name, float minTime,
                                                             int recordNumber) {
  return ExecuteRawQuery<GameRecording>(
      "SELECT * FROM \"GameRecording\" WHERE \"ObjectId\" = ? AND \"Name\" = ? AND \"Time\" >= ? AND "
      "\"RecordNumber\" = ? ORDER BY \"Time\"",
      {int64_t{id}, std::string(name), static_cast<double>(minTime), int64_t{recordNumber}});
}

}  // namespace Selvarin::Database
