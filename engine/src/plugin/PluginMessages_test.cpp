// The plugin's messages: queued from any thread, delivered between frames to the receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/plugin/PluginChannel.h"
#include "engine/plugin/PluginMessages.h"

namespace engine::plugin {
namespace {

// Notes each message as "method=text", with null text as "(null)" so that it differs from an empty
// one. "Throw" throws before anything is noted, so it leaves no entry in `got`.
struct Receiver : Behaviour, PluginReceiver {
  std::vector<std::string> got;
  std::function<void(const std::string&)> onMessage;  // runs after the message is noted
  void OnPluginMessage(const std::string& method, const std::optional<std::string>& text) override {
    if (method == "Throw") throw std::runtime_error("receiver failed");
    got.push_back(method + "=" + text.value_or("(null)"));
    if (onMessage) onMessage(method);
  }
};

class PluginMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue is process-wide and outlives each test. Clear drops messages an earlier test left
    // waiting and resets the once-a-second limit on refusal reports, so the first refusal here is
    // logged at once instead of being counted silently.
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
  // The failing message sits between good ones: delivery catches the exception per message, so C
  // must still arrive after it.
  PluginMessages::Post("HandleSDK", "Throw", "");
  // The explicit length keeps the embedded NUL; a plain literal would stop at "a". With "C=" in
  // front the expected entry is 5 bytes long.
  PluginMessages::Post("HandleSDK", "C", std::string("a\0b", 3));
  EXPECT_TRUE(receiver->got.empty());
  harness.Engine().Step(0.02);
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"A=1", "B=(null)", std::string("C=a\0b", 5)}));
  EXPECT_EQ(log.Count(LogType::Error, "plugin message HandleSDK.Throw failed: receiver failed"), 1);
}

TEST_F(PluginMessagesTest, RefusesWhatIsTooLargeAndWarnsForAMissingReceiver) {
  // The bound is inclusive: one byte more than kMaxTextBytes is refused, exactly kMaxTextBytes is
  // queued.
  EXPECT_FALSE(PluginMessages::Post("HandleSDK", "Big", std::string(PluginMessages::kMaxTextBytes + 1, 'x')));
  EXPECT_TRUE(PluginMessages::Post("HandleSDK", "Edge", std::string(PluginMessages::kMaxTextBytes, 'x')));
  EXPECT_EQ(log.Count(LogType::Warning, "HandleSDK.Big refused"), 1);
  PluginMessages::Post("Nobody", "A", "1");
  harness.Engine().Step(0.02);
  receiver->GetGameObject().SetActive(false);
  PluginMessages::Post("HandleSDK", "Hidden", "1");
  harness.Engine().Step(0.02);
  // Only Edge got through; Hidden was accepted by the queue but found no active receiver at
  // delivery.
  EXPECT_EQ(receiver->got.size(), 1u);
  EXPECT_EQ(log.Count(LogType::Warning, "plugin message Nobody.A dropped"), 1);
  EXPECT_EQ(log.Count(LogType::Warning, "plugin message HandleSDK.Hidden dropped"), 1);
}

