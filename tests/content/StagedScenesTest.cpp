// The staged scenes of `--scene NAME` on a fresh data folder, as a designer opens them: each gets
// past the terms-of-service dialog and stages what it promises.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "characters/CharacterGameLogic.h"
#include "managers/EndDialogManagers.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "support/TestEngine.h"
#include "ui/Dialogs.h"

namespace {

using Selvarin::Game::Managers::LevelCompleteManager;
using Selvarin::Game::Managers::SelvarinGameManager;

// Shown objects of this name in every open scene.
int Shown(const char* name) {
  int n = 0;
  for (const auto& scene : Platform::Engine::Current().Scenes().Open())
    for (const auto& o : scene->Objects()) n += o->Name() == name && o->ActiveInHierarchy();
  return n;
}

bool Open(const char* scene) { return Platform::Engine::Current().Scenes().Find(scene) != nullptr; }

TEST(StagedScenesTest, EachStagesItsScreenOnAFreshDataFolder) {
  struct Case {
    const char* scene;
    std::function<bool()> staged;
  };
  const Case cases[] = {
      // The racer the README calls level 8 shows 8 over its head, whatever a level's dumbbells.
      {"race",
       [] {
         const auto* game = SelvarinGameManager::GetInstance();
         if (!game || !game->isGameStarted) return false;
         for (const auto& [id, racer] : game->AiGameLogics())
           if (id != 0 && racer->CharacterInGameData().Level == 8) return true;
         return false;
       }},
      {"win", [] { return LevelCompleteManager::GetInstance() != nullptr; }},
      {"shop-stickers", [] { return Open("Shop"); }},
      // The offer players meet: inside the level-complete screen, after a won race's Continue.
      {"dialog-gemlevel",
       [] {
         const auto* dialog = LevelCompleteManager::GetInstance();
         return dialog && dialog->gemLevelDialog && dialog->gemLevelDialog->ActiveInHierarchy();
       }},
      {"dialog-levelnumber", [] { return SelvarinGameManager::GetInstance() && Shown("GameLevelText") > 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Testing::TempDir dir;  // no services.json: the terms are asked for, as on a new install
    App::GameHost::ResetProcessState();
    {
      App::GameHost host({.engine = {.headless = true, .seed = 3, .dataDir = dir.Path(), .packagedDir = DD_PACKAGED_DIR,
                                     .virtualDeviceClock = true}});
      host.Start(c.scene);
      bool staged = false;
      for (int frame = 0; frame < 60 * 60 && !staged; ++frame) {
        host.Engine().Frame();
        staged = c.staged();
      }
      EXPECT_TRUE(staged);
      EXPECT_EQ(Platform::Settings::GetInt("LocalAds_UserConsent", -1), 1) << "accepted as the player's Accept does";
      if (std::string(c.scene) == "dialog-levelnumber") {
        for (int frame = 0; frame < 120; ++frame) host.Engine().Frame();
        EXPECT_EQ(Shown("GameLevelText"), 1) << "the menu's own level label, and no second one under it";
      }
    }
    App::GameHost::ResetProcessState();
  }
}

}  // namespace
