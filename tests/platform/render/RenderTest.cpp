// Rendering without a GPU: procedural meshes, blend shapes, materials, resources, cameras,
// particles, trails and the frame's draw lists.
#include <functional>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Renderer.h"
#include "platform/render/Resources.h"
#include "platform/render/TrailRenderer.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Checks the rendering code on the CPU by comparing numbers instead of pictures. The first test
// works on bare meshes and takes its table from the struct below. The others build a small scene
// through the fixture's helpers, run frames and then read component state or the current view. The
// last two go one step further and build a RenderQueue from the main camera's view to inspect its
// shadows, draw order and batches. Objects and settings must be in place before frames run, and
// the expected times rest on 60 frames making one second.
struct ShapeCase {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
  Vec3 size;
};

TEST(ProceduralMeshTest, ClosedShapesHaveTheirSizeAndEveryFaceWindsOutward) {
  const ShapeCase cases[] = {
      {"box", [] { return Meshes::Box(Vec3(1, 2, 3)); }, Vec3(1, 2, 3)},
      {"sphere", [] { return Meshes::Sphere(0.5f); }, Vec3(1)},
      {"capsule", [] { return Meshes::Capsule(0.5f, 2); }, Vec3(1, 2, 1)},
      {"cylinder", [] { return Meshes::Cylinder(0.5f, 2); }, Vec3(1, 2, 1)},
      {"rounded box", [] { return Meshes::RoundedBox(Vec3(2, 1, 1), 0.2f); }, Vec3(2, 1, 1)},
      {"head", [] { return Meshes::CharacterHead(); }, Vec3(0.5f)},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = c.make();
    // An empty index list would let the triangle loop below pass without checking anything, and a
    // count that is not a multiple of three would make it read past the end.
    ASSERT_FALSE(mesh->indices.empty());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    // Width and depth get twice the tolerance of the height.
    EXPECT_NEAR(mesh->Bounds().Size().x, c.size.x, 0.04f);
    EXPECT_NEAR(mesh->Bounds().Size().y, c.size.y, 0.02f);
    EXPECT_NEAR(mesh->Bounds().Size().z, c.size.z, 0.04f);
    // The back end culls back faces: an inward face would be a hole in the shape.
    const Vec3 centre = mesh->Bounds().Center();
    // Each step takes one triangle, three indices into the vertex list.
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
      const Vec3 a = mesh->vertices[mesh->indices[i]].position, b = mesh->vertices[mesh->indices[i + 1]].position,
                 d = mesh->vertices[mesh->indices[i + 2]].position;
      // The cross product follows the winding order, so swapping two corners flips its sign. Its
      // length is twice the triangle's area.
      const Vec3 n = glm::cross(b - a, d - a);
      // A triangle with no area has no direction to test, so it is passed over.
      if (glm::length(n) < 1e-8f) continue;
      // The line from the shape's centre to the triangle's centroid must agree with the normal.
      // For the box of height 2, a top triangle has its centroid 1 above the centre and a normal
      // along +Y, so the product is positive; wound the other way it would be negative.
      ASSERT_GT(glm::dot(n, (a + b + d) / 3.0f - centre), 0) << "triangle " << i / 3;
    }
  }
  const auto plane = Meshes::Plane(4, 2);
  // A plane has no inside to measure from, so its first triangle is compared with +Y directly.
  const Vec3 n = glm::cross(plane->vertices[plane->indices[1]].position - plane->vertices[plane->indices[0]].position,
                            plane->vertices[plane->indices[2]].position - plane->vertices[plane->indices[0]].position);
  EXPECT_GT(n.y, 0) << "the plane faces up";
}

class RenderSceneTest : public Testing::EngineTest {
 protected:
  // The base class is built first, so the engine and the empty scene exist before the renderer is
  // registered.
  explicit RenderSceneTest(bool headless = true) : EngineTest(headless), scene_(EmptyScene()) {
    GetEngine().AddSystem(renderer_);
  }
  // The destructor body runs before members are destroyed, so renderer_ is still alive when the
  // engine lets go of it.
  ~RenderSceneTest() override { GetEngine().RemoveSystem(renderer_); }

