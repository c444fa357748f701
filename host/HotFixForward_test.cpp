// Forwarding into the started game layer: the three frame and step phases, pause changes,
// commands both ways, motion samples, the plugin's callbacks, quit and destroy. The recording
// layer writes each call it receives into the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "Clips.h"
#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/script/ScriptError.h"
#include "host/HotFixMgr.h"
#include "scheduling/CoroutineHelper.h"
#include "services/MediaPlayerMgr.h"

using namespace tavrel::hosttest;
using engine::LogType;
using Tavrel::HotFixMgr;
using tavrel::test::LogRecorder;
using Lines = std::vector<std::string>;

namespace {

// Boots `w` with the published layer `layer`, steps until it started, then two more frames.
void StartLayer(HostWorld& w, const char* layer) {
  // The layer is placed before the boot so that the host finds it there, and the content is
  // reported current before waiting for the start.
  HostWorld::PlaceLayer(layer, w.PackageFolder());
  w.Boot();
  w.ContentIsCurrent();
  ASSERT_TRUE(w.StepUntilStarted());
  w.Step(2);
}

// A world whose recording layer has started and whose relays run.
class Forwarding : public testing::Test {
 protected:
  // Runs after log and w are constructed, so the start itself is recorded too; tests take a mark
  // to leave those lines out.
  void SetUp() override { StartLayer(w, "Recorder"); }
  // The layer's calls from now on.
  size_t Mark() const { return log.Entries().size(); }
  // Takes a position from Mark and returns the recording layer's lines logged from there on,
  // including the frame and step phases.
  Lines Since(size_t mark) const { return RecorderLines(log, mark); }
  HotFixMgr& Host() { return *w.Host(); }

