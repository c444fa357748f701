// The widgets section as a game layer meets it: a button and a toggle the layer built, pressed
// through the engine's input, reach its listeners on the main thread, a throwing listener
// being logged with its managed trace while the next event still arrives; the facade's
// animations, stepped with exact frame times, reach their end values and complete once, and
// one whose target is destroyed ends quietly; bad arguments fail in the layer as managed
// exceptions with clear messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Clips.h"
#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StandaloneInputModule.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/video/VideoPlayer.h"
#include "host/HostApiWidget.h"
#include "host/HotFixMgr.h"

using namespace tavrel::hosttest;
using engine::LogType;
using tavrel::test::LogRecorder;

namespace {

using Lines = std::vector<std::string>;

// A frame of 1/8 second; the animations end off this grid, so each ends in a known frame.
constexpr double kFrame = 0.125;

// Each test boots a world of its own with the "Widgets" layer in it, sends the layer a command or
// a click, and compares the lines the layer logged. The layer's side is thus seen only through its
// log and the state of the engine's objects.
class LayerWidgets : public testing::Test {
 protected:
  void SetUp() override {
    // The package has to be in its folder before Boot, so that the host finds it when it starts.
    HostWorld::PlaceLayer("Widgets", w.PackageFolder());
    w.Boot();
    w.ContentIsCurrent();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // started layer.
    ASSERT_TRUE(w.StepUntilStarted());
    // The platform's event system, as the app's main scene has it.
    engine::GameObject* events = engine::GameObject::Create("EventSystem");
    events->AddComponent<engine::EventSystem>();
    events->AddComponent<engine::StandaloneInputModule>();
    w.Step(2);
  }

  // The number of log entries so far. Taken before an action and given to Since afterwards, it
  // cuts off whatever was logged earlier; Since(0) takes in the boot as well.
  size_t Mark() const { return log.Entries().size(); }
  Lines Since(size_t mark) const { return RecorderLines(log, mark); }
  int Count(const Lines& lines, const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }

  // A click at a point of the layer's canvas (centred on the 1920 x 1080 screen, a unit a pixel).
  void Click(float x, float y) {
    engine::InputSource& input = engine::UISystem::Get().Input();
    // The canvas has its origin in the middle and the screen in a corner, so half the screen size
    // is added: (0, 0) becomes (960, 540) and (-400, -300) becomes (560, 240).
    input.MoveMouse({x + 960.0f, y + 540.0f});
    // Move, press and release each get a frame, so the event system sees them as three separate
    // states of the mouse.
    w.Step(1);
    input.PressMouse(0);
    w.Step(1);
    input.ReleaseMouse(0);
    w.Step(1);
  }

  engine::Vector2 AnchoredPosition(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. A
    // missing object is reported by name, and the zero vector returned then avoids a null
    // dereference.
    EXPECT_NE(go, nullptr) << name;
    return go ? static_cast<engine::RectTransform&>(go->GetTransform()).AnchoredPosition() : engine::Vector2{};
  }

