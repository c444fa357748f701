// The plugin's messages: queued from any thread, delivered between frames to the receiver.
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/plugin/PluginChannel.h"
#include "engine/plugin/PluginMessages.h"

namespace engine::plugin {
namespace {

struct Receiver : Behaviour, PluginReceiver {
  std::vector<std::string> got;
  void OnPluginMessage(const std::string& method, const std::optional<std::string>& text) override {
    if (method == "Throw") throw std::runtime_error("receiver failed");
    got.push_back(method + "=" + text.value_or("(null)"));
  }
};

class PluginMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PluginMessages::Clear();
    harness.Engine().AddSystem(std::make_unique<PluginDelivery>());
    receiver = GameObject::Create("HandleSDK")->AddComponent<Receiver>();
  }
  tavrel::test::EngineHarness harness;
  tavrel::test::LogRecorder log;
  Receiver* receiver = nullptr;
};

TEST_F(PluginMessagesTest, DeliveredInOrderAtTheNextFrame) {
  PluginMessages::Post("HandleSDK", "A", "1");
  PluginMessages::Post("HandleSDK", "B", std::nullopt);
  PluginMessages::Post("HandleSDK", "Throw", "");
  PluginMessages::Post("HandleSDK", "C", std::string("a\0b", 3));
  EXPECT_TRUE(receiver->got.empty());
  harness.Engine().Step(0.02);
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"A=1", "B=(null)", std::string("C=a\0b", 5)}));
  EXPECT_EQ(log.Count(LogType::Error, "plugin message HandleSDK.Throw failed: receiver failed"), 1);
}

TEST_F(PluginMessagesTest, RefusesWhatIsTooLargeAndWarnsForAMissingReceiver) {
  EXPECT_FALSE(PluginMessages::Post("HandleSDK", "Big", std::string(PluginMessages::kMaxTextBytes + 1, 'x')));
  EXPECT_TRUE(PluginMessages::Post("HandleSDK", "Edge", std::string(PluginMessages::kMaxTextBytes, 'x')));
  EXPECT_EQ(log.Count(LogType::Warning, "HandleSDK.Big refused"), 1);
  PluginMessages::Post("Nobody", "A", "1");
  harness.Engine().Step(0.02);
  receiver->GetGameObject().SetActive(false);
  PluginMessages::Post("HandleSDK", "Hidden", "1");
  harness.Engine().Step(0.02);
  EXPECT_EQ(receiver->got.size(), 1u);
  EXPECT_EQ(log.Count(LogType::Warning, "plugin message Nobody.A dropped"), 1);
  EXPECT_EQ(log.Count(LogType::Warning, "plugin message HandleSDK.Hidden dropped"), 1);
}

TEST_F(PluginMessagesTest, PostsFromManyThreadsAllArriveOnTheMainThread) {
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) PluginMessages::Post("HandleSDK", "T" + std::to_string(t), std::to_string(i));
    });
  for (auto& th : threads) th.join();
  harness.Engine().Step(0.02);
  ASSERT_EQ(receiver->got.size(), static_cast<size_t>(kThreads * kEach));
  // Each thread's messages keep their order.
  std::vector<int> next(kThreads, 0);
  for (const std::string& m : receiver->got) {
    const int t = m[1] - '0';
    EXPECT_EQ(m.substr(3), std::to_string(next[t]++));
  }
}

TEST(PluginChannel, CallsAreDescribedInJavaTerms) {
  EXPECT_EQ(DescribeCall("a.B", "m", {std::string("x"), int32_t{810}, int64_t{42}, 2.0f, 0.75f, false}),
            "a.B.m(String \"x\", int 810, long 42, float 2.0, float 0.75, boolean false)");
  Plugin::SetBackend(nullptr);
  EXPECT_THROW(Plugin::FindClass("a.B"), PluginError);
}

}  // namespace
}  // namespace engine::plugin