  // Declared before the world, so the world is torn down while the recorder still exists.
  LogRecorder log;
  HostWorld w;
};

TEST_F(Forwarding, EachFrameAndStepReachTheLayerInThreePhasesInOrder) {
  const size_t mark = Mark();
  // A frame of 0.02 s holds exactly one physics step. The step's phases come first and carry no
  // time, while the update phases carry the frame's 0.02.
  w.Step(1, 0.02);  // one physics step (0.02 s), then the frame
  EXPECT_EQ(Since(mark), (Lines{"FixUpdateA", "FixUpdateB", "FixUpdateC", "UpdateA 0.02", "UpdateB 0.02", "UpdateC 0.02"}));

  const size_t direct = Mark();
  // 4 and 0 lie just outside the valid range of 1 to 3, so neither call may reach the layer.
  HotFixMgrTestAccess::HandleUpdate(Host(), 4, 0.02f);
  HotFixMgrTestAccess::HandleFixUpdate(Host(), 0);
  EXPECT_TRUE(Since(direct).empty()) << "only indexes 1, 2 and 3 are phases";
}

TEST_F(Forwarding, PauseChangesAreForwardedOnceAndHoldFramesAndCommandsButNotSamples) {
  const size_t mark = Mark();
  w.Engine().SetPaused(true);
  w.Engine().SetPaused(true);
  // These two frames leave no phase lines. They are not made up for either: after the pause ends,
  // one step and one frame are all that is expected.
  w.Step(2);
  Host().HandleCMD("TelePhone");
  Host().ToAxisData(77, 1, 2, 3, 4, 5, 6);
  w.Engine().SetPaused(false);
  w.Step(1, 0.02);
  EXPECT_EQ(Since(mark), (Lines{"OnApplicationPause True", "ToAxisData 77 1 2 3 4 5 6", "OnApplicationPause False", "FixUpdateA",
                                "FixUpdateB", "FixUpdateC", "UpdateA 0.02", "UpdateB 0.02", "UpdateC 0.02"}))
      << "paused twice is one call; a command sent while paused is lost, a sample is not";
}

TEST_F(Forwarding, BackgroundThroughThePluginPausesAndStopsScaledTimeUntilItComesBack) {
  const size_t mark = Mark();
  Host()._EnterBackgroundCallbackF();
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  // With the time scale at 0 and the layer paused, three frames add no phase lines between the two
  // pause calls.
  w.Step(3);
  Host()._BecomeActiveCallbackF();
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(Since(mark), (Lines{"OnApplicationPause True", "OnApplicationPause False"}));
}

TEST_F(Forwarding, CommandsTravelBothWaysAndAreComparedExactly) {
  const struct {
    // Called with the host and then checked without stepping a frame, so delivery to the layer has
    // to happen inside the call.
    std::function<void(HotFixMgr&)> send;
    const char* delivered;
  } hostToScript[] = {
      {[](HotFixMgr& h) { h._TelePhoneF(); }, "HandleCMD TelePhone"},
      {[](HotFixMgr& h) { h._OffTellePhoneF(); }, "HandleCMD OffTellePhone"},
      {[](HotFixMgr& h) { h._EnterAgainBoxingCallback(); }, "HandleCMD EnterAgainBoxingCallback"},
      {[](HotFixMgr& h) { h._OnReadyToPlay(); }, "HandleCMD OnReadyToPlay"},
      {[](HotFixMgr& h) { h._OnFirstFrameReady(); }, "HandleCMD OnFirstFrameReady"},
      {[](HotFixMgr& h) { h._OnFinishPlaying(); }, "HandleCMD OnFinishPlaying"},
      {[](HotFixMgr&) { Common::CoroutineHelper::Instance()->SendHostToScriptCmd("any text"); }, "HandleCMD any text"},
  };
  for (const auto& c : hostToScript) {
    const size_t mark = Mark();
    c.send(Host());
    // Compares the whole list, so an extra line fails the test as much as a missing or altered
    // one.
    EXPECT_EQ(Since(mark), Lines{c.delivered});
  }

  // The layer answers "send:X" with the script-to-host command X; one is handled a frame.
  const struct {
    const char* command;
    bool shown;
  } scriptToHost[] = {{"OnPostProcess ", false}, {"onpostprocess", false}, {"OnPostProcess", true}, {"OffPostProcess", false}};
  // The rows build on each other. The object starts hidden, so a trailing space and lower case
  // must leave it hidden; the exact text shows it, and the last row hides what the third one
  // showed.
  for (const auto& c : scriptToHost) {
    Common::CoroutineHelper::Instance()->SendHostToScriptCmd(std::string("send:") + c.command);
    w.Step(1);
    EXPECT_EQ(w.Post()->ActiveSelf(), c.shown) << '"' << c.command << '"';
  }
}

TEST_F(Forwarding, CloseActionFromTheLayerCompletesTheScreenOnce) {
  Host().HandleCMD("close");
  EXPECT_TRUE(w.Screen()->Completed());
  EXPECT_FALSE(Host()._resDownLoadPanel->ActiveSelf());
  Host().HandleCMD("close");  // the action is spent: nothing happens
  // Counts completions over the screen's whole life, so a second one caused by the repeated
  // command would give 2.
  const auto calls = w.Screen()->Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Complete"), 1);
}

TEST_F(Forwarding, QuitThenDestroyReachTheLayerLastAndReleaseItsDomain) {
  const size_t mark = Mark();
  w.Engine().Quit();
  // Host() dereferences the component, so it is not used after the frame below has carried out the
  // destruction.
  engine::GameObject::Destroy(&Host().GetGameObject());
  w.Step(1);
  // Checking the first and last lines fixes the order: nothing reaches the layer before the quit,
  // and nothing follows Destroy.
  EXPECT_EQ(Since(mark).front(), "OnApplicationQuit");
  EXPECT_EQ(Since(mark).back(), "Destroy");
  EXPECT_EQ(log.Count(LogType::Warning, "still held"), 0);
  EXPECT_EQ(log.Count(LogType::Error), 0);
}

// Uses a plain world instead of the fixture, whose SetUp would already have started a layer.
TEST(ForwardingBeforeStart, SampleBeforeTheLayerIsLoadedFailsAtTheCall) {
  HostWorld w;
  w.Boot();
  try {
    // Unlike commands and pause changes, a sample throws when no layer is loaded. The 7 in the
    // error is the argument count: the timestamp and six axis values.
    w.Host()->ToAxisData(1, 0, 0, 0, 0, 0, 0);
    FAIL() << "a sample before loading reached nothing";
  } catch (const engine::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("HotFixDomain.HFHotFixMgr.ToAxisData(7) does not exist"), std::string::npos) << e.what();
  }
  // Created after the failed sample, so the error count below covers the command and the pause
  // change alone.
  LogRecorder log;
  w.Host()->HandleCMD("TelePhone");
  w.Host()->OnApplicationPause(true);
  // A pause change that arrives before the start is not remembered either.
  EXPECT_FALSE(w.Host()->IsPaused());
  EXPECT_EQ(log.Count(LogType::Error), 0) << "commands and pause changes before the start are dropped quietly";
}

}  // namespace

