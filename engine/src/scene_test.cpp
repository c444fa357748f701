// Scenes: builders, additive and single loads, asynchronous unloads, hook order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"

using namespace engine;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;

namespace {

// The hooks of all probes write to this one list, so it shows their order across objects. It
// outlives each engine and has to be cleared before a test relies on it.
std::vector<std::string> g_events;

// Records its hooks under its tag. With a lookFor name it also searches for that object during
// Awake and stores the outcome, so the test can check it after the step.
struct Probe : Behaviour {
  std::string tag;
  std::string lookFor;
  bool foundAtAwake = false;
  Probe(std::string t, std::string look = {}) : tag(std::move(t)), lookFor(std::move(look)) {}
  void Awake() override {
    g_events.push_back(tag + ".Awake");
    if (!lookFor.empty()) foundAtAwake = GameObject::Find(lookFor) != nullptr;
  }
  void Start() override { g_events.push_back(tag + ".Start"); }
  void OnDestroy() override { g_events.push_back(tag + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  // Runs once the fixture's members exist, so the engine is up when the scenes are registered.
  // Registering only stores the builders; their objects appear when a test loads the scene.
  void SetUp() override {
    g_events.clear();
    SceneManager::Register("Boot", [](Scene&) { GameObject::Create("BootObj")->AddComponent<Probe>("boot"); });
    SceneManager::Register("Main", [](Scene&) {
      // The first object looks for one its scene creates after it.
      GameObject::Create("Controller")->AddComponent<Probe>("ctrl", "Pool");
      // Carries no probe, so it adds nothing to the event list.
      GameObject::Create("Pool");
    });
    SceneManager::Register("Extra", [](Scene&) { GameObject::Create("ExtraObj")->AddComponent<Probe>("extra"); });
  }
  EngineHarness h;
};

}  // namespace

TEST_F(SceneTest, LoadsCompleteAtTheNextFrameAndWakeObjectsAfterTheBuild) {
  auto op = SceneManager::LoadSceneAsync("Main", LoadSceneMode::Additive);
  EXPECT_FALSE(op->IsDone());
  // The request alone builds nothing; the scene cannot be found until the engine steps.
  EXPECT_EQ(SceneManager::GetSceneByName("Main"), nullptr);
  int completedAtFrame = -1;
  op->OnCompleted([&](AsyncOperation&) { completedAtFrame = static_cast<int>(Time::FrameCount()); });
  h.Engine().Step(0.016);
  EXPECT_TRUE(op->IsDone());
  // The callback runs inside the step that completes the load, which is frame 1.
  EXPECT_EQ(completedAtFrame, 1);
  ASSERT_NE(SceneManager::GetSceneByName("Main"), nullptr);
  auto* ctrl = GameObject::Find("Controller")->GetComponent<Probe>();
  EXPECT_TRUE(ctrl->foundAtAwake) << "created hooks run once the whole scene exists";
  // Awake and Start both happen within the loading step, and exactly once each.
  EXPECT_EQ(g_events, (std::vector<std::string>{"ctrl.Awake", "ctrl.Start"}));
}

TEST_F(SceneTest, AdditiveLoadKeepsOtherScenesAndUnloadRemovesOnlyItsOwn) {
  SceneManager::LoadSceneAsync("Boot", LoadSceneMode::Single);
  h.Engine().Step(0.016);
  SceneManager::LoadSceneAsync("Main", LoadSceneMode::Additive);
  h.Engine().Step(0.016);
  EXPECT_EQ(SceneManager::SceneCount(), 2);
  EXPECT_NE(GameObject::Find("BootObj"), nullptr) << "the boot scene survives an additive load";
  // Made only now, so it records the unload and none of the loads before it.
  LogRecorder log;
  auto unload = SceneManager::UnloadSceneAsync("Boot");
  EXPECT_NE(GameObject::Find("BootObj"), nullptr) << "unloading is asynchronous";
  h.Engine().Step(0.016);
  EXPECT_TRUE(unload->IsDone());
  EXPECT_TRUE(unload->Error().empty());
  EXPECT_EQ(GameObject::Find("BootObj"), nullptr);
  EXPECT_NE(GameObject::Find("Controller"), nullptr);
  EXPECT_EQ(SceneManager::GetSceneByName("Boot"), nullptr);
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  // Two steps went to the loads, so the unload falls in the third.
  EXPECT_TRUE(log.Contains("scene \"Boot\" unloaded at frame 3"));
  EXPECT_EQ(g_events.back(), "boot.OnDestroy");
}

TEST_F(SceneTest, SingleLoadReplacesTheLoadedScenes) {
  SceneManager::LoadSceneAsync("Boot", LoadSceneMode::Single);
  h.Engine().Step(0.016);
  SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Single);
  h.Engine().Step(0.016);
  // Checked after both steps: the second single load took the first scene away along with its
  // object.
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  EXPECT_EQ(SceneManager::ActiveScene()->Name(), "Extra");
  EXPECT_EQ(GameObject::Find("BootObj"), nullptr);
}

TEST_F(SceneTest, UnknownScenesAndSecondUnloadsFailCleanly) {
  LogRecorder log;
  auto load = SceneManager::LoadSceneAsync("Nowhere", LoadSceneMode::Additive);
  // "Boot" is registered but was not loaded, so this covers a different failure from the unknown
  // name above.
  auto unload = SceneManager::UnloadSceneAsync("Boot");
  h.Engine().Step(0.016);
  // A failed operation still completes and carries its error as text, so code that waits for it
  // does not hang. The failed load is logged as an error, the failed unload only as a warning.
  EXPECT_TRUE(load->IsDone());
  EXPECT_FALSE(load->Error().empty());
  EXPECT_FALSE(unload->Error().empty());
  EXPECT_EQ(log.Count(LogType::Error, "scene \"Nowhere\" cannot be loaded"), 1);
  EXPECT_EQ(log.Count(LogType::Warning, "scene \"Boot\" cannot be unloaded"), 1);
}

TEST_F(SceneTest, ObjectsCreatedOutsideAnySceneLiveInThePersistentScene) {
  // Created before any scene is loaded. It has to live through two single loads, each of which
  // replaces the loaded scenes.
  GameObject* keeper = GameObject::Create("Keeper");
  SceneManager::LoadSceneAsync("Boot", LoadSceneMode::Single);
  h.Engine().Step(0.016);
  SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Single);
  h.Engine().Step(0.016);
  // Comparing pointers proves it is the same object and not one created anew under that name.
  EXPECT_EQ(GameObject::Find("Keeper"), keeper);
  GameObject* later = GameObject::Create("Later");
  EXPECT_EQ(later->GetScene()->Name(), "Extra") << "new objects go to the active scene";
}

