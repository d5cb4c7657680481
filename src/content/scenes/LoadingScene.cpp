/*
 * Builds the loading screen and sets up the objects that boot the game. The canvas gets a logo, a
 * progress bar and a hidden error text; the boot controller is then handed pointers to the last
 * two, so both must exist before it is wired. Attribution settings pass from the service
 * configuration into the same controller. Sound effects are set up apart from this scene, in the
 * persistent one.
 */
#include "content/scenes/LoadingScene.h"

#include "ads/AdMediationObjectScript.h"
#include "audio/SelvarinAudioManager.h"
#include "managers/LoadingController.h"
#include "persistence/CreateDBScript.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/services/Services.h"
#include "platform/ui/UiBuilder.h"
#include "platform/core/Texts.h"

namespace Content {

using namespace Platform::Ui;

namespace {

const Platform::Vec4 kSky{0.36f, 0.62f, 0.98f, 1};
const Platform::Vec4 kInk{1, 1, 1, 1};
const Platform::Vec4 kGold{1.0f, 0.8f, 0.22f, 1};

// The sound-effect player lives from the first scene to the end of the process. The coin
// jingle cycles through three sources so each repeat can ring over the one before.
void CreateAudioManager() {
  using SelvarinKit::Audio::Sound;
  Platform::Object& object = Platform::Engine::Current().Scenes().Persistent().CreateObject("SelvarinAudioManager");
  // Each source sits on its own child of the manager object, in the persistent scene, so it
  // outlasts the loading screen.
  auto source = [&object](const char* name, const char* clip) {
    Platform::Object& child = object.GetScene().CreateObject(name, &object.GetTransform());
    return Platform::Ref<Platform::SoundSource>(child.AddComponent<Platform::SoundSource>(clip));
  };
  std::vector<Sound> sounds{
      {"GetCoin", {source("GetCoin 1", "GetCoin"), source("GetCoin 2", "GetCoin"), source("GetCoin 3", "GetCoin")}},
  };
  object.AddComponent<SelvarinKit::Audio::SelvarinAudioManager>(std::move(sounds));
}

void BuildLoadingScene(Platform::Scene& scene) {
  Canvas& canvas = CreateCanvas(scene, "LoadingCanvas");
  Platform::Transform& root = canvas.GetTransform();
  CreateImage(root, "Background", kStretch, {.color = kSky, .raycastTarget = false});
  // A big dumbbell made of rounded bars: the game's mark.
  Image& bar = CreateImage(root, "LogoBar", {.position = {0, 380}, .size = {520, 70}},
                           {.color = {0.2f, 0.22f, 0.3f, 1}, .cornerRadius = 35, .raycastTarget = false});
  // The bar is 520 wide, so its ends lie 260 from the middle. A weight 150 wide centred at 250
  // reaches from 175 to 325 and covers the bar's end.
  for (float x : {-250.0f, 250.0f})
    CreateImage(bar.GetTransform(), "LogoWeight", {.position = {x, 0}, .size = {150, 260}},
                {.color = kGold, .cornerRadius = 50, .raycastTarget = false});
  CreateText(root, "Title", {.position = {0, 100}, .size = {1000, 200}},
             {.text = Platform::Tr(Platform::TextId::GameTitle), .fontSize = 120, .color = kInk, .bestFit = true});
  Slider& slider = CreateSlider(root, "LoadingBar", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 360}, .size = {820, 64}},
                                {.track = {1, 1, 1, 0.35f}, .fill = kGold, .handle = {1, 1, 1, 0}, .value = 0});
  // The bar only reports progress, so the player must not be able to drag it.
  slider.SetInteractable(false);
  Text& error = CreateText(root, "BootError", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 420}, .size = {940, 420}},
                           {.text = "", .fontSize = 44, .color = kInk, .bestFit = true, .minFontSize = 22});
  error.GetObject().SetActive(false);

  Platform::Object& boot = scene.CreateObject("LoadingController");
  boot.AddComponent<Selvarin::Database::CreateDBScript>();
  auto& loading = boot.AddComponent<Selvarin::Game::Managers::LoadingController>();
  // These fields are filled after AddComponent returns, so code that runs while the controller is
  // being constructed cannot use them yet.
  loading.slider = &slider;
  loading.errorText = &error;
  const auto& attribution = Platform::Services::Config().attribution;
  loading.attributionKey = attribution.devKey;
  loading.attributionIOSAppId = attribution.iosAppId;

  // The ad-mediation bridge starts its service with the loading screen; its answer opens the
  // consent step and then lets the menu accept taps.
  Selvarin::Advertising::AdMediationObjectScript::CreateInstance();
  // The manager outlives this scene, so building the loading scene again must find the existing
  // one instead of adding a second.
  if (!SelvarinKit::Audio::SelvarinAudioManager::GetInstance()) CreateAudioManager();
}

}  // namespace

void RegisterLoadingScene() { Platform::SceneManager::Register(kLoadingScene, BuildLoadingScene); }

}  // namespace Content
