/*
 * Opens the player's database as data service 0 when the component is created, with the save check
 * run before the service touches the file. In the editor no check runs, and two flags can rebuild
 * the content or the recording table.
 */
#include "persistence/CreateDBScript.h"

#include "persistence/FileSystemUtility.h"
#include "persistence/MainDataService.h"
#include "persistence/SaveGuard.h"
#include "platform/core/Settings.h"
#include "util/DeviceDetectorUtility.h"

namespace Selvarin::Database {

void CreateDBScript::OpenPlayerDatabase() {
  SaveGuard::CheckBeforeOpening(FileSystemUtility::GetPersistantPath("database.db"));
  MainDataService::CreateDataService("database_release.db", "database.db", false);
}

void CreateDBScript::OnCreate() {
  if (!SelvarinKit::Utility::DeviceDetectorUtility::IsEditor()) {
    OpenPlayerDatabase();
    return;
  }
  // Both names lead to the same file in the editor, so a rebuild changes the authored database
  // itself.
  MainDataService::CreateDataService("database.db", "database.db", false);
  if (recreateDatabase) CreateDataFromEditor();
  if (recreateGameRecording) MainDataService::GetInstance(0).RecreateGameRecordingTable();
}

void CreateDBScript::CreateDataFromEditor() {
  Selvarin::Database::CreateDataFromEditor(MainDataService::GetInstance(0), content, Platform::Settings::Store());
}

}  // namespace Selvarin::Database