  // The default argument is evaluated on each call, so objects made without a material get one of
  // their own and do not share it.
  Object& MeshObject(const char* name, std::shared_ptr<const Mesh> mesh, const Vec3& at,
                     std::shared_ptr<Material> material = std::make_shared<Material>()) {
    Object& o = scene_.CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
    return o;
  }
  // The position has to be set before LookAt, because the direction to the target depends on where
  // the object stands.
  Object& CameraAt(const Vec3& at, const Vec3& lookAt) {
    Object& o = scene_.CreateObject("Main Camera");
    o.GetTransform().SetPosition(at);
    o.GetTransform().LookAt(lookAt);
    o.AddComponent<Camera>();
    return o;
  }

 private:
  NullRenderer renderer_;

 protected:
  Scene& scene_;
};

TEST_F(RenderSceneTest, FatBlendShapeWidensTheBodyAndWeightsStayInRange) {
  Object& o = scene_.CreateObject("Body");
  auto& body = o.AddComponent<DeformableMesh>(Meshes::CharacterBody(), std::make_shared<Material>());
  // One shape means index 0 is the sole valid index, which the out-of-range call at the end relies
  // on.
  ASSERT_EQ(body.BlendShapeCount(), 1u);
  EXPECT_EQ(body.GetMesh()->BlendShapeIndex("fat"), 0);
  const float thin = body.WorldBounds().Size().x;
  EXPECT_EQ(body.DrawMesh(), body.GetMesh().get()) << "no weight: the mesh is drawn as it is";

  // Weights run from 0 to 100. Too large a value is clamped, not refused, so 250 reads back as
  // 100.
  body.SetBlendShapeWeight(0, 250);
  EXPECT_EQ(body.GetBlendShapeWeight(0), 100);
  const float fat = body.WorldBounds().Size().x;
  EXPECT_GT(fat, thin * 1.4f);
  body.SetBlendShapeWeight(0, 50);
  // Half the weight must give half the widening: were the widths 1.0 and 1.5, weight 50 should
  // give 1.25.
  EXPECT_NEAR(body.WorldBounds().Size().x, (thin + fat) / 2, 0.02f) << "weights blend linearly";
  body.SetBlendShapeWeight(0, -5);
  EXPECT_EQ(body.GetBlendShapeWeight(0), 0);
  EXPECT_NEAR(body.WorldBounds().Size().x, thin, 1e-4f);
  // A bad index throws, unlike a bad weight, which is pulled into range.
  EXPECT_THROW(body.SetBlendShapeWeight(1, 10), std::out_of_range);
}

TEST_F(RenderSceneTest, MaterialPropertiesByNameAndInstancesStayLocal) {
  auto shared = std::make_shared<Material>("Shared", Color(1, 0, 0, 1));
  Object& a = MeshObject("A", Meshes::Box(), Vec3(0), shared);
  Object& b = MeshObject("B", Meshes::Box(), Vec3(0), shared);
  auto& ra = *a.GetComponent<MeshRenderer>();
  // Asking for the instance gives this renderer its own copy in place of the shared material, so
  // the green stays off B, which must still read red below.
  ra.GetMaterialInstance().SetColor("_Color", Color(0, 1, 0, 1));
  EXPECT_EQ(ra.Materials()[0]->GetColor("_Color"), Color(0, 1, 0, 1));
  EXPECT_EQ(b.GetComponent<MeshRenderer>()->Materials()[0]->GetColor("_Color"), Color(1, 0, 0, 1));
  // Comparing addresses shows that a second call returns the same copy; a new copy each time would
  // lose earlier edits.
  EXPECT_EQ(&ra.GetMaterialInstance(), &ra.GetMaterialInstance()) << "one instance per slot";

  auto picture = Textures::Checker(Vec4(1), Vec4(0, 0, 0, 1));
  shared->SetTexture("_MainTex", picture);
  shared->SetTexture("_BumpMap", Textures::Bumps());
  EXPECT_EQ(shared->GetTexture("_MainTex"), picture);
  EXPECT_NE(shared->GetTexture("_BumpMap"), nullptr);
  // An unknown property name throws, and so does a known name used with the wrong type: "_Color"
  // exists but holds no texture.
  EXPECT_THROW(shared->SetColor("_Tint", Color(1)), std::invalid_argument);
  EXPECT_THROW(shared->SetTexture("_Color", picture), std::invalid_argument);

  auto glass = Resources::LoadMaterial("Materials/Transparent");
  ASSERT_NE(glass, nullptr);
  EXPECT_TRUE(glass->transparent);
  EXPECT_LT(glass->color.a, 1);
  // The pointers are compared, so a change made to a loaded material reaches everyone who loaded
  // it. Use GetMaterialInstance for a local change.
  EXPECT_EQ(glass, Resources::LoadMaterial("Materials/Transparent")) << "loaded once, then shared";
  // A missing resource comes back as null without an exception, so callers have to test for it.
  EXPECT_EQ(Resources::LoadMaterial("Materials/Nothing Here"), nullptr);
  EXPECT_NE(Resources::LoadMesh("Meshes/CharacterBody"), nullptr);
}

