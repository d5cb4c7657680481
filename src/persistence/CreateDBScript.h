#pragma once
// The loading scene's database component: opens the player's database as data service 0
// (copying the packaged file on the very first start); in the editor it can rebuild the
// authored database.
#include "persistence/AuthoredContent.h"
#include "platform/core/Component.h"

namespace Selvarin::Database {

class CreateDBScript : public Platform::Component {
 public:
  bool recreateDatabase = false;
  bool recreateGameRecording = false;
  AuthoredContent content;

  /// Fills data service 0 from `content`.
  void CreateDataFromEditor();

 protected:
  void OnCreate() override;
};

}  // namespace Selvarin::Database
