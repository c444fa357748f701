// The hooks the host controller wires into the main-thread helper: while the set lives the
// game layer's calls reach the actions set on it; once it goes, every hook is empty, and a set
// made later starts clean of what an earlier owner left.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/ScriptHost.h"
#include "host/HelperHooks.h"
#include "scheduling/CoroutineHelper.h"

using Common::CoroutineHelper;
using engine::ScriptHost;
using Tavrel::HelperHooks;

namespace {

// What reached the owner's actions.
struct Heard {
  int closes = 0;
  std::vector<int32_t> counts;
  std::vector<std::string> announced;
  std::vector<std::pair<std::string, float>> progress;
  std::vector<std::string> commands;
};

void SetAll(HelperHooks& hooks, Heard& heard) {
  hooks.SetCloseAction([&heard] { ++heard.closes; });
  hooks.SetPreloadCount([&heard](int32_t n) { heard.counts.push_back(n); });
  hooks.SetPreloadFiles([&heard](const std::string& name) { heard.announced.push_back(name); },
                        [&heard](const std::string& name, float f) { heard.progress.emplace_back(name, f); });
  hooks.SetScriptToHost([&heard](const std::string& cmd) { heard.commands.push_back(cmd); });
}

// The game layer's side: every host member it has.
void LayerCallsEverything() {
  ScriptHost::HandleAc();
  ScriptHost::PreLoadP(3);
  ScriptHost::AddPreLoadFile("Preload/1");
  ScriptHost::PreLoadFile("Preload/1", 0.5f);
  ScriptHost::EnqueueScriptToHost("OnPostProcess");
  CoroutineHelper::ScriptToHostQueueEvent.Invoke("OffPostProcess");
}

}  // namespace

TEST(HelperHooks, TheLayerReachesTheOwnersActionsWhileTheSetLives) {
  CoroutineHelper::ScriptToHostQueue = {};
  Heard heard;
  {
    HelperHooks hooks;
    SetAll(hooks, heard);
    LayerCallsEverything();
    EXPECT_EQ(ScriptHost::ScriptToHostCount(), 1);
    EXPECT_EQ(CoroutineHelper::ScriptToHostQueue.front(), "OnPostProcess");
  }
  EXPECT_EQ(heard.closes, 1);
  EXPECT_EQ(heard.counts, std::vector<int32_t>{3});
  EXPECT_EQ(heard.announced, std::vector<std::string>{"Preload/1"});
  ASSERT_EQ(heard.progress.size(), 1u);
  EXPECT_EQ(heard.progress[0], (std::pair<std::string, float>{"Preload/1", 0.5f}));
  EXPECT_EQ(heard.commands, std::vector<std::string>{"OffPostProcess"});
  CoroutineHelper::ScriptToHostQueue = {};
}

TEST(HelperHooks, WhenTheSetGoesNothingReachesItsOwner) {
  Heard heard;
  {
    HelperHooks hooks;
    SetAll(hooks, heard);
  }
  EXPECT_FALSE(CoroutineHelper::HandleAc);
  EXPECT_FALSE(CoroutineHelper::PreLoadP);
  EXPECT_FALSE(CoroutineHelper::AddPreLoadFile);
  EXPECT_FALSE(CoroutineHelper::PreLoadFile);
  EXPECT_EQ(CoroutineHelper::ScriptToHostQueueEvent.ListenerCount(), 0u);
  const engine::ScriptHostHooks& slots = ScriptHost::Hooks();
  EXPECT_FALSE(slots.handleAc || slots.preLoadP || slots.addPreLoadFile || slots.enqueueScriptToHost || slots.scriptToHostCount);
  LayerCallsEverything();
  EXPECT_EQ(ScriptHost::ScriptToHostCount(), 0) << "an empty slot reads 0";
  EXPECT_EQ(heard.closes, 0);
  EXPECT_TRUE(heard.counts.empty());
  EXPECT_TRUE(heard.announced.empty());
  EXPECT_TRUE(heard.progress.empty());
  EXPECT_TRUE(heard.commands.empty());
}

TEST(HelperHooks, ANewSetStartsWithoutWhatWasLeftBeforeIt) {
  // Left by hand, as by code outside any set.
  int stale = 0;
  CoroutineHelper::HandleAc = [&stale] { ++stale; };
  CoroutineHelper::PreLoadP = [&stale](int32_t) { ++stale; };
  CoroutineHelper::ScriptToHostQueueEvent.AddListener([&stale](const std::string&) { ++stale; });
  HelperHooks hooks;
  LayerCallsEverything();
  EXPECT_EQ(stale, 0);
  CoroutineHelper::ScriptToHostQueue = {};
}