TEST_F(RenderSceneTest, PlusXShowsOnTheRightWhenLookingForward) {
  // The camera stands at the origin looking along +Z. With Y up, a right-handed view would put +X
  // on the left, which is the mirroring this test catches.
  CameraAt(Vec3(0), Vec3(0, 0, 1));
  RunFrames(1);
  const ViewState& view = CurrentView();
  EXPECT_FALSE(view.hasGpu);
  auto ndcX = [&](const Vec3& p) {
    const Vec4 clip = view.projection * view.view * Vec4(p, 1);
    // Dividing by w turns clip coordinates into the -1 to 1 range, where 0 is the middle of the
    // picture.
    return clip.x / clip.w;
  };
  EXPECT_GT(ndcX(Vec3(2, 0, 8)), 0.1f);
  EXPECT_LT(ndcX(Vec3(-2, 0, 8)), -0.1f);
  const Vec3 screen = Camera::Main()->WorldToScreenPoint(Vec3(2, 1, 8));
  EXPECT_GT(screen.x, view.width / 2.0f);
  // Screen y grows upward: a point above the view axis lands in the larger half.
  EXPECT_GT(screen.y, view.height / 2.0f);
  // The z of a screen point is the depth along the view direction, 8 here, and not the straight
  // distance, which would be about 8.31.
  EXPECT_NEAR(screen.z, 8, 1e-4f);
  // The way back from screen to world drops the depth and yields a unit direction. As the camera
  // is at the origin, the point's own normalized position is the expected ray.
  const Vec3 ray = Camera::Main()->ScreenPointToRayDirection(Vec2(screen));
  EXPECT_NEAR(glm::dot(ray, glm::normalize(Vec3(2, 1, 8))), 1, 1e-4f);
}