TEST_F(SceneTest, ARootMarkedForDestructionGoesWithItsScene) {
  // Destroyed between frames, so its scene's unload comes before the destroy queue: it is
  // still destroyed, with its hook, and never outlives its scene.
  SceneManager::LoadSceneAsync("Main", LoadSceneMode::Additive);
  h.Engine().Step(0.016);
  // Drops the Awake and Start entries, so the comparison below also proves that OnDestroy ran once
  // and not twice.
  g_events.clear();
  GameObject::Destroy(GameObject::Find("Controller"));
  SceneManager::UnloadSceneAsync("Main");
  h.Engine().Step(0.016);
  EXPECT_EQ(g_events, std::vector<std::string>{"ctrl.OnDestroy"});
  EXPECT_EQ(GameObject::Find("Controller"), nullptr);
}

// Roots keep their order through removals (destroyed, parented, moved to a place) in any mix.
TEST_F(SceneTest, RootsKeepTheirOrderThroughRemovalsAndMoves) {
  // Positions in this list stay fixed, 0 for A up to 5 for F, whatever happens to the order of the
  // roots.
  std::vector<GameObject*> made;
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) made.push_back(GameObject::Create(name));
  // Reaches the scene through A, so A must survive the whole test. Only roots are listed, so an
  // object drops out of the string while it has a parent.
  auto order = [] {
    std::string names;
    for (GameObject* go : GameObject::Find("A")->GetScene()->RootObjects()) names += go->Name();
    return names;
  };
  GameObject::Destroy(made[1]);
  // A destroyed object leaves the roots during a step, whereas parenting and moving show in the
  // order at once. B goes here and D moves under A, which leaves ACEF.
  h.Engine().Step(0.016);
  made[3]->GetTransform().SetParent(&made[0]->GetTransform());
  EXPECT_EQ(order(), "ACEF");
  made[5]->GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(order(), "FACE");
  EXPECT_EQ(made[4]->GetTransform().SiblingIndex(), 3);
  // Without a parent D is a root again, placed at the end: F A C E D. Once C is destroyed, FAED
  // remains.
  made[3]->GetTransform().SetParent(nullptr);
  GameObject::Destroy(made[2]);
  h.Engine().Step(0.016);
  EXPECT_EQ(order(), "FAED");
  made[0]->GetTransform().SetAsLastSibling();
  EXPECT_EQ(order(), "FEDA");
  // Four roots are left, at 0 to 3, so a new one is appended at 4.
  EXPECT_EQ(GameObject::Create("G")->GetTransform().SiblingIndex(), 4);
}

TEST(SceneEnd, ARootMarkedForDestructionGoesWithItsEngineWithItsHook) {
  g_events.clear();
  // Held by pointer so the test can end the engine at a chosen moment. The fixture is not used, as
  // it keeps an engine of its own until the test is over.
  auto harness = std::make_unique<EngineHarness>();
  GameObject::Create("Kept")->AddComponent<Probe>("kept");
  GameObject::Create("Marked")->AddComponent<Probe>("marked");
  harness->Engine().Step(0.016);
  g_events.clear();
  GameObject::Destroy(GameObject::Find("Marked"));
  // The engine goes down with the destruction still pending, since no step follows the Destroy
  // call.
  harness.reset();
  // The order between the two objects is not part of the check. Sorting removes it but keeps
  // duplicates, so a hook that ran twice would still fail the comparison.
  std::sort(g_events.begin(), g_events.end());
  EXPECT_EQ(g_events, (std::vector<std::string>{"kept.OnDestroy", "marked.OnDestroy"}));
}
