/*
 * Registers the builders for the character model, the player and the opponent, and builds the
 * on-screen joystick. A character comes in two halves: BuildCharacter assembles the body with its
 * physics, controllers, label and effects, while BuildModel makes the visible rig, whose
 * ModelDresser then fills CharacterParts with attachment points and material slots. The halves
 * meet through the model's template id, which the body's CharacterLoader holds. For that reason
 * RegisterCharacterTemplates registers the model first and passes its id to the other two
 * builders.
 */
#include "content/characters/CharacterTemplates.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "characters/ActionController.h"
#include "characters/AiController.h"
#include "characters/AnimatorController.h"
#include "characters/AudioController.h"
#include "characters/CanvasController.h"
#include "characters/CharacterLoader.h"
#include "characters/DumbbellHitDetector.h"
#include "characters/EffectsController.h"
#include "characters/Emoji.h"
#include "characters/HitControllers.h"
#include "content/world/ColorMarkArt.h"
#include "content/world/WorldTemplates.h"
#include "characters/CharacterParts.h"
#include "characters/InputController.h"
#include "characters/JoyStickController.h"
#include "characters/MuscleWayAutoMover.h"
#include "content/ui/MenuScenes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Templates.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiBuilder.h"

namespace Content {

// Called at the end of RegisterCharacterTemplates, so the scene's name is registered along with
// the templates it uses.
void RegisterCharShowcaseScene();  // CharShowcaseScene.cpp

namespace {

using namespace Platform;
using namespace Selvarin::Game::Character;

constexpr int kCharacterLayer = 6;

Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// Handle and head are merged into one mesh with a colour each, so a single renderer with a white
// material draws both. Both are shifted up from the origin, which makes the rotations given to
// addHammer turn the hammer about its handle side.
std::shared_ptr<Mesh> HammerMesh() {
  auto m = std::make_shared<Mesh>("Hammer");
  m->Append(*Meshes::Cylinder(0.03f, 0.42f, 8), glm::translate(Mat4(1), Vec3(0, 0.21f, 0)), Rgb(170, 110, 60));
  m->Append(*Meshes::RoundedBox(Vec3(0.26f, 0.15f, 0.15f), 0.05f, 2), glm::translate(Mat4(1), Vec3(0, 0.45f, 0)),
            Rgb(255, 255, 255));
  return m;
}

// Fills in the parts of a freshly built rig: attachment points, hammers, material slots.
class ModelDresser final : public Component {
 protected:
  // Needs the rig and CharacterParts on the same object and does nothing if either is missing.
  // useHammer and headDetails are copied to the parts once, at the end, so changing them on the
  // dresser later has no effect.
  void OnCreate() override {
    auto* rig = GetObject().GetComponent<CharacterRig>();
    auto* parts = GetObject().GetComponent<CharacterParts>();
    if (!rig || !parts) return;
    Scene& scene = GetObject().GetScene();
    // Passes a missing rig part on as null. addPoint in turn returns null for a null parent, so a
    // rig without some part loses only the attachments that hang from it.
    auto object = [](Transform* t) { return t ? &t->GetObject() : nullptr; };
    Object* head = object(rig->Part("Head"));
    Object* fistLeft = object(rig->Part("FistLeft"));
    Object* fistRight = object(rig->Part("FistRight"));
    Object* spine = object(rig->Part("Spine"));
    parts->bodyMesh = rig->Body();
    parts->headSpawnLocationHead = head;
    parts->headSpawnLocationHips = object(rig->Hips());
    parts->hips = object(rig->Hips());
    parts->spine = spine;
    parts->leftFeast = fistLeft;
    parts->rightFeast = fistRight;
    if (head) parts->defaultHair = object(head->GetTransform().Find("Hair"));

    auto addPoint = [&](Object* parent, const char* name, const Vec3& at) -> Object* {
      if (!parent) return nullptr;
      Object& o = scene.CreateObject(name, &parent->GetTransform());
      o.GetTransform().SetLocalPosition(at);
      return &o;
    };
    // Punch trails, shown while a fist swings.
    for (auto* side : {&parts->leftTrail, &parts->rightTrail}) {
      // The loop variable points at the field to fill, and comparing it with leftTrail tells which
      // fist and name belong to it. Without that fist the field is left as it was.
      Object* trail = addPoint(side == &parts->leftTrail ? fistLeft : fistRight,
                               side == &parts->leftTrail ? "LeftTrail" : "RightTrail", Vec3(0));
      if (!trail) continue;
      auto& t = trail->AddComponent<TrailRenderer>();
      t.time = 0.18f;
      t.startWidth = 0.22f;
      t.startColor = Color(1, 1, 1, 0.8f);
      trail->SetActive(false);
      *side = trail;
    }
    // Blows land through a trigger where each fist strikes, in front of the chest, which the
    // punch switches on for a moment; the drawn arms only show the swing.
    for (bool left : {true, false}) {
      // The two spheres overlap in the middle: with a radius of 0.34 the left one covers x from
      // -0.56 to 0.12 and the right one from -0.12 to 0.56.
      Object* trigger = addPoint(spine, left ? "Punch Left" : "Punch Right", Vec3(left ? -0.22f : 0.22f, 0.55f, 0.6f));
      if (!trigger) continue;
      auto& sphere = trigger->AddComponent<SphereCollider>(0.34f);
      sphere.SetTrigger(true);
      sphere.SetEnabled(false);
      trigger->AddComponent<PunchHitController>().isLeftHand = left;
    }
    // A knocked-over character falls as one body from its hips.
    if (Object* hips = parts->hips.Get()) {
      auto& body = hips->AddComponent<RigidBody>(1.0f);
      // Kinematic and with its capsule off, the hip body follows the animation and does not
      // collide with the capsule on the character's main body. Both settings have to change for a
      // fall.
      body.SetKinematic(true);
      auto& capsule = hips->AddComponent<CapsuleCollider>(0.36f, 1.3f);
      capsule.SetCenter(Vec3(0, 0.32f, 0));
      capsule.SetEnabled(false);
    }
    // The colour mark on the back, shown when colour marks are on.
    if (Object* back = addPoint(spine, "Back Mark", Vec3(0, 0.45f, -0.42f))) {
      back->GetTransform().SetLocalEulerAngles(Vec3(-90, 0, 0));
      back->GetTransform().SetLocalScale(Vec3(0.34f));
      auto markMaterial = std::make_shared<Material>("Back Mark", Color(1));
      markMaterial->lit = false;
      // The first mesh is only the starting shape; BuildCharacter gives the whole list to
      // EffectsController. The list must not be empty.
      back->AddComponent<MeshRenderer>(Content::ColorMarkMeshes()[0], markMaterial).castShadows = false;
      back->SetActive(false);
    }
    parts->emojiPlace = addPoint(head, "EmojiPlace", Vec3(0, 0.75f, 0));

    // Hammers: one in each fist for swings, two crossed on the back otherwise.
    static const auto hammer = HammerMesh();
    auto material = std::make_shared<Material>("Hammer", Color(1));
    auto addHammer = [&](Object* parent, const char* name, const Vec3& at, const Vec3& euler) -> Object* {
      Object* o = addPoint(parent, name, at);
      if (!o) return nullptr;
      o->GetTransform().SetLocalEulerAngles(euler);
      o->AddComponent<MeshRenderer>(hammer, material).castShadows = false;
      return o;
    };
    parts->leftHammer = addHammer(fistLeft, "LeftHammer", Vec3(0, -0.05f, 0), Vec3(0, 0, 180));
    parts->rightHammer = addHammer(fistRight, "RightHammer", Vec3(0, -0.05f, 0), Vec3(0, 0, 180));
    parts->backHammer1 = addHammer(spine, "BackHammer1", Vec3(0.08f, 0.25f, -0.3f), Vec3(0, 0, -35));
    parts->backHammer2 = addHammer(spine, "BackHammer2", Vec3(-0.08f, 0.25f, -0.3f), Vec3(0, 0, 35));

    // Body material slots: the body, the shorts and shoes, the gloves, and the sticker overlay that
    // the body mesh draws over itself.
    DeformableMesh* body = rig->Body();
    parts->bodyMaterials[kBodySlot] = body->GetSharedMaterial();
    if (Object* legs = object(rig->Part("LegLeft")))
      if (auto* leg = legs->GetComponentInChildren<MeshRenderer>(true)) parts->bodyMaterials[kSecondarySlot] = leg->GetSharedMaterial();
    if (fistLeft)
      if (auto* glove = fistLeft->GetComponent<MeshRenderer>()) parts->bodyMaterials[kGloveSlot] = glove->GetSharedMaterial();
    // With alpha 0 the overlay is invisible at first. The same material goes into the body's list
    // and into the sticker slot, so a change made through the slot shows on the body.
    auto sticker = std::make_shared<Material>("Sticker", Color(1, 1, 1, 0), true);
    body->Materials().push_back(sticker);
    parts->bodyMaterials[kStickerSlot] = sticker;
    parts->useHammer = useHammer;
    parts->headDetails = headDetails;
  }