  // Declared before the world, so it is built first and destroyed last, and records the world's
  // whole life.
  LogRecorder log;
  HostWorld w;
};

TEST_F(LayerWidgets, ClicksReachTheListenersOnTheMainThreadAndAThrowingListenerDoesNotStopTheNext) {
  EXPECT_EQ(Count(Since(0), "ready 2"), 1) << "two listeners stay on the button; the removed one is gone";
  const size_t mark = Mark();
  // The button is clicked twice to show that the failure of the first click does not stop the
  // second, and the toggle twice to see it go on and off again.
  Click(0, 0);
  Click(0, 0);
  Click(400, 0);
  Click(400, 0);
  Click(-400, 0);
  Click(0, 300);
  Click(0, -300);
  Click(-400, -300);
  // The whole list is compared in order, so an extra line from the removed listener would fail as
  // surely as a missing one. The first five clicks give a line each.
  EXPECT_EQ(Since(mark), (Lines{"click main", "click main", "toggle True main", "toggle False main", "click2 main", "enter", "exit",
                                "begin drag main", "end drag"}))
      << "each click reached the listener after the throwing one; the removed listener never ran; the relays' actions ran";

  const auto entries = log.Entries();
  int failures = 0;
  // Starts at the mark, so exceptions logged while booting are not counted.
  for (size_t i = mark; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (e.type != LogType::Exception) continue;
    ++failures;
    EXPECT_NE(e.message.find("System.InvalidOperationException: listener failed on purpose"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("onClick of 'WidgetsButton'"), std::string::npos) << "names the event and its control: " << e.message;
    EXPECT_NE(e.stackTrace.find("HFHotFixMgr"), std::string::npos) << "with the managed trace: " << e.stackTrace;
  }
  // Two, because only the two clicks on the first button run the throwing listener.
  EXPECT_EQ(failures, 2) << "one logged failure a click";

  const size_t locked = Mark();
  w.Host()->HandleCMD("lock");
  Click(0, 0);
  // Comparing the full list shows that the click added no "click main" after the answer to the
  // command.
  EXPECT_EQ(Since(locked), (Lines{"locked False False"})) << "a button that is not interactable does not fire";
}

TEST_F(LayerWidgets, ValueEventsPassTheirValuesToTheListeners) {
  const size_t mark = Mark();
  w.Host()->HandleCMD("values");
  // Read straight after the command with no frame between, so the events must reach the listeners
  // while the values are being set. The slider's line checks the arithmetic too: 4 in the range 0
  // to 10 is 0.4.
  EXPECT_EQ(Since(mark), (Lines{"slider 2.5 main", "slider now 4 of 0..10 normalized 0.4", "scroll (0.25, 0.75)", "scroll content True",
                                "field changed abc", "field ended abcd main", "field listeners 0", "first False", "group False True True True",
                                "ungrouped True"}))
      << "each listener got its event's value; a removed listener and a silent set heard nothing";
}

TEST_F(LayerWidgets, TexturesAndSpritesDrawAndTheHostLetsThemGoWithTheirWrappers) {
  // A baseline, so the checks below hold whatever the layer already keeps from its start.
  const size_t before = Tavrel::AssetRefCount();
  const size_t mark = Mark();
  w.Host()->HandleCMD("assets");
  EXPECT_EQ(Since(mark), (Lines{"sprite made 64x32 (x:0.00, y:0.00, width:32.00, height:16.00) (0.50, 0.00) 50 raw 64 "
                                "(x:0.25, y:0.00, width:0.50, height:1.00)",
                                "cleared True"}));
  EXPECT_GT(Tavrel::AssetRefCount(), before) << "the layer's wrappers hold their textures and sprites";
  w.Host()->HandleCMD("collect");
  w.Step(1);
  // AssetRefCount frees the queued holders before it counts, so releases queued by the finalizer
  // thread are already taken off here.
  EXPECT_EQ(Tavrel::AssetRefCount(), before) << "every holder went with its wrapper";
  auto* image = engine::GameObject::Find("AssetImage")->GetComponent<engine::Image>();
  // A holder owns just one share of its sprite. The image has its own, so the sprite must outlive
  // the holder, and the sprite in turn keeps its texture.
  ASSERT_TRUE(image->GetSprite()) << "the image still draws the sprite";
  EXPECT_EQ(image->GetSprite()->texture->Width(), 64);
  EXPECT_EQ(image->GetSprite()->rect, (engine::Rect{0, 0, 32, 16}));
}

TEST_F(LayerWidgets, TheProjectsComponentsTakeTheirSettingsAndTheCascadeFades) {
  const size_t mark = Mark();
  w.Host()->HandleCMD("components");
  // Four frames of 1/8 second, half a second in all, in which the fade has to reach 0.
  w.Step(4, kFrame);
  EXPECT_EQ(Since(mark), (Lines{"components 5 4 0.5 4 False 0.5", "faded 0"}));
  auto* text = engine::GameObject::Find("ComponentText")->GetComponent<engine::Text>();
  // Looks at the alpha the text is drawn with, not at the group's own number, to prove that the
  // fade reached the recorded graphic.
  EXPECT_EQ(text->GetCanvasRenderer().GetAlpha(), 0.0f) << "the cascade faded the text it recorded";
}

TEST_F(LayerWidgets, AVideoPlayerOfTheLayerPlaysAClipAndItsEventsReachTheLayer) {
  tavrel::test::TempDir clips;
  // A short clip made for the test: 0.3 seconds of one colour, in a size the last check finds
  // again as 64x48.
  const auto clip = tavrel::test::MakeClip(clips.Path() / "widgets.mp4", {.colours = {"blue"}, .secondsEach = 0.3, .width = 64, .height = 48});
  const size_t mark = Mark();
  w.Host()->HandleCMD("video " + clip.string());
  // A limit in real time, so a player that never finishes ends the loop and the checks below name
  // the missing line, instead of the test hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const auto finished = [&] {
    const Lines lines = Since(mark);
    return std::find(lines.begin(), lines.end(), "video FinishedPlaying main") != lines.end();
  };
  auto* player = engine::GameObject::Find("WidgetsVideo")->GetComponent<engine::VideoPlayer>();
  while (!finished() && std::chrono::steady_clock::now() < deadline) {
    // Waits for the player to have something new, for 50 ms at most, so the loop neither spins nor
    // misses its deadline by much.
    player->WaitForActivity(std::chrono::milliseconds(50));
    w.Step(1);
  }
  // Sent after the loop, so its answer is the last line of all, which the final check relies on.
  w.Host()->HandleCMD("video state");
  const Lines lines = Since(mark);
  // The position of a line, or the number of lines if it is missing. Being below that number
  // therefore means the line is there, and comparing two positions gives the order of the events.
  const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  ASSERT_EQ(lines.front(), "video opened True 0.5");
  for (const char* line : {"video MetaDataReady main 0.3", "video ReadyToPlay main", "video FirstFrameReady main", "video FinishedPlaying main"})
    EXPECT_LT(at(line), static_cast<std::ptrdiff_t>(lines.size())) << line << " is missing from the layer's lines";
  EXPECT_LT(at("video ReadyToPlay main"), at("video FirstFrameReady main"));
  EXPECT_LT(at("video FirstFrameReady main"), at("video FinishedPlaying main"));
  EXPECT_EQ(lines.back(), "video state False 64x48 True") << "stopped at the end, its last frame still there";
}

TEST_F(LayerWidgets, AnotherThreadIsRefused) {
  const size_t mark = Mark();
  w.Host()->HandleCMD("thread");
  // The layer calls the host from a thread of its own and logs the kind of exception it met; the
  // call must fail as a managed exception and not reach the engine.
  EXPECT_EQ(Since(mark), (Lines{"thread met InvalidOperationException"}));
}

TEST_F(LayerWidgets, AnimationsReachTheirEndValuesAtTheirTimesAndCompleteOnce) {
  const size_t mark = Mark();
  w.Host()->HandleCMD("tweens");
  // The first line comes from an animation killed at once: its number must read as inactive in the
  // same frame.
  ASSERT_EQ(Since(mark), (Lines{"killed active False", "tweens started"}));

  w.Step(2, kFrame);  // 0.25 s
  const engine::Vector2 sequence = AnchoredPosition("SequencePanel");
  EXPECT_FLOAT_EQ(sequence.x, 10) << "the sequence's first move is done";
  // The second move goes up to y = 20, so a quarter of the way is 5.
  EXPECT_NEAR(sequence.y, 5, 1e-3) << "and its second a quarter of the way";
  // The host destroys an animated object: its animation ends without its completion.
  engine::GameObject::Destroy(engine::GameObject::Find("DoomedPanel"));
  // Four frames have passed by now, 0.5 s, which is half of the panel's move to (100, 50).
  w.Step(2, kFrame);  // 0.5 s
  const engine::Vector2 half = AnchoredPosition("TweenPanel");
  EXPECT_NEAR(half.x, 50, 1e-3) << "halfway, eased linearly";
  EXPECT_NEAR(half.y, 25, 1e-3);
  EXPECT_EQ(AnchoredPosition("SequencePanel"), (engine::Vector2{10, 20}));
  // Brings the total to 16 frames, or 2 s. The surplus time would show any completion that ran
  // twice.
  w.Step(12, kFrame);  // long after every end
  EXPECT_EQ(AnchoredPosition("TweenPanel"), (engine::Vector2{100, 50}));

  // The values fit a linear run from 0 to 10 in 0.45 s: after 0.125 s it is at 10 x 0.125 / 0.45 =
  // 2.778, after 0.375 s at 8.333. The fourth frame, at 0.5 s, lies past the end and gives exactly
  // 10, not 11.111.
  EXPECT_EQ(Since(mark), (Lines{"killed active False", "tweens started", "value 2.778", "value 5.556", "value 8.333", "after the failed completion", "value 10.000",
                                "value complete", "vector (3.00, 5.00, 1.00)", "sequence complete 10 20", "delayed complete 8",
                                "anchor complete main"}))
      << "every value in its frame, each completion once (the delayed one after its delay), none for the killed animation or "
         "the destroyed object";

  int failures = 0, errors = 0;
  const auto entries = log.Entries();
  for (size_t i = mark; i < entries.size(); ++i) {
    if (entries[i].type == LogType::Exception) {
      ++failures;
      EXPECT_NE(entries[i].message.find("completion failed on purpose"), std::string::npos) << entries[i].message;
      EXPECT_NE(entries[i].stackTrace.find("HFHotFixMgr"), std::string::npos) << entries[i].stackTrace;
    }
    if (entries[i].type == LogType::Error) ++errors;
  }
  EXPECT_EQ(failures, 1) << "the throwing completion callback";
  // Exceptions and errors are counted apart: the throwing completion is expected, whereas an error
  // would mean an animation went on touching its destroyed target.
  EXPECT_EQ(errors, 0) << "the destroyed target's animation ended quietly";
}

TEST_F(LayerWidgets, BadArgumentsFailInTheLayerWithClearManagedExceptions) {
  // One bad call made by the layer, found by its name in the log, with the exception it must give.
  struct Case {
    const char* name;
    const char* type;  // "none" for a value the member takes
    const char* part;  // a part of the message
  };
  const Case cases[] = {
      {"null target", "System.ArgumentNullException", "target"},
      {"null tweener", "System.ArgumentNullException", "tweener"},
      {"null setter", "System.ArgumentNullException", "setter"},
      {"null listener", "System.ArgumentNullException", "call"},
      {"null sprite texture", "System.ArgumentNullException", "texture"},
      {"destroyed image", "System.ObjectDisposedException", "destroyed"},
      {"destroyed tween target", "System.ObjectDisposedException", "destroyed"},
      {"gradient direction", "none", ""},
      {"image type", "System.ArgumentOutOfRangeException", "not 7"},
      {"text alignment", "System.ArgumentOutOfRangeException", "not 42"},
      {"ease", "System.ArgumentOutOfRangeException", "no ease 99"},
      {"loops", "System.ArgumentOutOfRangeException", "not -5"},
      {"negative duration", "System.ArgumentOutOfRangeException", "duration"},
      {"NaN duration", "System.ArgumentOutOfRangeException", "duration"},
      {"infinite delay", "System.ArgumentOutOfRangeException", "duration"},
      {"huge texture", "System.ArgumentOutOfRangeException", "100000 x 100000"},
      {"empty texture", "System.ArgumentOutOfRangeException", "0 x 4"},
      {"sprite outside its texture", "System.ArgumentException", "16 x 16 texture"},
      {"huge subdivision", "System.ArgumentOutOfRangeException", "1048576"},
      {"negative character limit", "System.ArgumentOutOfRangeException", "not -1"},
      {"null colour array", "none", ""},
      {"huge colour array", "System.ArgumentOutOfRangeException", "not 1048576"},
      {"text with a NUL", "none", ""},
  };
  const size_t mark = Mark();
  // The layer tries all the cases in one command and logs "bad <name>: <result>" for each, where
  // the result is "none" or the exception's type and message.
  w.Host()->HandleCMD("bad");
  w.Step(1);
  const Lines lines = Since(mark);
  for (const Case& c : cases) {
    const std::string prefix = std::string("bad ") + c.name + ": ";
    // rfind with position 0 matches only at the start of the line. The colon in the prefix keeps
    // one name from matching a longer one that begins the same way.
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    // Fatal, because `found` is dereferenced just below.
    ASSERT_NE(found, lines.end()) << "no line for " << c.name;
    const std::string result = found->substr(prefix.size());
    if (std::string(c.type) == "none") {
      EXPECT_EQ(result, "none") << c.name;
      continue;
    }
    // The type must open the result. For the ease case the full line starts "bad ease:
    // System.ArgumentOutOfRangeException: " and "no ease 99" is then looked for anywhere in the
    // result.
    EXPECT_EQ(result.rfind(std::string(c.type) + ": ", 0), 0u) << c.name << ": " << result;
    EXPECT_NE(result.find(c.part), std::string::npos) << c.name << ": " << result;
  }
  // Catches what the loop cannot: a line from the layer that has no case here, or one logged
  // twice.
  EXPECT_EQ(lines.size(), std::size(cases)) << "one line a case";
}

}  // namespace
