/*
 * Lives on an object in the persistent scene and runs one endless sequence there. It waits for the
 * game manager, shows the repair notice if there is one, and then copies the save once per menu,
 * telling menus apart by the manager instance behind them. The notice's dialog is built when first
 * needed and afterwards just shown or hidden.
 */
#include "managers/SavedGameKeeper.h"

#include "core/GameState.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/MainDataService.h"
#include "persistence/SaveGuard.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiBuilder.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::Managers {

using namespace Platform::Ui;

namespace {

Platform::Ref<SavedGameKeeper>& Instance() {
  static Platform::Ref<SavedGameKeeper> instance;
  return instance;
}

const Platform::Vec4 kInk{0.16f, 0.18f, 0.26f, 1};
const Platform::Vec4 kMuted{0.36f, 0.39f, 0.48f, 1};
const Platform::Vec4 kBlue{0.22f, 0.6f, 0.96f, 1};

// Anchors and pivot sit at the parent's top centre, so y counts from there: -70 puts the element's
// top edge 70 units below the parent's.
RectDef FromTop(float y, Platform::Vec2 size) {
  return {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, y}, .size = size};
}

}  // namespace

SavedGameKeeper& SavedGameKeeper::CreateInstance() {
  Platform::Object& object = Platform::Engine::Current().Scenes().Persistent().CreateObject("SavedGameKeeper");
  return object.AddComponent<SavedGameKeeper>();
}

SavedGameKeeper* SavedGameKeeper::GetInstance() { return Instance().Get(); }

void SavedGameKeeper::OnCreate() {
  Instance() = this;
  StartSequence(KeepWhenTheMenuIsReached());
}

void SavedGameKeeper::OnDestroy() {
  // The comparison lets a newer keeper's entry survive the end of an older one.
  if (Instance().Get() == this) Instance().Reset();
}

Platform::Sequence SavedGameKeeper::KeepWhenTheMenuIsReached() {
  co_await Platform::Until([] { return SelvarinGameManager::GetInstance() != nullptr; });
  if (auto notice = Database::SaveGuard::TakeNotice()) ShowNotice(*notice);
  // Each menu of a fresh level scene follows a start or a race's end, whose rewards are saved by
  // then: the good copy follows the player's progress race by race.
  for (;;) {
    co_await Platform::Until([] { return GameState::IsRightPlaceToStartGame(); });
    // Held as a Ref, so that the wait at the end of the loop can tell when this manager is gone.
    const Platform::Ref<SelvarinGameManager> menu = SelvarinGameManager::GetInstance();
    try {
      Database::SaveGuard::KeepLastGoodCopy(Database::MainDataService::GetInstance(0));
    } catch (const std::exception& e) {
      // The previous good copy stays; the next menu tries again.
      Platform::Debug::LogError(std::string("No good copy of the saved game was kept: ") + e.what());
    }
    // Without this wait the loop would copy the save again and again while the same menu stays
    // open. The old manager being gone is not enough: the next one has to exist too.
    co_await Platform::Until([menu] { return !menu.Get() && SelvarinGameManager::GetInstance() != nullptr; });
  }
}

bool SavedGameKeeper::IsNoticeVisible() const { return canvas_ && canvas_->GetObject().ActiveSelf(); }

const std::string& SavedGameKeeper::NoticeText() const {
  // The function returns a reference, so the empty result needs a string that outlives the call.
  static const std::string none;
  return body_ ? body_->GetText() : none;
}

void SavedGameKeeper::ShowNotice(const std::string& text) {
  if (!canvas_) {
    // Hung under the keeper's own transform and in its scene, so the dialog stays with the keeper
    // when the level scene changes.
    canvas_ = &CreateCanvas(GetObject().GetScene(), "SavedGameNotice", {.sortOrder = kSortOrder}, {}, &GetTransform());
    Platform::Transform& root = canvas_->GetTransform();
    // Modal: the dimmed backdrop takes every tap that misses the card, so none starts a run.
    CreateImage(root, "Backdrop", kStretch, {.color = {0.05f, 0.07f, 0.12f, 0.72f}});
    Image& card = CreateImage(root, "Card", {.size = {920, 900}}, {.color = {1, 1, 1, 1}, .cornerRadius = 60});
    Platform::Transform& c = card.GetTransform();
    CreateText(c, "Title", FromTop(-70, {800, 100}),
               {.text = Platform::Tr(Platform::TextId::SavedGameRepaired), .fontSize = 64, .color = kInk, .wrap = false, .bestFit = true});
    body_ = &CreateText(c, "Body", FromTop(-200, {780, 420}),
                        {.text = text, .fontSize = 42, .color = kMuted, .bestFit = true, .minFontSize = 24});
    ok_ = &CreateButton(c, "Ok", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 140}, .size = {520, 150}},
                        {.label = Platform::Tr(Platform::TextId::Ok), .background = {.color = kBlue, .cornerRadius = 75},
                         .text = {.fontSize = 64, .color = {1, 1, 1, 1}}});
    // The canvas is hidden, not destroyed, so canvas_, body_ and ok_ stay valid and NoticeText
    // still returns the last text.
    ok_->onClick.AddListener([this] { canvas_->GetObject().SetActive(false); });
  }
  body_->SetText(text);
  canvas_->GetObject().SetActive(true);
}

}  // namespace Selvarin::Game::Managers
