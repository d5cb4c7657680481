#include "managers/FirstRaceHints.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/InputController.h"
#include "characters/CharacterGameLogic.h"
#include "core/EndGameManager.h"
#include "core/LevelData.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Texts.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "util/FirstTimeHints.h"
#include "world/BridgeCube.h"
#include "world/CollectibleItemController.h"
#include "world/MultiplierGateController.h"

namespace Selvarin::Game::Managers {

namespace {

using Analytics::AnalyticsData;
using Platform::TextId;
using Platform::Tr;
using Platform::TrF;
using SelvarinKit::Utility::FirstTimeHints::Hint;
namespace Hints = SelvarinKit::Utility::FirstTimeHints;

constexpr double kLookSeconds = 0.25;     // how often the hints look at the race
constexpr double kMessageSeconds = 3.5;   // the least a message stays
constexpr double kReadSeconds = 1.5;      // a longer one: time to notice it, then to read it
constexpr double kCharactersPerSecond = 12;
constexpr float kMovedUnits = 1.5f;       // the player has moved: the drag is learnt
constexpr float kBridgeNear = 14;         // the first bridge is near: its guards are shown
constexpr float kAtEntrance = 3;          // standing at a bridge's entrance
constexpr float kGateNear = 4;            // a gate bursting this close was the player's
constexpr float kHandTravel = 240;        // canvas units the hand's drag runs
constexpr double kHandLoop = 1.4;

void Show(const Platform::Ref<Platform::Object>& o, bool visible) {
  if (auto* object = o.Get(); object && object->ActiveSelf() != visible) object->SetActive(visible);
}

float Flat(Platform::Vec3 a, Platform::Vec3 b) { return glm::length(Platform::Vec2(a.x - b.x, a.z - b.z)); }

int LabelNumber(const Platform::Object& cube) {
  const auto* label = cube.GetComponentInChildren<Platform::Ui::Text>(true);
  int n = 0;
  if (!label) return n;
  const std::string& t = label->GetText();
  std::from_chars(t.data(), t.data() + t.size(), n);
  return n;
}

// Long enough to read on the move: the longest messages are two lines.
double SecondsToRead(const std::string& text) {
  double characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return std::max(kMessageSeconds, kReadSeconds + characters / kCharactersPerSecond);
}

}  // namespace

void FirstRaceHints::Say(const std::string& text, double now) {
  // One never cuts another short: the player would read neither.
  if (now < _messageUntil) {
    _waiting.push_back(text);
    return;
  }
  _message = text;
  _messageUntil = now + SecondsToRead(text);
}

void FirstRaceHints::PointAt(const Platform::Vec3* world) {
  Platform::Camera* camera = Platform::Camera::Main();
  Platform::Object* marker = pointer.Get();
  const Platform::Ui::Canvas* c = canvas.Get();
  if (!world || !camera || !marker || !c) {
    Show(pointer, false);
    return;
  }
  const Platform::Vec3 screen = camera->WorldToScreenPoint(*world + Platform::Vec3(0, 1.6f, 0));
  if (screen.z <= 0) {
    Show(pointer, false);
    return;
  }
  const auto& facts = Platform::Device::Facts();
  const Platform::ViewState& view = Platform::CurrentView();
  const float toScreen = view.width > 0 ? float(facts.screenWidth) / float(view.width) : 1;
  const float toCanvas = toScreen / std::max(1e-3f, c->ScaleFactor());
  if (auto* rect = marker->GetComponent<Platform::Ui::RectTransform>())
    rect->SetAnchoredPosition({screen.x * toCanvas, screen.y * toCanvas});
  Show(pointer, true);
}

void FirstRaceHints::OnStart() { _shown = Platform::Engine::Current().FindWithTag(kSessionTag) != nullptr; }

void FirstRaceHints::OnUpdate() {
  auto* game = SelvarinGameManager::GetInstance();
  const auto* end = EndGameManager::GetInstance();
  const bool racing = _shown && game && game->isGameStarted && game->RealPlayer && game->RealPlayer->Character &&
                      !game->IsGemLevel() && !(end && end->IsGameFinished());
  if (!racing) {
    Show(dragHint, false);
    Show(banner, false);
    Show(pointer, false);
    _banner.clear();
    _shownLine.clear();
    return;
  }
  const double now = Platform::Time::Now();
  auto& player = *game->RealPlayer;
  const Platform::Vec3 here = player.Character->GetTransform().Position();
  if (!_started) {
    _started = true;
    _last = here;
    _hitsTaken = AnalyticsData::HitByOtherCount;
  }

  // Only the player's own running teaches the drag: a punch or a push moves it too.
  const auto* input = player.InputController.Get();
  if (!player.IsInMiddle && input && input->MotorForce() > 0.1f) _walked += Flat(here, _last);
  _last = here;
  if (!Hints::IsLearnt(Hint::Drag) && _walked > kMovedUnits) Hints::Learn(Hint::Drag);
  const bool drag = !Hints::IsLearnt(Hint::Drag);
  Show(dragHint, drag);
  if (drag)
    if (auto* rect = hand.Get() ? hand->GetComponent<Platform::Ui::RectTransform>() : nullptr) {
      const double t = std::fmod(now, kHandLoop) / kHandLoop;
      rect->SetAnchoredPosition({0, static_cast<float>(std::min(1.0, t * 1.4) * kHandTravel)});
    }

  if (now >= _nextLook) {
    _nextLook = now + kLookSeconds;
    Look(now);
  }
  PointAt(_hasTarget && !drag ? &_target : nullptr);

  if (now >= _messageUntil && !_waiting.empty()) {
    Say(_waiting.front(), now);
    _waiting.erase(_waiting.begin());
  }
  const bool message = now < _messageUntil;
  if (!message) _message.clear();
  _shownLine = message ? _message : _banner;
  if (!message && _teachesRule && !Hints::IsLearnt(Hint::Guards)) {
    _ruleShown += Platform::Time::DeltaTime();
    if (_ruleShown >= SecondsToRead(_banner)) Hints::Learn(Hint::Guards);
  }
  if (auto* text = bannerText.Get(); text && !_shownLine.empty()) text->SetText(_shownLine);
  Show(banner, !_shownLine.empty());
}

void FirstRaceHints::Look(double now) {
  auto& game = *SelvarinGameManager::GetInstance();
  auto& player = *game.RealPlayer;
  const auto& data = player.CharacterInGameData();
  const Platform::Vec3 here = player.Character->GetTransform().Position();
  const LevelData* layout = LevelData::GetInstance();
  const auto* actions = player.ActionController.Get();
  const bool knockedOver = actions && actions->IsRagdoll();
  _banner.clear();
  _teachesRule = false;
  _hasTarget = false;

  // What the game did to the player, told once each.
  if (AnalyticsData::HitByOtherCount > _hitsTaken && !Hints::IsLearnt(Hint::Punched)) {
    Say(Tr(TextId::HintPunched), now);
    Hints::Learn(Hint::Punched);
  }
  _hitsTaken = AnalyticsData::HitByOtherCount;
  // The player holds still on a bridge and while punched over: only a ride off the floor is a
  // bridge.
  if (_riding && !player.IsInMiddle) {
    _riding = false;
    if (data.FloorNumber == _floorBeforeBridge && !Hints::IsLearnt(Hint::ThrownBack)) {
      Say(Tr(TextId::HintThrownBack), now);
      Hints::Learn(Hint::ThrownBack);
    }
  }
  if (!player.IsInMiddle) _floorBeforeBridge = data.FloorNumber;
  if (!Hints::IsLearnt(Hint::Gate))
    for (const auto& o : player.Character->GetScene().Objects()) {
      if (!o->CompareTag("MultiplierGate")) continue;
      const auto* gate = o->GetComponent<World::MultiplierGateController>();
      if (!gate || !gate->IsExploding() || Flat(o->GetTransform().Position(), here) > kGateNear) continue;
      const bool gain = gate->type == World::MultiplierGateType::Multiply || gate->type == World::MultiplierGateType::Plus;
      Say(TrF(gain ? TextId::HintGateGain : TextId::HintGateLoss, World::MultiplierGateController::Label(gate->type, gate->count)), now);
      Hints::Learn(Hint::Gate);
      break;
    }
  if (!layout || data.FloorNumber < 0 || data.FloorNumber >= static_cast<int>(layout->platformDetails.size())) return;
  const PlatformDetailData& floor = layout->platformDetails[static_cast<size_t>(data.FloorNumber)];

  // The nearest bridge entrance, for the guards and for a bridge that will not take the player.
  const EntranceData* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (const EntranceData& e : floor.entrances)
    if (const auto* at = e.placement.Get()) {
      const float d = Flat(at->GetTransform().Position(), here);
      if (d < nearestDistance) nearestDistance = d, nearest = &e;
    }
  if (!_riding && player.IsInMiddle && !knockedOver)
    if (const auto* plane = floor.floor.Get()) {
      const Platform::Bounds b = plane->Bounds();
      _riding = here.x < b.Min().x || here.x > b.Max().x || here.z < b.Min().z || here.z > b.Max().z;
    }
  // Said while the player stands there: not queued behind another message, and not right after
  // a ride that threw the player back, which has said why.
  if (nearest && !player.IsInMiddle && now >= _messageUntil && nearestDistance < kAtEntrance && data.CollectedItemCount <= 0 &&
      !Hints::IsLearnt(Hint::Refused)) {
    Say(Tr(TextId::HintBridgeRefused), now);
    Hints::Learn(Hint::Refused);
  }

  if (!Hints::IsLearnt(Hint::Guards) && nearest && nearest->levelNeed > 0 && nearestDistance < kBridgeNear) {
    // The guards of that bridge stand on its cubes, their numbers on the cubes' labels.
    const Platform::Vec3 door = nearest->placement->GetTransform().Position();
    std::string numbers;
    int strongest = 0;
    for (const auto& ref : layout->bodyGuardCubes)
      if (const auto* cube = ref.Get(); cube && cube->GetObject().ActiveInHierarchy()) {
        const Platform::Vec3 at = cube->GetObject().GetTransform().Position();
        if (std::abs(at.x - door.x) > 3 || at.z < door.z || at.z > door.z + 60) continue;
        const int n = LabelNumber(cube->GetObject());
        if (n <= 0) continue;
        numbers += (numbers.empty() ? "" : " ") + std::to_string(n);
        strongest = std::max(strongest, n);
      }
    // The numbers at the first bridge; the rule at any bridge the player walks up to too weak,
    // until it has been read once.
    const bool tooWeak = data.Level <= strongest;
    if (!numbers.empty() && (tooWeak || data.FloorNumber == 0)) {
      _banner = TrF(TextId::HintGuards, numbers, data.Level);
      if (tooWeak) {
        _banner += std::string("\n") + Tr(TextId::HintBeatGuards);
        _teachesRule = true;
      }
      return;
    }
  }

  if (!Hints::IsLearnt(Hint::Collect) && AnalyticsData::EatCount > 0) Hints::Learn(Hint::Collect);
  if (!Hints::IsLearnt(Hint::Collect)) {
    _banner = Tr(TextId::HintCollect);
    float best = std::numeric_limits<float>::max();
    for (const CollectibleItemData& item : floor.collectibleItemsData) {
      const auto* stack = item.collectibleItem.Get();
      if (!stack || !stack->IsActivated() || stack->DumbbellColor.ColorId != data.ColorId) continue;
      const Platform::Vec3 at = stack->GetObject().GetTransform().Position();
      const float d = Flat(at, here);
      if (d < best) best = d, _target = at, _hasTarget = true;
    }
  }
}

}  // namespace Selvarin::Game::Managers
