#include "content/characters/CharacterTemplates.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "characters/CharacterLoader.h"
#include "characters/CharacterParts.h"
#include "characters/InputController.h"
#include "characters/JoyStickController.h"
#include "content/ui/MenuScenes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiBuilder.h"

namespace Content {

void RegisterCharShowcaseScene();  // CharShowcaseScene.cpp

namespace {

using namespace Platform;
using namespace Selvarin::Game::Character;

constexpr int kCharacterLayer = 6;

Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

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
  void OnCreate() override {
    auto* rig = GetObject().GetComponent<CharacterRig>();
    auto* parts = GetObject().GetComponent<CharacterParts>();
    if (!rig || !parts) return;
    Scene& scene = GetObject().GetScene();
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
    parts->leftTrail = addPoint(fistLeft, "LeftTrail", Vec3(0));
    parts->rightTrail = addPoint(fistRight, "RightTrail", Vec3(0));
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
  Engine::Current().BeginConstruction();
  auto& loader = root.AddComponent<CharacterLoader>();
  loader.character = model;
  Object& body = scene.CreateObject("Character", &root.GetTransform());
  body.SetTag(isPlayer ? "Player" : "AiBlender");
  body.SetLayer(kCharacterLayer);
  auto& rigidBody = body.AddComponent<RigidBody>(isPlayer ? 2.0f : 1.6f);
  rigidBody.SetFreezeRotation(true, true, true);  // turning is steered, never tipped over
  auto& capsule = body.AddComponent<CapsuleCollider>(0.38f, 1.55f);
  capsule.SetCenter(Vec3(0, 0.78f, 0));
  body.AddComponent<InputController>();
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

  // The head label; its controller and texts come with the body effects.
  Ui::CanvasDef def{.mode = Ui::RenderMode::WorldSpace, .worldUnitsPerUnit = 0.006f};
  auto& canvas = Ui::CreateCanvas(scene, "HeadCanvas", def, Ui::RectDef{.size = {400, 120}}, &body.GetTransform());
  canvas.GetTransform().SetLocalPosition(Vec3(0, 2.3f, 0));
  Engine::Current().EndConstruction();
}

std::shared_ptr<Ui::Picture> Ring(int size, float inner, const Vec4& color) {
  auto p = std::make_shared<Ui::Picture>(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float edge = std::clamp((1 - r) * size * 0.5f, 0.0f, 1.0f);
      const float hole = std::clamp((r - inner) * size * 0.5f, 0.0f, 1.0f);
      Vec4 c = color;
      c.a *= edge * (inner > 0 ? std::max(hole, 0.25f) : 1.0f);
      p->SetPixel(x, y, c);
    }
  return p;
}

}  // namespace

JoyStickController& CreateJoyStickWidget(Transform& parent) {
  static const auto ring = Ring(128, 0.78f, Vec4(1, 1, 1, 0.85f));
  static const auto knob = Ring(96, 0, Vec4(1, 1, 1, 0.95f));
  Ui::RectTransform& root = Ui::CreateElement(parent, "JoyStick", Ui::kStretch);
  Ui::Image& idle = Ui::CreateImage(root.GetTransform(), "StaticJoyStick",
                                    {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 380}, .size = {300, 300}},
                                    {.color = Vec4(1, 1, 1, 0.6f), .picture = ring, .raycastTarget = false});
  Ui::Image& moving = Ui::CreateImage(root.GetTransform(), "MovingJoyStick",
                                      {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .size = {300, 300}},
                                      {.color = Vec4(1, 1, 1, 0.75f), .picture = ring, .raycastTarget = false});
  Ui::Image& knobImage = Ui::CreateImage(moving.GetTransform(), "Handle", {.size = {140, 140}},
                                         {.color = Vec4(1, 0.45f, 0.6f, 0.95f), .picture = knob, .raycastTarget = false});
  Engine::Current().BeginConstruction();
  auto& joyStick = root.GetObject().AddComponent<JoyStickController>();
  joyStick.staticJoySticker = idle.GetObject();
  joyStick.movingJoyStick = moving.GetObject();
  joyStick.handle = knobImage.GetObject();
  Engine::Current().EndConstruction();
  return joyStick;
}

void RegisterCharacterTemplates() {
  RegisterStickerTextures();
  RegisterHeadTemplates();
  const auto heads = MakeHeadDetails();
  const TemplateId model = Templates::Register(kCharacterModelTemplate, [heads](Object& root) { BuildModel(root, heads); });
  Templates::Register(kPlayerTemplate, [model](Object& root) { BuildCharacter(root, true, model); });
  Templates::Register(kAiTemplate, [model](Object& root) { BuildCharacter(root, false, model); });
  RegisterCharShowcaseScene();
}

}  // namespace Content