TEST_F(RenderSceneTest, MainCameraEasesToTheActiveFollowCamera) {
  Object& camera = CameraAt(Vec3(0, 10, -10), Vec3(0));
  Object& target = scene_.CreateObject("Target");
  target.GetTransform().SetPosition(Vec3(0, 0, 20));
  auto makeRig = [&](const char* name, const Vec3& offset, float fov) -> FollowCamera& {
    Object& o = scene_.CreateObject(name);
    auto& f = o.AddComponent<FollowCamera>();
    f.follow = target;
    f.lookAt = target;
    f.offset = offset;
    f.fieldOfView = fov;
    return f;
  };
  // A follow camera places the view at target plus offset. With the target at z 20 this rig gives
  // (0, 5, 12), and the menu rig below gives (4, 2, 16).
  FollowCamera& game = makeRig("Game", Vec3(0, 5, -8), 60);
  FollowCamera& menu = makeRig("Menu", Vec3(4, 2, -4), 40);
  // The menu rig starts inactive, so the first frame has a single candidate and nothing to ease
  // from.
  menu.GetObject().SetActive(false);
  RunFrames(1);
  EXPECT_EQ(FollowCamera::Active(), &game);
  EXPECT_NEAR(glm::distance(camera.GetTransform().Position(), Vec3(0, 5, 12)), 0, 1e-4f)
      << "the first follow camera is taken at once";

  // Both switches happen between two frames, so the next frame finds just the menu rig active and
  // starts the ease.
  game.GetObject().SetActive(false);
  menu.GetObject().SetActive(true);
  RunFrames(30);  // half of the 1 s ease
  EXPECT_EQ(FollowCamera::Active(), &menu);
  const Vec3 halfway = camera.GetTransform().Position();
  // Halfway through, the view must have left the old place without having reached the new one.
  EXPECT_GT(glm::distance(halfway, Vec3(0, 5, 12)), 0.5f);
  EXPECT_GT(glm::distance(halfway, Vec3(4, 2, 16)), 0.5f);
  EXPECT_TRUE(camera.GetComponent<Camera>()->IsBlending());

  target.GetTransform().SetPosition(Vec3(0, 0, 30));  // the target moves on during the ease
  // 30 + 40 frames pass the 60 of the ease, so the view must have settled on the target's new
  // place: (0, 0, 30) + (4, 2, -4) = (4, 2, 26). An ease toward a place fixed at its start would
  // end at z 16.
  RunFrames(40);
  EXPECT_NEAR(glm::distance(camera.GetTransform().Position(), Vec3(4, 2, 26)), 0, 1e-3f);
  EXPECT_NEAR(camera.GetComponent<Camera>()->fieldOfView, 40, 1e-3f);
  // From (4, 2, 26) to the target at (0, 0, 30) the direction is (-4, -2, 4).
  EXPECT_NEAR(glm::dot(camera.GetTransform().Forward(), glm::normalize(Vec3(-4, -2, 4))), 1, 1e-4f);
}

// The finish: the view eases from behind and above the winner round to in front of him while he
// jumps onto the podium; he stays in the picture all the way round.
TEST_F(RenderSceneTest, TheEaseRoundARacerKeepsHimInView) {
  Object& camera = CameraAt(Vec3(0, 10, -10), Vec3(0));
  Object& racer = scene_.CreateObject("Racer");
  const Vec3 from(8.3f, 0, 157), to(0.9f, 1.5f, 171.4f);
  racer.GetTransform().SetPosition(from);
  auto makeRig = [&](const char* name, const Vec3& offset, const Vec3& lookAbove) -> FollowCamera& {
    auto& f = scene_.CreateObject(name).AddComponent<FollowCamera>();
    f.follow = racer;
    f.lookAt = racer;
    f.offset = offset;
    f.lookAtOffset = lookAbove;
    return f;
  };
  // The two offsets lie on opposite sides of the racer, z -11 and z +9, so the view has to turn
  // about half way round during the ease.
  FollowCamera& run = makeRig("Run", Vec3(0, 15, -11), Vec3(0, 0, 3.5f));
  FollowCamera& win = makeRig("Win", Vec3(0, 3.5f, 9), Vec3(0, 1, 0));
  win.GetObject().SetActive(false);
  // One frame settles the view on the run camera, giving the ease its starting point.
  RunFrames(1);
  run.GetObject().SetActive(false);
  win.GetObject().SetActive(true);
  const Camera& lens = *camera.GetComponent<Camera>();
  // The racer reaches the podium at frame 45 and stands there while the ease runs on to about
  // frame 60. The remaining frames check the settled view.
  for (int frame = 0; frame <= 70; ++frame) {
    racer.GetTransform().SetPosition(glm::mix(from, to, std::min(1.0f, frame / 45.0f)));
    RunFrames(1);
    const ViewState& view = CurrentView();
    // The tested point is 1 above the racer's position, not at his feet.
    const Vec3 screen = lens.WorldToScreenPoint(racer.GetTransform().Position() + Vec3(0, 1, 0));
    // Depth is checked as well as the screen bounds, because a point behind the camera can also
    // project to coordinates inside the picture.
    EXPECT_GT(screen.z, 1) << "frame " << frame;
    EXPECT_TRUE(screen.x > 0 && screen.x < view.width && screen.y > 0 && screen.y < view.height)
        << "frame " << frame << ": the racer at " << screen.x << ", " << screen.y << " of " << view.width << " x " << view.height;
  }
  EXPECT_FALSE(lens.IsBlending());
  // The look point (0, 1, 0) minus the offset (0, 3.5, 9) gives (0, -2.5, -9), whatever the
  // racer's position.
  EXPECT_NEAR(glm::dot(camera.GetTransform().Forward(), glm::normalize(Vec3(0, -2.5f, -9))), 1, 1e-4f) << "the win camera's own look at the end";
}