// Both messages are posted before one Step, so they share a delivery pass and its FoundReceiver.
// First makes it keep the receiver, and Second then checks that the kept one is dropped as soon as
// a search would no longer return it.
TEST_F(PluginMessagesTest, ACallbackThatChangesTheSceneSendsTheNextMessageWhereASearchWould) {
  // The receiver below a parent; its first message of a pass changes the scene, the second
  // must go where a search of the scene finds a receiver now.
  struct Case {
    const char* change;
    std::function<void(GameObject& parent, Receiver& r)> apply;
    bool secondReachesANewReceiver;  // else it is dropped
  };
  Receiver* replacement = nullptr;
  const Case cases[] = {
      {"destroy the object", [](GameObject&, Receiver& r) { GameObject::Destroy(&r.GetGameObject()); }, false},
      {"destroy the receiver", [](GameObject&, Receiver& r) { GameObject::Destroy(&r); }, false},
      {"destroy the parent", [](GameObject& p, Receiver&) { GameObject::Destroy(&p); }, false},
      {"hide the parent", [](GameObject& p, Receiver&) { p.SetActive(false); }, false},
      {"hide the object", [](GameObject&, Receiver& r) { r.GetGameObject().SetActive(false); }, false},
      {"rename the object", [](GameObject&, Receiver& r) { r.GetGameObject().SetName("Other"); }, false},
      {"replace the object",
       [&](GameObject&, Receiver& r) {
         GameObject::Destroy(&r.GetGameObject());
         replacement = GameObject::Create("Bridge")->AddComponent<Receiver>();
       },
       true},
  };
  receiver->GetGameObject().SetName("Unused");
  for (const Case& c : cases) {
    std::vector<std::string> seen;  // "old First", "new Second": which receiver took what
    replacement = nullptr;
    GameObject* parent = GameObject::Create("Parent");
    auto* r = GameObject::Create("Bridge")->AddComponent<Receiver>();
    r->GetGameObject().GetTransform().SetParent(&parent->GetTransform());
    // Runs inside Step, while Second still waits in the batch. When the change made a replacement,
    // its hook is set here, before Second is delivered, so that `seen` shows which of the two
    // receivers took it.
    r->onMessage = [&, parent, r](const std::string& method) {
      seen.push_back("old " + method);
      if (method == "First") c.apply(*parent, *r);
      if (replacement) replacement->onMessage = [&](const std::string& m) { seen.push_back("new " + m); };
    };
    // Some cases destroy the parent during Step, which would leave the raw pointer dangling; the
    // handle tells the cleanup below whether the object still exists.
    const Handle<GameObject> parentLife(parent);
    PluginMessages::Post("Bridge", "First", "1");
    PluginMessages::Post("Bridge", "Second", "2");
    // The log gathers the warnings of all cases, so each case compares with the count before its
    // own Step and expects exactly one more.
    const int dropped = log.Count(LogType::Warning, "plugin message Bridge.Second dropped");
    harness.Engine().Step(0.02);
    if (c.secondReachesANewReceiver) {
      EXPECT_EQ(seen, (std::vector<std::string>{"old First", "new Second"})) << c.change;
    } else {
      EXPECT_EQ(seen, std::vector<std::string>{"old First"}) << c.change;
      EXPECT_EQ(log.Count(LogType::Warning, "plugin message Bridge.Second dropped"), dropped + 1) << c.change;
    }
    // Clears away what this case left, so that a later search for "Bridge" does not meet an object
    // of an earlier case.
    if (parentLife) GameObject::DestroyImmediate(parentLife.Get());
    if (replacement) GameObject::DestroyImmediate(&replacement->GetGameObject());
  }
  // Unchanged, one receiver takes a whole run.
  receiver->GetGameObject().SetName("HandleSDK");
  for (int i = 0; i < 100; ++i) PluginMessages::Post("HandleSDK", "Run", std::to_string(i));
  harness.Engine().Step(0.02);
  EXPECT_EQ(receiver->got.size(), 100u);
}

// One message filled and posted again and again takes over storage of messages delivered
// before: each arrives exactly as sent, whatever a longer or null text left there.
TEST_F(PluginMessagesTest, MessagesPostedThroughReusedStorageArriveAsSent) {
  // Each text leaves a different trace in its slot: long, short, null or empty. The one of
  // kKeptTextBytes + 1 is also too large for GiveBack to keep, so its slot comes back without a
  // text.
  const std::optional<std::string> texts[] = {std::string(300, 'a'), "b", std::nullopt, "", std::string(PluginMessages::kKeptTextBytes + 1, 'c'),
                                              std::string(70, 'd')};
  PluginMessage message;
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<std::string> sent;
    // Each frame posts more than the one before, 24, 30 and then 36 messages, so a frame can both
    // swap with delivered slots and run past them into newly added ones.
    for (int i = 0; i < 4 + frame; ++i) {
      for (const auto& text : texts) {
        // Every field is set again for each post, because a successful PostReusing may leave the
        // contents of an older message in `message`.
        message.receiver = "HandleSDK";
        message.method = "M" + std::to_string(frame) + std::to_string(i);
        message.text = text;
        sent.push_back(message.method + "=" + text.value_or("(null)"));
        ASSERT_TRUE(PluginMessages::PostReusing(message));
      }
    }
    EXPECT_EQ(PluginMessages::Pending(), sent.size());
    receiver->got.clear();
    harness.Engine().Step(0.02);
    EXPECT_EQ(receiver->got, sent) << "frame " << frame;
  }
  // Refused: the message stays as it was.
  message.method = "Big";
  message.text = std::string(PluginMessages::kMaxTextBytes + 1, 'x');
  // The size is checked before the queue is touched, so no swap takes place and the caller still
  // holds its text.
  EXPECT_FALSE(PluginMessages::PostReusing(message));
  EXPECT_EQ(message.method, "Big");
  EXPECT_EQ(message.text->size(), PluginMessages::kMaxTextBytes + 1);
  EXPECT_EQ(PluginMessages::Pending(), 0u);
}

