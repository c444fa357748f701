// Objects, hooks, execution order, activation, destruction and frame stepping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using namespace engine;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;

namespace {

// Hooks append here and tests compare the whole list, so a missing, extra or misplaced call fails
// alike. It outlives a single test, which is why SetUp empties it.
std::vector<std::string> g_calls;

struct Recorder : Behaviour {
  std::string tag;
  explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
  void Awake() override { g_calls.push_back(tag + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag + ".Start"); }
  void Update() override { g_calls.push_back(tag + ".Update"); }
  void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
  void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
  void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

// The lower number updates first: -100 before Plain, which declares no order and is expected
// between the two, before 100.
struct Early : Behaviour {
  static constexpr int kExecutionOrder = -100;
  void Update() override { g_calls.push_back("early"); }
};
struct Late : Behaviour {
  static constexpr int kExecutionOrder = 100;
  void Update() override { g_calls.push_back("late"); }
};
struct Plain : Behaviour {
  void Update() override { g_calls.push_back("plain"); }
};

// Counts before throwing, so the number in the message matches the call, and a count of 2 proves
// that a failed hook is called again on the next frame.
struct Thrower : Behaviour {
  int calls = 0;
  void Update() override {
    ++calls;
    throw std::runtime_error("boom " + std::to_string(calls));
  }
};

// Keeps the delta time as read inside FixedUpdate, which must be the fixed step whatever the
// length of the frame.
struct FixedCounter : Behaviour {
  int steps = 0;
  std::vector<float> deltas;
  void FixedUpdate() override {
    ++steps;
    deltas.push_back(Time::DeltaTime());
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  EngineHarness h;
};

}  // namespace

TEST_F(EngineTest, HooksRunInLifecycleOrder) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>("a");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  g_calls.clear();
  // A frame of 0.02 is exactly one physics step, so FixedUpdate appears once, between Start and
  // Update. The later frame of 0.01 is only half a step and brings none.
  h.Engine().Step(0.02);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  g_calls.clear();
  GameObject::Destroy(go);
  EXPECT_TRUE(g_calls.empty()) << "destruction waits for the end of the late pass";
  // The doomed object still gets its Update and LateUpdate in this frame; OnDisable and OnDestroy
  // follow them.
  h.Engine().Step(0.01);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

// Components are added in the reverse of the expected order, so creation order alone would fail.
// The Early on the second object runs before the Plain on the first, which shows that the order
// spans objects.
TEST_F(EngineTest, ExecutionOrderIsPerTypeThenCreation) {
  GameObject* go = GameObject::Create("o");
  go->AddComponent<Late>();
  go->AddComponent<Plain>();
  go->AddComponent<Early>();
  GameObject::Create("p")->AddComponent<Early>();
  h.Engine().Step(0.016);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"early", "early", "plain", "late"}));
}

TEST_F(EngineTest, InactiveObjectsSleepAndWakeWithTheirParent) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child");
  child->GetTransform().SetParent(&parent->GetTransform());
  parent->SetActive(false);
  // Added under an inactive parent, the component holds back even Awake until the parent wakes.
  child->AddComponent<Recorder>("c");
  EXPECT_TRUE(g_calls.empty()) << "no hooks while the hierarchy is inactive";
  h.Engine().Step(0.001);
  EXPECT_TRUE(g_calls.empty());
  // Waking calls Awake and OnEnable inside SetActive itself, while Start waits for the next frame.
  // The frames of 0.001 stay far below a physics step, so no FixedUpdate is expected.
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  g_calls.clear();
  h.Engine().Step(0.001);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Start", "c.Update", "c.LateUpdate"}));
  g_calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(EngineTest, FailingHookIsLoggedWithObjectNameAndFramesGoOn) {
  // The recorder has to exist before the frames run, since it can only hear what is logged while
  // it listens.
  LogRecorder log;
  auto* t = GameObject::Create("Exploder")->AddComponent<Thrower>();
  h.Engine().Step(0.016);
  h.Engine().Step(0.016);
  EXPECT_EQ(t->calls, 2);
  EXPECT_EQ(log.Count(LogType::Error, "Update of \"Exploder\" failed: boom 1"), 1);
  EXPECT_EQ(log.Count(LogType::Error, "boom 2"), 1);
}

TEST_F(EngineTest, FindByNameAndPath) {
  GameObject* root = GameObject::Create("Canvas");
  GameObject* panel = GameObject::Create("Panel");
  GameObject* text = GameObject::Create("Text");
  panel->GetTransform().SetParent(&root->GetTransform());
  text->GetTransform().SetParent(&panel->GetTransform());
  EXPECT_EQ(GameObject::Find("Text"), text);
  EXPECT_EQ(GameObject::Find("Canvas/Panel/Text"), text);
  EXPECT_EQ(root->GetTransform().Find("Panel/Text"), &text->GetTransform());
  // A path names each level: Text sits under Panel, so leaving Panel out finds nothing.
  EXPECT_EQ(GameObject::Find("Canvas/Text"), nullptr);
  // Only the panel is switched off; the text counts as inactive through its parent.
  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("Text"), nullptr) << "finding by name sees active objects only";
  EXPECT_EQ(root->GetTransform().Find("Panel/Text"), &text->GetTransform()) << "a transform path sees inactive ones";
}