 public:
  bool useHammer = true;
  std::vector<HeadDetail> headDetails;
};

void BuildModel(Object& root, const std::vector<HeadDetail>& heads) {
  // The rig builds its parts first; the dresser then finds them.
  root.AddComponent<Animator>(CharacterRig::StandardController());
  root.AddComponent<CharacterRig>(CharacterLook{.body = Rgb(255, 90, 120),
                                                .skin = Rgb(255, 214, 170),
                                                .gloves = Rgb(255, 255, 255),
                                                .legs = Rgb(60, 64, 90)});
  root.AddComponent<CharacterParts>();
  root.AddComponent<ModelDresser>().headDetails = heads;
}

// Returns the system because two places need it: the loader's levelUpParticle and the "LevelUp"
// entry in EffectsController.
ParticleSystem& AddLevelUpParticle(Object& root) {
  Object& o = root.GetScene().CreateObject("LevelUpParticle", &root.GetTransform());
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.startSize = 0.25f;
  ps.startSpeed = 4;
  ps.coneAngle = 40;
  ps.startLifetime = 0.8f;
  ps.gravity = Vec3(0, -5, 0);
  ps.bursts = {{0, 30}};
  return ps;
}

// Root (loader), body (physics and controllers), holder (shop animator), model; a head label.
void BuildCharacter(Object& root, bool isPlayer, TemplateId model) {
  Scene& scene = root.GetScene();
  // Many references, such as loader.crownObject and ai.cube, are filled in only after
  // AddComponent, so the whole assembly stays between this call and EndConstruction. A return
  // added in between would leave the pair unbalanced.
  Engine::Current().BeginConstruction();
  auto& loader = root.AddComponent<CharacterLoader>();
  // The model itself is not created here; the loader gets only its template id.
  loader.character = model;
  Object& body = scene.CreateObject("Character", &root.GetTransform());
  body.SetTag(isPlayer ? "Player" : "AiBlender");
  body.SetLayer(kCharacterLayer);
  auto& rigidBody = body.AddComponent<RigidBody>(isPlayer ? 2.0f : 1.6f);
  rigidBody.SetFreezeRotation(true, true, true);  // turning is steered, never tipped over
  // With a height of 1.55 and its centre at 0.78 the capsule runs from about 0 to 1.555, so the
  // body's origin is at the feet. MuscleWayAutoMover looks for a collider on its own object, and
  // this is the one it switches on.
  auto& capsule = body.AddComponent<CapsuleCollider>(0.38f, 1.55f);
  capsule.SetCenter(Vec3(0, 0.78f, 0));
  body.AddComponent<InputController>();
  body.AddComponent<MuscleWayAutoMover>();
  // The extra level lets the shop pose move what hangs below it without moving the physics body.
  Object& holder = scene.CreateObject("Holder", &body.GetTransform());
  AddShopPose(holder);

  Object& crown = scene.CreateObject("Crown", &body.GetTransform());
  crown.GetTransform().SetLocalPosition(Vec3(0, 2.05f, 0));
  auto gold = std::make_shared<Material>("Crown", Rgb(255, 205, 40));
  crown.AddComponent<MeshRenderer>(Meshes::Lathe({{0.16f, 0}, {0.2f, 0.14f}, {0.14f, 0.1f}, {0.1f, 0.18f}, {0, 0.14f}}, 10),
                                   gold).castShadows = false;
  crown.SetActive(false);
  loader.crownObject = crown;
  loader.levelUpParticle = AddLevelUpParticle(root);

  // The head label: level badge, progress bar and the colour mark.
  Ui::CanvasDef def{.mode = Ui::RenderMode::WorldSpace, .worldUnitsPerUnit = 0.006f};
  auto& canvas = Ui::CreateCanvas(scene, "HeadCanvas", def, Ui::RectDef{.size = {400, 120}}, &body.GetTransform());
  canvas.GetTransform().SetLocalPosition(Vec3(0, 2.3f, 0));
  auto& label = canvas.GetObject().AddComponent<CanvasController>();
  // A corner radius of 55 on a 110 square makes a circle. Badge, bar and mark sit side by side,
  // covering x from -195 to -85, from -75 to 125 and from 125 to 205; widening one means moving
  // its neighbour.
  Ui::Image& badge = Ui::CreateImage(canvas.GetTransform(), "Level Badge", {.position = {-140, 0}, .size = {110, 110}},
                                     {.color = {0.12f, 0.14f, 0.24f, 0.9f}, .cornerRadius = 55, .raycastTarget = false});
  label.levelText = Ui::CreateText(badge.GetTransform(), "Level", Ui::kStretch,
                                   {.text = "1", .fontSize = 76, .color = {1, 1, 1, 1}, .wrap = false});
  // The handle is fully transparent, which leaves a plain progress bar.
  label.levelSlider = Ui::CreateSlider(canvas.GetTransform(), "Level Progress", {.position = {25, 0}, .size = {200, 38}},
                                       {.track = {0.12f, 0.14f, 0.24f, 0.8f}, .fill = {0.35f, 0.9f, 0.45f, 1}, .handle = {0, 0, 0, 0}});
  Ui::Image& mark = Ui::CreateImage(canvas.GetTransform(), "Colour Mark", {.position = {165, 0}, .size = {80, 80}},
                                    {.color = {1, 1, 1, 1}, .picture = Content::ColorMarkPictures()[0], .raycastTarget = false});
  // The same image also goes to EffectsController as headMark, so both controllers act on one
  // object.
  label.colorMark = mark;
  mark.GetObject().SetActive(false);

  // The fight: the punch trigger in front, the dumbbell scan at the feet, the rule book.
  Object& punch = scene.CreateObject("Punch Collider", &body.GetTransform());
  // The box reaches from 0.22 to 1.02 in front of the body and from 0.2 to 1.4 in height. It is
  // separate from the small fist triggers that ModelDresser hangs on the spine.
  punch.GetTransform().SetLocalPosition(Vec3(0, 0.8f, 0.62f));
  punch.AddComponent<BoxCollider>(Vec3(0.9f, 1.2f, 0.8f)).SetTrigger(true);
  punch.AddComponent<HitController>();
  Object& detector = scene.CreateObject("Dumbbell Detector", &body.GetTransform());
  detector.GetTransform().SetLocalPosition(Vec3(0, 0.3f, 0.15f));
  detector.AddComponent<BoxCollider>(Vec3(1.2f, 1, 1.4f)).SetEnabled(false);  // only its size is read
  detector.AddComponent<DumbbellHitDetector>();
  auto& actions = body.AddComponent<ActionController>();
  actions.punchCollider = punch;
  // The dropped dumbbell is optional: if its template is not registered when the character is
  // built, the field stays empty.
  if (Templates::Exists(kDroppedDumbbellTemplate)) actions.collectibleItemTemplate = Templates::Find(kDroppedDumbbellTemplate);

  // Looks: level bounce, bursts, emoji, sounds and the animation names.
  auto& effects = body.AddComponent<EffectsController>();
  // Both curves overshoot, dip and settle, here 1.3, 0.9, 1.05 and then 1. The last key has to be
  // 1, or the character would keep a size other than the one asked for once the bounce is over.
  effects.fattinessCurve.keys = {{0, 0}, {0.45f, 1.3f}, {0.85f, 0.9f}, {1.2f, 1.05f}, {1.5f, 1}};
  effects.scaleCharacterCurve.keys = {{0, 0}, {0.4f, 1.25f}, {0.8f, 0.92f}, {1.15f, 1.04f}, {1.5f, 1}};
  effects.particles.push_back({.id = "LevelUp", .particleSystems = {loader.levelUpParticle}});
  // Two systems in different colours share one entry, so a single id covers both.
  Selvarin::Game::Character::Particle hits{.id = "HitEffect3"};
  for (const Color& c : {Rgb(255, 210, 40), Rgb(255, 110, 40)}) {
    // Hung from the root and not from the body, so the burst is not dragged along when the
    // character moves or turns.
    Object& o = scene.CreateObject("Hit Effect", &root.GetTransform());
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.startColor = c;
    ps.startSize = 0.9f;
    ps.endSizeFactor = 0.2f;
    ps.startSpeed = 6;
    ps.coneAngle = 180;
    ps.startLifetime = 0.6f;
    ps.gravity = Vec3(0);
    ps.drag = 3;
    ps.endColor = Color(1, 1, 1, 0.2f);
    ps.bursts = {{0, 36}};
    // Leaves room for the whole burst of 36 with some to spare for particles of an earlier hit.
    ps.maxParticles = 48;
    hits.particleSystems.emplace_back(ps);
  }
  // Added after the loop, since the entry has to hold both systems before it is moved into the
  // list.
  effects.particles.push_back(std::move(hits));
  Object& emojiObject = scene.CreateObject("Emoji", &body.GetTransform());
  auto& emojiEffect = emojiObject.AddComponent<ParticleSystem>();
  emojiEffect.startSize = 0.9f;
  emojiEffect.endSizeFactor = 1;
  emojiEffect.startSpeed = 1.2f;
  // With no speed spread and no cone angle, each emoji takes the same straight path.
  emojiEffect.speedSpread = 0;
  emojiEffect.coneAngle = 0;
  emojiEffect.startLifetime = 1.3f;
  emojiEffect.gravity = Vec3(0);
  emojiEffect.drag = 1;
  emojiEffect.bursts = {{0, 1}};
  // One burst is a single particle; the second place lets a new emoji start while the previous one
  // is still showing.
  emojiEffect.maxParticles = 2;
  // Each character has its own emoji material, so changing the picture for one leaves the others
  // as they are.
  emojiEffect.material = std::make_shared<Material>("Emoji", Color(1), true);
  auto& emoji = emojiObject.AddComponent<Emoji>();
  emoji.ps = emojiEffect;
  emoji.emojiNames = Emojis();
  effects.emoji = emoji;
  effects.headMark = mark;
  effects.markMeshes = Content::ColorMarkMeshes();
  effects.markPictures = Content::ColorMarkPictures();
  body.AddComponent<Selvarin::Game::Character::AnimatorController>();
  if (!isPlayer) {
    // The opponent's brain; its target marker stays with the root, not with the moving body.
    auto& ai = body.AddComponent<Selvarin::Game::Character::AiController>();
    ai.cube = scene.CreateObject("Ai Target", &root.GetTransform());
  }
  auto& audio = body.AddComponent<AudioController>();
  for (const char* id : {"Run", "FailPunch", "Punch", "Yelling", "Kick", "Bubble", "BoxItem"}) {
    // Each sound has its own child of the body, so it follows the character, and its entry in
    // audio.sounds uses the same id as the source.
    Object& o = scene.CreateObject(std::string("Sound ") + id, &body.GetTransform());
    auto& source = o.AddComponent<SoundSource>(id);
    // The string_view compares the text; comparing the bare pointers would depend on where the
    // literals are stored. Only the running sound is set to loop.
    if (std::string_view(id) == "Run") source.SetLoop(true);
    if (std::string_view(id) == "Bubble") source.SetVolume(0.7f);
    audio.sounds.push_back({.id = id, .audioSources = {source}});
  }
  Engine::Current().EndConstruction();
}

// Draws a soft-edged ring, or a full disc when inner is 0. The radius r is 0 at the centre and 1
// at the middle of each side, and alpha is scaled by coverage at the outer and inner edges.
std::shared_ptr<Ui::Picture> Ring(int size, float inner, const Vec4& color) {
  auto p = std::make_shared<Ui::Picture>(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampling at pixel centres keeps the picture symmetric: at size 128 the first column gives
      // -0.992 and the last 0.992.
      const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Multiplying by half the size turns the distance to the rim into pixels, so the fade is
      // about one pixel wide at any size.
      const float edge = std::clamp((1 - r) * size * 0.5f, 0.0f, 1.0f);
      const float hole = std::clamp((r - inner) * size * 0.5f, 0.0f, 1.0f);
      Vec4 c = color;
      // The hole keeps a quarter of the alpha instead of being empty: with 0.85 for the ring, its
      // inside gets about 0.21.
      c.a *= edge * (inner > 0 ? std::max(hole, 0.25f) : 1.0f);
      p->SetPixel(x, y, c);
    }
  return p;
}

}  // namespace

JoyStickController& CreateJoyStickWidget(Transform& parent) {
  // The pictures are drawn once, on the first call, and shared by later widgets.
  static const auto ring = Ring(128, 0.78f, Vec4(1, 1, 1, 0.85f));
  static const auto knob = Ring(96, 0, Vec4(1, 1, 1, 0.95f));
  Ui::RectTransform& root = Ui::CreateElement(parent, "JoyStick", Ui::kStretch);
  // None of the three images is a raycast target, so touches pass through the joystick to what
  // lies beneath it.
  Ui::Image& idle = Ui::CreateImage(root.GetTransform(), "StaticJoyStick",
                                    {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 380}, .size = {300, 300}},
                                    {.color = Vec4(1, 1, 1, 0.6f), .picture = ring, .raycastTarget = false});
  // Anchored to the bottom left corner, unlike the resting ring at the bottom centre, so its
  // position counts from the corner of the parent.
  Ui::Image& moving = Ui::CreateImage(root.GetTransform(), "MovingJoyStick",
                                      {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .size = {300, 300}},
                                      {.color = Vec4(1, 1, 1, 0.75f), .picture = ring, .raycastTarget = false});
  // The handle is a child of the moving ring and travels with it; its own position is an offset
  // inside the ring.
  Ui::Image& knobImage = Ui::CreateImage(moving.GetTransform(), "Handle", {.size = {140, 140}},
                                         {.color = Vec4(1, 0.45f, 0.6f, 0.95f), .picture = knob, .raycastTarget = false});
  // Encloses the component and the three references it needs, as in BuildCharacter.
  Engine::Current().BeginConstruction();
  auto& joyStick = root.GetObject().AddComponent<JoyStickController>();
  joyStick.staticJoySticker = idle.GetObject();
  joyStick.movingJoyStick = moving.GetObject();
  joyStick.handle = knobImage.GetObject();
  Engine::Current().EndConstruction();
  return joyStick;
}

// The order matters: stickers and heads are registered before the head details are made, and the
// model before the two characters that need its id.
void RegisterCharacterTemplates() {
  RegisterStickerTextures();
  RegisterHeadTemplates();
  const auto heads = MakeHeadDetails();
  // The lambda keeps its own copy of the head list, which therefore lives as long as the template
  // does. The id is captured by value below for the same reason.
  const TemplateId model = Templates::Register(kCharacterModelTemplate, [heads](Object& root) { BuildModel(root, heads); });
  Templates::Register(kPlayerTemplate, [model](Object& root) { BuildCharacter(root, true, model); });
  Templates::Register(kAiTemplate, [model](Object& root) { BuildCharacter(root, false, model); });
  RegisterCharShowcaseScene();
}

}  // namespace Content