// Messages written straight into the queue's storage arrive as written, whatever a longer or
// null text of a message delivered before left there; a fill that fails queues nothing.
TEST_F(PluginMessagesTest, MessagesWrittenIntoTheQueuesStorageArriveAsWritten) {
  const std::optional<std::string> texts[] = {std::string(300, 'a'), std::nullopt, "b", "", std::string(70, 'd')};
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<std::string> sent;
    for (int i = 0; i < 3 + frame; ++i) {
      for (const auto& text : texts) {
        const std::string method = "M" + std::to_string(frame) + std::to_string(i);
        // PostInto calls this with the queue's mutex held, so a fill must not post or ask for
        // Pending itself: the mutex is not recursive. It must also assign the text even when that
        // is null, since the slot may still hold an older one.
        auto fill = [&](PluginMessage& m) {
          m.receiver.assign("HandleSDK");
          m.method.assign(method);
          m.text = text;
        };
        ASSERT_TRUE(PluginMessages::PostInto(fill));
        sent.push_back(method + "=" + text.value_or("(null)"));
      }
      // Throws with the slot half written. The count is raised only after a fill returns, so
      // "Half" is never delivered and the next post writes over the same slot.
      auto failing = [](PluginMessage& m) {
        m.receiver.assign("HandleSDK");
        m.method.assign("Half");
        throw std::runtime_error("conversion failed");
      };
      EXPECT_THROW(PluginMessages::PostInto(failing), std::runtime_error);
    }
    // Only the completed fills count: 15, 20 and 25 messages in the three frames.
    EXPECT_EQ(PluginMessages::Pending(), sent.size());
    receiver->got.clear();
    harness.Engine().Step(0.02);
    EXPECT_EQ(receiver->got, sent) << "frame " << frame;
  }
}

// A main thread that stops taking messages costs the newest ones, never memory: past the
// bound a post is refused with one warning naming it, by either way of posting, and once the
// waiting ones are delivered the queue takes messages again.
TEST_F(PluginMessagesTest, AFullQueueRefusesTheNewestUntilItIsTaken) {
  for (size_t i = 0; i < PluginMessages::kMaxQueued; ++i) ASSERT_TRUE(PluginMessages::Post("HandleSDK", "Wait", "1"));
  auto late = [](PluginMessage& m) {
    m.receiver.assign("HandleSDK");
    m.method.assign("Late");
    m.text = "2";
  };
  // With the queue full, the fill runs on a temporary message instead of a slot, just so that the
  // warning can name its receiver and method.
  EXPECT_FALSE(PluginMessages::PostInto(late));
  EXPECT_FALSE(PluginMessages::Post("HandleSDK", "Later", "3"));
  EXPECT_EQ(PluginMessages::Pending(), PluginMessages::kMaxQueued);
  // The warning names Late, the first one refused. A refusal within a second of it logs nothing
  // and only adds to the number given in the next report.
  EXPECT_EQ(log.Count(LogType::Warning, "plugin message HandleSDK.Late refused: " + std::to_string(PluginMessages::kMaxQueued) +
                                            " messages wait already"),
            1);
  harness.Engine().Step(0.02);
  EXPECT_EQ(receiver->got.size(), PluginMessages::kMaxQueued);
  EXPECT_EQ(std::count(receiver->got.begin(), receiver->got.end(), "Wait=1"), static_cast<long>(PluginMessages::kMaxQueued));
  receiver->got.clear();
  EXPECT_TRUE(PluginMessages::PostInto(late));
  harness.Engine().Step(0.02);
  EXPECT_EQ(receiver->got, std::vector<std::string>{"Late=2"});
}

// The 4 * 500 = 2000 posts have to fit within kMaxQueued, since the posting threads ignore the
// result and a refused message would show up only as a wrong total.
TEST_F(PluginMessagesTest, PostsFromManyThreadsAllArriveOnTheMainThread) {
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) PluginMessages::Post("HandleSDK", "T" + std::to_string(t), std::to_string(i));
    });
  // Joining first puts every message in the queue before the single Step takes the batch.
  for (auto& th : threads) th.join();
  harness.Engine().Step(0.02);
  ASSERT_EQ(receiver->got.size(), static_cast<size_t>(kThreads * kEach));
  // Each thread's messages keep their order.
  std::vector<int> next(kThreads, 0);
  for (const std::string& m : receiver->got) {
    // An entry looks like "T2=17": the digit at index 1 is the thread and the text starts at index
    // 3. This holds only for single-digit thread numbers, so kThreads must stay at 10 or less.
    const int t = m[1] - '0';
    // Expecting exactly the thread's next number catches a lost, repeated or reordered message.
    EXPECT_EQ(m.substr(3), std::to_string(next[t]++));
  }
}

TEST(PluginChannel, CallsAreDescribedInJavaTerms) {
  // The explicit types choose how each argument is described: int32_t prints as int and int64_t as
  // long. 2.0f shows the added ".0", and 0.75f already has its fraction.
  EXPECT_EQ(DescribeCall("a.B", "m", {std::string("x"), int32_t{810}, int64_t{42}, 2.0f, 0.75f, false}),
            "a.B.m(String \"x\", int 810, long 42, float 2.0, float 0.75, boolean false)");
  // The backend is process-wide and stays unset after this test.
  Plugin::SetBackend(nullptr);
  EXPECT_THROW(Plugin::FindClass("a.B"), PluginError);
}

}  // namespace
}  // namespace engine::plugin
