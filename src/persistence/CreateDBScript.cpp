#include "persistence/CreateDBScript.h"

#include "persistence/MainDataService.h"
#include "platform/core/Settings.h"
#include "util/DeviceDetectorUtility.h"

namespace Selvarin::Database {

void CreateDBScript::OnCreate() {
  if (!SelvarinKit::Utility::DeviceDetectorUtility::IsEditor()) {
    MainDataService::CreateDataService("database_release.db", "database.db", false);
    return;
  }
  MainDataService::CreateDataService("database.db", "database.db", false);
  if (recreateDatabase) CreateDataFromEditor();
  if (recreateGameRecording) MainDataService::GetInstance(0).RecreateGameRecordingTable();
}

void CreateDBScript::CreateDataFromEditor() {
  Selvarin::Database::CreateDataFromEditor(MainDataService::GetInstance(0), content, Platform::Settings::Store());
}

}  // namespace Selvarin::Database