TEST_F(EngineTest, HandlesReadAsGoneAfterDestruction) {
  GameObject* go = GameObject::Create("x");
  Handle<GameObject> handle(go);
  Handle<Recorder> comp(go->AddComponent<Recorder>());
  EXPECT_TRUE(handle);
  GameObject::Destroy(go);
  // Destroy only requests; the frame carries it out. After this line the raw pointer dangles and
  // only the handles may be asked, the component's included, as it goes with its object.
  h.Engine().Step(0.016);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(comp);
  EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(EngineTest, PhysicsStepsAccumulateFromUnevenFrames) {
  auto* f = GameObject::Create("phys")->AddComponent<FixedCounter>();
  // 0.013 + 0.013 = 0.026 -> 1 step (0.006 left); + 0.05 -> 0.056 -> 2 more (0.016 left); + 0.004 -> 1.
  const struct {
    double frame;
    // A running total, not the steps of one frame: the last frame of 0.1 adds five to the four
    // before it.
    int totalSteps;
  } frames[] = {{0.013, 0}, {0.013, 1}, {0.05, 3}, {0.004, 4}, {0.0, 4}, {0.1, 9}};
  for (const auto& fr : frames) {
    h.Engine().Step(fr.frame);
    EXPECT_EQ(f->steps, fr.totalSteps) << "after a frame of " << fr.frame;
  }
  for (float d : f->deltas) EXPECT_FLOAT_EQ(d, 0.02f);
  // The frames add up to 0.18 seconds, which is nine whole steps with nothing left over.
  EXPECT_DOUBLE_EQ(Time::FixedTime(), 9 * 0.02);
}

TEST_F(EngineTest, TimeScaleScalesFrameTimeAndPhysics) {
  auto* f = GameObject::Create("phys")->AddComponent<FixedCounter>();
  const struct {
    float scale;
    int frames;
    double frame;
    int steps;
    // Scaled seconds over all frames of the case: at scale 2, five frames of 0.02 give 0.2 and so
    // ten steps. At scale 0 both stand still while unscaled time still gains 0.2.
    double scaledAdvance;
  } cases[] = {{1.0f, 5, 0.02, 5, 0.1}, {0.0f, 10, 0.02, 0, 0.0}, {2.0f, 5, 0.02, 10, 0.2}};
  for (const auto& c : cases) {
    Time::SetTimeScale(c.scale);
    // The component and the clocks carry on from case to case, so each case measures differences.
    const int before = f->steps;
    const double t0 = Time::TimeSinceStart();
    const double u0 = Time::UnscaledTime();
    h.StepFrames(c.frames, c.frame);
    EXPECT_EQ(f->steps - before, c.steps) << "scale " << c.scale;
    EXPECT_NEAR(Time::TimeSinceStart() - t0, c.scaledAdvance, 1e-9) << "scale " << c.scale;
    EXPECT_NEAR(Time::UnscaledTime() - u0, c.frames * c.frame, 1e-9);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), static_cast<float>(c.frame * c.scale));
  }
  // 5 + 10 + 5: frames at scale 0 count too.
  EXPECT_EQ(Time::FrameCount(), 20);
}

namespace {
// Pausing answers by resuming at once; the second one switches itself off when resumed.
struct Resumer : Behaviour {
  void OnApplicationPause(bool paused) override {
    g_calls.push_back(std::string("resumer.") + (paused ? "paused" : "resumed"));
    // Starts a second walk over the pause hooks while the first is still at its first listener.
    if (paused) Engine::Current().SetPaused(false);
  }
};
struct QuitsOnResume : Behaviour {
  void OnApplicationPause(bool paused) override {
    g_calls.push_back(std::string("quitter.") + (paused ? "paused" : "resumed"));
    if (!paused) SetEnabled(false);
  }
};
struct PauseWatcher : Behaviour {
  void OnApplicationPause(bool paused) override { g_calls.push_back(std::string("watcher.") + (paused ? "paused" : "resumed")); }
};
}  // namespace

// The outer walk calls the resumer, whose answer runs a whole inner walk: resumer, quitter and
// watcher hear "resumed", and the quitter disables itself. The outer walk then goes on, skips the
// quitter and reaches the watcher, which therefore hears "paused" last.
TEST_F(EngineTest, AHookThatStartsTheSameHooksAgainLeavesTheOuterWalkSound) {
  GameObject::Create("a")->AddComponent<Resumer>();
  GameObject::Create("b")->AddComponent<QuitsOnResume>();
  GameObject::Create("c")->AddComponent<PauseWatcher>();
  h.StepFrames(1, 0.02);
  g_calls.clear();
  h.Engine().SetPaused(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"resumer.paused", "resumer.resumed", "quitter.resumed", "watcher.resumed",
                                               "watcher.paused"}))
      << "each hook once per walk; the switched-off one is not called by the outer walk";
}
