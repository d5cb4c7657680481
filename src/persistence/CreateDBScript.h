#pragma once
// The loading scene's database component: opens the player's database as data service 0
// (copying the packaged file on the very first start, putting a damaged save aside); in the
// editor it can rebuild the authored database.
#include "persistence/AuthoredContent.h"
#include "platform/core/Component.h"

namespace Selvarin::Database {

class CreateDBScript : public Platform::Component {
 public:
  bool recreateDatabase = false;
  bool recreateGameRecording = false;
  AuthoredContent content;

  /// Opens the player's database as data service 0 outside the editor, after the save's check.
  static void OpenPlayerDatabase();
  /// Fills data service 0 from `content`.
  void CreateDataFromEditor();

 protected:
  void OnCreate() override;
};

}  // namespace Selvarin::Database
