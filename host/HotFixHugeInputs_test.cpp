// Host members against a game layer that hands them more than any game needs
// (TestLayers/HugeInputs.cs): dropdown option counts over the deployment's bound, huge texts,
// texts with NULs, and scene objects made and destroyed by the hundred thousand, whose
// references the host must keep bounded and right. Real runtime, stepped frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/script/SceneRefs.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptRuntime.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "host/HostApi.h"
#include "host/HostApiDropdown.h"

namespace {

class HugeInputs : public testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<tavrel::test::EngineHarness>();
    domain_ = tavrel::hosttest::DomainWithHostApi("huge", "HugeInputs");
    probe_ = domain_->FindClass("HugeInputs.Probe");
    ASSERT_TRUE(probe_);
  }
  void TearDown() override {
    Tavrel::SetDropdownOptionLimit(10000);
    Tavrel::ReleaseHostApiObjects();
    domain_.reset();
    harness_.reset();
  }
  template <class R = std::string, class... A>
  R Probe(const char* method, const A&... args) {
    return probe_.FindMethod(method, int(sizeof...(A))).template CallStatic<R>(args...);
  }

  std::unique_ptr<tavrel::test::EngineHarness> harness_;
  std::unique_ptr<engine::ScriptDomain> domain_;
  engine::ScriptClass probe_;
};

TEST_F(HugeInputs, DropdownOptionsOverTheBoundAreRefusedInTheLayerAndLeaveTheDropdownAsItWas) {
  engine::GameObject* box = engine::GameObject::CreateWith<engine::RectTransform>("Box");
  engine::Dropdown* dropdown = box->AddComponent<engine::Dropdown>();
  Tavrel::SetDropdownOptionLimit(50);
  const std::string refused = "System.ArgumentOutOfRangeException: a dropdown holds at most 50 options (widgets.dropdown_max_options); ";
  const struct {
    const char* way;
    int count;
    std::string outcome;
  } cases[] = {
      {"add", 50, "ok 50"},
      {"add", 1, refused + "51 were handed over"},
      {"set", 51, refused + "51 were handed over"},
      {"set", 300000, refused + "300000 were handed over"},
      {"edit", 1, refused + "51 were handed over"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.way) + " " + std::to_string(c.count));
    EXPECT_EQ(Probe("DropdownOptions", std::string(c.way), int32_t{c.count}).rfind(c.outcome, 0), 0u)
        << Probe("DropdownOptions", std::string(c.way), int32_t{0});
    EXPECT_EQ(dropdown->Options().size(), 50u) << "the native dropdown keeps the options it had";
  }
  Probe<void>("DropdownClear");
  EXPECT_EQ(Probe<int32_t>("DropdownCount"), 0);
  EXPECT_EQ(Probe("DropdownOptions", std::string("set"), int32_t{50}), "ok 50");
  EXPECT_EQ(dropdown->Options().size(), 50u);
}

TEST_F(HugeInputs, HugeTextsAndTextsWithNulsCrossWholeAndLoneSurrogatesAreRefusedChangingNothing) {
  EXPECT_EQ(Probe("HugeName", int32_t{16 << 20}), "ok " + std::to_string(16 << 20));
  const struct {
    std::string name;
    const char* outcome;
  } cases[] = {
      {std::string("Jab\0Cross", 9), "ok same 9"},
      {std::string(1, '\0'), "ok same 1"},
      {"\xF0\x9F\xA5\x8A", "ok same 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Probe("NameOf", c.name), c.outcome) << testing::PrintToString(c.name);
  harness_->StepFrames(1, 1.0 / 60);
  const size_t before = engine::SceneRefs::LiveCount();
  EXPECT_EQ(Probe("LoneSurrogateNames"),
            "System.ArgumentException: Engine.GameObject.NativeCreate: a text from the script domain holds a lone surrogate (U+D800) at "
            "character 1 of 3; it has no UTF-8 form and is refused | System.ArgumentException: Engine.Object.NativeSetName: a text from the "
            "script domain holds a lone surrogate (U+DC00) at character 1 of 2; it has no UTF-8 form and is refused | Plain");
  harness_->StepFrames(1, 1.0 / 60);
  EXPECT_EQ(engine::SceneRefs::LiveCount(), before) << "the refused name made no object";
}

// A listener re-entering its own event from inside the host's call: clicking again, adding a
// listener, removing itself and destroying the control, all within the one call.
TEST_F(HugeInputs, AListenerReenteringItsEventInsideTheHostsCallRunsInOrderAndLeavesNothingBroken) {
  const std::string calls = Probe("ReenterClick");
  EXPECT_EQ(calls, "ok self0,self1,self2,self3") << "what was added or removed inside the call takes effect from the next one";
  harness_->StepFrames(1, 1.0 / 60);
  EXPECT_EQ(Probe("ClickAgain").rfind("System.NullReferenceException", 0), 0u) << "the button is gone";
}

// The host's table of references is swept as it grows: made and destroyed by the hundred
// thousand, it stays near the live count, and every reference the layer holds stays right.
TEST_F(HugeInputs, ReferencesOfObjectsMadeAndDestroyedInBulkStayBoundedAndRight) {
  constexpr int kRounds = 4, kPerRound = 100000, kKeepEvery = 100;
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_EQ(Probe("MakeMany", int32_t{kPerRound}, int32_t{kKeepEvery}), "ok " + std::to_string((round + 1) * kPerRound / kKeepEvery));
    harness_->StepFrames(1, 1.0 / 60);  // destruction happens at the end of the frame
    EXPECT_LE(engine::SceneRefs::KnownCount(), 2 * static_cast<size_t>(kPerRound) + 1024) << "round " << round;
  }
  const int kept = kRounds * kPerRound / kKeepEvery;
  EXPECT_EQ(engine::SceneRefs::LiveCount(), static_cast<size_t>(kept));
  EXPECT_EQ(Probe("CheckKept"), "ok " + std::to_string(kept) + "/" + std::to_string(kept));
  Probe<void>("DestroyKept");
  harness_->StepFrames(1, 1.0 / 60);
  EXPECT_EQ(engine::SceneRefs::LiveCount(), 0u);
  EXPECT_EQ(Probe("UseDestroyed").rfind("True System.ObjectDisposedException", 0), 0u) << Probe("UseDestroyed");
}

}  // namespace