TEST_F(RenderSceneTest, ParticleBurstsPlayFadeAndStop) {
  Object& o = scene_.CreateObject("Effect");
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.startColor = Color(1, 0, 0, 1);
  ps.startLifetime = 0.5f;
  // Each burst is a time in seconds and a count. The second asks for far more than maxParticles
  // allows, to test the limit.
  ps.bursts = {{0, 30}, {0.2f, 500}};
  ps.maxParticles = 100;
  EXPECT_FALSE(ps.IsPlaying());
  ps.Play();
  EXPECT_TRUE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 30u) << "a burst at time 0 comes at once";
  EXPECT_EQ(ps.Particles()[0].color, Color(1, 0, 0, 1));
  // 15 frames are 0.25 s: the burst at 0.2 s has fired, and the first 30 particles, which live 0.5
  // s, are still there. So 70 of the 500 fit.
  RunFrames(15);
  EXPECT_EQ(ps.ParticleCount(), 100u) << "the pool never grows past its limit";
  // Particles born at about 0.2 s are gone by about 0.7 s, well before these frames end.
  RunFrames(60);
  EXPECT_EQ(ps.ParticleCount(), 0u);
  EXPECT_FALSE(ps.IsPlaying()) << "done once emission ended and the last particle died";
  // A system at rest stops being updated; what it emits from then on still lives and dies.
  ps.Emit(5);
  EXPECT_TRUE(ps.IsPlaying());
  RunFrames(5);
  // Five frames are about 0.083 s, so an age above 0.05 proves the system is being updated again.
  EXPECT_GT(ps.Particles()[0].age, 0.05f);
  RunFrames(60);
  EXPECT_EQ(ps.ParticleCount(), 0u);
  EXPECT_FALSE(ps.IsPlaying());

  ps.loop = true;
  ps.emissionRate = 60;
  ps.Play();
  // Two seconds is four particle lifetimes, so a looping system must have kept emitting to be
  // still playing.
  RunFrames(120);
  EXPECT_TRUE(ps.IsPlaying());
  ps.Stop();
  EXPECT_TRUE(ps.IsPlaying()) << "living particles play out after Stop";
  // Passing true removes the living particles at once, with no frame needed.
  ps.Stop(true);
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 0u);
}

// Trails are drawing's alone: only a game that draws keeps their points.
class DrawnSceneTest : public RenderSceneTest {
 protected:
  // Just the headless flag changes; the scene is still drawn through the NullRenderer of the base
  // fixture.
  DrawnSceneTest() : RenderSceneTest(/*headless=*/false) {}
};