TEST_F(Forwarding, TheFirstVideoPlayersEventsReachTheLayerAsCommands) {
  tavrel::test::TempDir clips;
  // One colour for 0.3 s makes a clip short enough to play to its end within the test.
  const auto clip = tavrel::test::MakeClip(clips.Path() / "warmup.mp4", {.colours = {"red"}, .secondsEach = 0.3});
  auto& players = Tavrel::MediaPlayerMgr::Instance()->MediaPlayers();
  // Guards the players[0] accesses below.
  ASSERT_EQ(players.size(), 1u) << "the main scene's player";
  // Taken before the clip opens, so that the ready event cannot be missed.
  const size_t mark = Mark();
  const auto commands = [&] {
    Lines out;
    for (const std::string& line : Since(mark))
      if (line.starts_with("HandleCMD")) out.push_back(line);
    return out;
  };
  players[0]->Open(clip.string(), true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The commands are filtered from the log anew on each pass. The loop ends at the third one or
  // after 20 s, and the comparison below then shows which events arrived.
  while (commands().size() < 3 && std::chrono::steady_clock::now() < deadline) {
    // Waits up to 50 ms for the player instead of spinning; the frame that follows lets the host
    // pass on what happened.
    players[0]->mediaPlayer()->WaitForActivity(std::chrono::milliseconds(50));
    w.Step(1);
  }
  EXPECT_EQ(commands(), (Lines{"HandleCMD OnReadyToPlay", "HandleCMD OnFirstFrameReady", "HandleCMD OnFinishPlaying"}));
}

namespace {

// A started layer that set the first player's hooks and the orientation action itself.
class LayerVideoHooks : public testing::Test {
 protected:
  void SetUp() override { StartLayer(w, "VideoHooks"); }
  // Plays a short clip on the first player to its end (or a bounded wait), stepping frames.
  void PlayToEnd(size_t mark, const char* lastLine) {
    const auto clip = tavrel::test::MakeClip(clips.Path() / "hooks.mp4", {.colours = {"red"}, .secondsEach = 0.3});
    auto& player = *Tavrel::MediaPlayerMgr::Instance()->MediaPlayers()[0];
    player.Open(clip.string(), true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Playback counts as over when the awaited hook line appears or when the log holds more finish
    // messages than finishedBefore. The second way ends the wait for a test whose finish hook has
    // been cleared.
    const auto done = [&] {
      const Lines lines = RecorderLines(log, mark);
      return std::find(lines.begin(), lines.end(), lastLine) != lines.end() || log.Count(LogType::Log, "播放结束") > finishedBefore;
    };
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      player.mediaPlayer()->WaitForActivity(std::chrono::milliseconds(50));
      w.Step(1);
    }
  }
  Lines Hooks(size_t mark) const {
    Lines out;
    for (const std::string& line : RecorderLines(log, mark))
      if (line.starts_with("hook")) out.push_back(line);
    return out;
  }

  tavrel::test::TempDir clips;
  LogRecorder log;
  HostWorld w;
  // Number of finish messages logged before playback. PlayToEnd does not update it, so a test that
  // plays twice must set it again, or the earlier message ends the second wait at once.
  int finishedBefore = 0;
};

TEST_F(LayerVideoHooks, EventsReachTheLayersHooksInOrderAndAThrowingHookIsLoggedWithItsTrace) {
  const size_t mark = log.Entries().size();
  PlayToEnd(mark, "hook OnFinishPlaying");
  EXPECT_EQ(Hooks(mark), (Lines{"hook OnReadyToPlay", "hook OnFirstFrameReady", "hook OnFinishPlaying"}))
      << "the first-frame hook threw; the finish event still reached its hook";
  // Keeps one copy of the entries, so that the iterators used in the search and in the checks
  // below belong to the same container.
  const auto entries = log.Entries();
  const auto failure = std::find_if(entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end(), [](const auto& e) {
    return e.type == LogType::Exception && e.message.find("first frame hook failed") != std::string::npos;
  });
  // Stops here if nothing was found, because the checks below dereference the iterator.
  ASSERT_NE(failure, entries.end()) << "the hook's exception is logged";
  EXPECT_NE(failure->message.find("OnFirstFrameReady"), std::string::npos) << failure->message;
  EXPECT_NE(failure->message.find("System.InvalidOperationException"), std::string::npos) << failure->message;
  EXPECT_NE(failure->stackTrace.find("HFHotFixMgr"), std::string::npos) << "with its managed trace: " << failure->stackTrace;
  EXPECT_EQ(log.Count(LogType::Log, "渲染第一帧"), 1) << "the event's own log line follows the failed hook";

  // A rotation runs the orientation action once, on the next frame.
  const size_t rotated = log.Entries().size();
  Tavrel::MediaPlayerMgr::Instance()->SetDeviceOrientation({1, 1});
  EXPECT_EQ(Hooks(rotated), (Lines{"hook OrientationAction"}));
}

TEST_F(LayerVideoHooks, ANullClearsAHookAndAnotherThreadIsRefused) {
  // The layer answers each command with a log line of its own: the first tries to set a hook from
  // another thread, the second clears hooks with null.
  w.Host()->HandleCMD("thread");
  w.Host()->HandleCMD("clear");
  w.Step(1);
  const Lines lines = RecorderLines(log);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "thread met InvalidOperationException"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "cleared True"), lines.end());

  const size_t mark = log.Entries().size();
  Tavrel::MediaPlayerMgr::Instance()->SetDeviceOrientation({2, 2});
  // Takes the baseline just before playing, so that the wait ends on this clip's finish message.
  finishedBefore = log.Count(LogType::Log, "播放结束");
  // "none" matches no line of the layer, which leaves the finish message or the deadline to end
  // the wait.
  PlayToEnd(mark, "none");
  // The first two hooks still run, so clearing some hooks leaves the others in place.
  EXPECT_EQ(Hooks(mark), (Lines{"hook OnReadyToPlay", "hook OnFirstFrameReady"}))
      << "no orientation action and no finish hook after the nulls; the refused thread's hook was never set";
}

}  // namespace