TEST_F(DrawnSceneTest, TrailFollowsItsObjectAndForgetsOldPoints) {
  Object& o = scene_.CreateObject("Runner");
  auto& trail = o.AddComponent<TrailRenderer>();
  trail.time = 0.5f;
  // 20 frames last a third of a second, less than the trail's 0.5 s, so no point has expired when
  // the loop ends. The last position is 0.2 * 19 = 3.8.
  for (int i = 0; i < 20; ++i) {
    o.GetTransform().SetPosition(Vec3(0, 0, 0.2f * i));
    RunFrames(1);
  }
  EXPECT_GE(trail.PositionCount(), 19u);
  EXPECT_NEAR(trail.Points().back().position.z, 3.8f, 1e-4f);
  RunFrames(40);  // standing still for longer than the trail lives
  // 40 frames are about 0.67 s, so the old points have expired; one may remain where the object
  // stands.
  EXPECT_LE(trail.PositionCount(), 1u);
  // Moving again lays down fresh trail, so that Clear has something to remove.
  o.GetTransform().SetPosition(Vec3(5, 0, 0));
  RunFrames(1);
  trail.Clear();
  EXPECT_EQ(trail.PositionCount(), 0u);
  // With emitting off, even a move of 4 units must add no point.
  trail.emitting = false;
  o.GetTransform().SetPosition(Vec3(9, 0, 0));
  RunFrames(1);
  EXPECT_EQ(trail.PositionCount(), 0u);
}

TEST_F(RenderSceneTest, FrameListsShadowsOnTheGroundAndSortsGlassBackToFront) {
  // The lighting is global state, so it is reset to its defaults to keep another test's fog or
  // shadow strength out of this one.
  Lighting::Current() = Lighting{};
  // The floor is 1 thick and centred at y -0.5, which puts its top at y 0. It spans x from -5 to
  // 5, so the box at x 8 has no floor below it.
  Object& floor = MeshObject("Floor", Meshes::Box(Vec3(10, 1, 10)), Vec3(0, -0.5f, 5));
  floor.GetComponent<MeshRenderer>()->receiveShadows = true;
  floor.GetComponent<MeshRenderer>()->castShadows = false;
  MeshObject("Crate", Meshes::Box(), Vec3(0, 1.5f, 5));  // floating 1 above the floor
  MeshObject("Off the floor", Meshes::Box(), Vec3(8, 0.5f, 5));
  auto glass = Resources::LoadMaterial("Materials/Transparent");
  // The near pane is created before the far one, so plain creation order would fail the sorting
  // check below. Neither pane casts a shadow, which leaves the crate's as the one to count.
  MeshObject("Near glass", Meshes::Box(), Vec3(1, 1, 3), glass).GetComponent<MeshRenderer>()->castShadows = false;
  MeshObject("Far glass", Meshes::Box(), Vec3(-1, 1, 8), glass).GetComponent<MeshRenderer>()->castShadows = false;
  MeshObject("Beyond the fog", Meshes::Box(), Vec3(0, 0, 400));
  CameraAt(Vec3(0, 4, -6), Vec3(0, 0, 5));
  RunFrames(1);

  CameraPose pose;
  // The view is built for a tall 540 by 960 picture, so it is narrow from side to side.
  const ViewState view = ViewOfMainCamera(540, 960, &pose);
  RenderQueue queue;
  queue.Build(view, pose);
  ASSERT_EQ(queue.shadows.size(), 1u);
  // Six vertices are two triangles, one flat quad. The entry's first field indexes the shared
  // unlit vertex list, which is how the vertex below is found.
  EXPECT_EQ(queue.shadows[0].count, 6u) << "one blob: the crate's; the far box has no ground under it";
  const UnlitVertex& v = queue.unlit[queue.shadows[0].first];
  EXPECT_NEAR(v.position.y, 0, 0.05f) << "on the floor's top";
  EXPECT_GT(v.color.a, 0.1f);
  EXPECT_LT(v.color.a, Lighting::Current().shadowStrength) << "fainter because it floats";

  ASSERT_EQ(queue.transparent.size(), 2u);
  EXPECT_GT(queue.transparent[0].distance, queue.transparent[1].distance);
  for (const DrawItem& item : queue.opaque) EXPECT_LT(item.distance, 300) << "fogged-out meshes are not drawn";
  EXPECT_EQ(queue.opaque.size(), 2u) << "the floor and the crate; the box off the floor is outside the narrow view";
}

// Copies of one mesh and material that differ only in place and colour are drawn as one
// batch, with each copy's own matrix and colour; a mesh built alike from the same recipe joins
// them; glass keeps its back-to-front order and joins only its neighbours.
TEST_F(RenderSceneTest, RepeatedMeshesDrawAsInstancesAndGlassKeepsItsOrder) {
  Lighting::Current() = Lighting{};
  const auto box = Meshes::Box();
  const auto painted = [](const Color& c) { return std::make_shared<Material>("Paint", c); };
  // Each copy gets a separate Material object, so batching has to compare what materials hold, not
  // their addresses.
  for (int i = 0; i < 4; ++i) MeshObject("Dumbbell", box, Vec3(-1.5f + i, 0, 5), painted(Color(0.2f * i, 1, 0, 1)));
  MeshObject("Built alike", Meshes::Box(), Vec3(0, 1, 5), painted(Color(1)));
  MeshObject("Other shape", Meshes::Box(Vec3(2, 1, 1)), Vec3(0, -1, 5), painted(Color(1)));
  auto textured = painted(Color(1));
  // A texture is more than a colour difference, so this box must stay out of the batch although it
  // uses the same mesh.
  textured->mainTexture = Textures::Solid(Color(1, 0, 0, 1));
  MeshObject("Textured", box, Vec3(0, 2, 5), textured);
  auto glass = Resources::LoadMaterial("Materials/Transparent");
  MeshObject("Glass far", box, Vec3(0, 0, 9), glass);
  MeshObject("Glass middle", box, Vec3(0, 0, 8), glass);
  MeshObject("Glass near", box, Vec3(0, 0, 7), glass);
  CameraAt(Vec3(0, 0, -2), Vec3(0, 0, 5));
  RunFrames(1);

  CameraPose pose;
  const ViewState view = ViewOfMainCamera(540, 960, &pose);
  RenderQueue queue;
  queue.Build(view, pose);
  // Four dumbbells, the box built alike, the wide box and the textured one make seven; glass is
  // listed apart.
  ASSERT_EQ(queue.opaque.size(), 7u);
  ASSERT_EQ(queue.opaqueBatches.size(), 3u) << "boxes alike, the wide box, the textured box";
  const auto boxes = std::find_if(queue.opaqueBatches.begin(), queue.opaqueBatches.end(),
                                  [](const DrawBatch& b) { return b.count > 1; });
  ASSERT_NE(boxes, queue.opaqueBatches.end());
  // The four dumbbells plus the box built alike.
  EXPECT_EQ(boxes->count, 5u);
  std::vector<Color> tints;
  for (uint32_t i = 0; i < boxes->count; ++i) {
    const Instance& copy = queue.instances[boxes->firstInstance + i];
    // For opaque batches firstInstance indexes the instances and the sorted opaque items alike, so
    // both lists have to keep the same order.
    EXPECT_EQ(copy.model, queue.opaque[boxes->firstInstance + i].model);
    tints.push_back(copy.tint);
  }
  // The copy with i = 3 has red 0.2f * 3, which rounds to the same float as 0.6f, so the exact
  // comparison holds.
  EXPECT_NE(std::find(tints.begin(), tints.end(), Color(0.6f, 1, 0, 1)), tints.end()) << "each copy keeps its colour";
  EXPECT_EQ(queue.opaqueBatches[2].material->mainTexture, textured->mainTexture);

  // The panes stand at z 9, 8 and 7 with nothing transparent between them, so one batch can hold
  // all three without breaking the order.
  ASSERT_EQ(queue.transparentBatches.size(), 1u) << "three neighbours alike";
  const DrawBatch& panes = queue.transparentBatches[0];
  ASSERT_EQ(panes.count, 3u);
  // The fourth column of the model matrix is the translation, so its z is the pane's place.
  // Writing i + 1 < count keeps the last pair in range.
  for (uint32_t i = 0; i + 1 < panes.count; ++i)
    EXPECT_GT(queue.instances[panes.firstInstance + i].model[3].z, queue.instances[panes.firstInstance + i + 1].model[3].z)
        << "back to front";
}

}  // namespace
