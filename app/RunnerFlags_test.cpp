// The runner's flags: what each accepts and the errors it gives.
#include <gtest/gtest.h>

#include <filesystem>

#include "RunnerFlags.h"

using Tavrel::ParseRunnerFlags;
using Tavrel::RenderMode;

TEST(RunnerFlags, DefaultsNeedNoFlags) {
  const auto f = ParseRunnerFlags({});
  EXPECT_TRUE(f.dataRoot.empty());
  EXPECT_FALSE(f.frames);
  EXPECT_FALSE(f.seconds);
  EXPECT_EQ(f.platform, 0);
  EXPECT_EQ(f.render, RenderMode::None);
  EXPECT_FALSE(f.scene.mIsOutReleaseBuild);
  EXPECT_FALSE(f.debugger) << "the debugging service is asked for, never on by default";
  EXPECT_FALSE(f.scene.mAllowOlderLayer);
}

TEST(RunnerFlags, ValuesAreRead) {
  const auto f = ParseRunnerFlags({"--data-root", "/d", "--streaming-root", "/s", "--settings", "/c.toml", "--frames", "100", "--fps",
                                   "30", "--screen", "1600x1200", "--platform", "2", "--render", "png:/shots", "--flavour", "release",
                                   "--channel", "1", "--log", "--debugger", "--allow-older-layer", "--content", "http://127.0.0.1:9000/"});
  EXPECT_EQ(f.contentServer, "http://127.0.0.1:9000") << "without the trailing \"/\"";
  EXPECT_EQ(f.dataRoot, "/d");
  EXPECT_EQ(f.streamingRoot, "/s");
  EXPECT_EQ(f.settingsFile, "/c.toml");
  EXPECT_EQ(f.frames.value(), 100);
  EXPECT_EQ(f.fps.value(), 30);
  EXPECT_EQ(f.screenWidth, 1600);
  EXPECT_EQ(f.screenHeight, 1200);
  EXPECT_EQ(f.platform, 2);
  EXPECT_EQ(f.render, RenderMode::Png);
  EXPECT_EQ(f.renderDir, "/shots");
  EXPECT_TRUE(f.scene.mIsOutReleaseBuild);
  EXPECT_FALSE(f.scene.mIsOutTestBuild);
  EXPECT_EQ(f.scene.mBuildChannel, Common::BuildChannel::QuendaAndroidTV);
  EXPECT_TRUE(f.scene.mIsLog);
  EXPECT_TRUE(f.debugger);
  EXPECT_TRUE(f.scene.mAllowOlderLayer);
  EXPECT_DOUBLE_EQ(ParseRunnerFlags({"--seconds", "2.5"}).seconds.value(), 2.5);
}

TEST(RunnerFlags, RootsSettingsAndPictureFolderAreMadeAbsoluteAgainstTheWorkingFolder) {
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    const char* given;
    std::string absolute;
  } cases[] = {
      {"data", cwd + "/data"},
      {"./a/../b", cwd + "/b"},
      {"/already/absolute", "/already/absolute"},
      {"/x/./y/../z", "/x/z"},
  };
  for (const auto& c : cases) {
    const auto f = ParseRunnerFlags({"--data-root", c.given, "--streaming-root", c.given, "--settings", c.given, "--render",
                                     std::string("png:") + c.given});
    EXPECT_EQ(f.renderDir, c.absolute) << c.given;
    EXPECT_EQ(f.dataRoot, c.absolute) << c.given;
    EXPECT_EQ(f.streamingRoot, c.absolute) << c.given;
    EXPECT_EQ(f.settingsFile, c.absolute) << c.given;
  }
  EXPECT_THROW(ParseRunnerFlags({"--data-root", ""}), std::invalid_argument);
}

TEST(RunnerFlags, BadInputNamesTheFlag) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--frames"}, "--frames: a value must follow"},
      {{"--frames", "ten"}, "--frames: \"ten\" is not a number"},
      {{"--frames", "-1"}, "--frames: \"-1\" is not a number"},
      {{"--fps", "0"}, "--fps: \"0\" is not a number of at least 1"},
      {{"--seconds", "x"}, "--seconds: \"x\" is not a number of seconds"},
      {{"--screen", "1920"}, "--screen: \"1920\" is not of the form WxH"},
      {{"--screen", "0x10"}, "--screen: \"0\" is not a number of at least 1"},
      {{"--platform", "5"}, "--platform: the code is 0, 1 or 2"},
      {{"--content", "ftp://host/x"}, "--content: \"ftp://host/x\" is not an http or https URL"},
      {{"--content", "http://"}, "--content: \"http://\" is not an http or https URL"},
      {{"--render", "gl"}, "--render: \"gl\" is not none, window or png:DIR"},
      {{"--render", "png:"}, "--render: \"png:\" is not none"},
      {{"--flavour", "beta"}, "--flavour: \"beta\" is not none, test, stable or release"},
      {{"--render-every", "0"}, "--render-every: \"0\" is not a number of at least 1"},
      {{"--frames", "1", "--seconds", "1"}, "give one of them"},
      {{"--bogus"}, "--bogus: unknown flag"},
      {{"--frames", "9", "--pause-at", "0"}, "--pause-at: \"0\" is not a number of at least 1"},
      {{"--frames", "9", "--command-at", "5"}, "--command-at: \"5\" is not of the form N:TEXT"},
      {{"--frames", "9", "--command-at", "5:"}, "--command-at: \"5:\" is not of the form N:TEXT"},
      {{"--frames", "9", "--command-at", "x:Hello"}, "--command-at: \"x\" is not a number"},
      {{"--seconds", "1", "--resume-at", "3"}, "they need a stepped run (--frames)"},
      {{"--frames", "9", "--plugin-event-at", "5:OnBackPressed"}, "--plugin-event-at: \"5:OnBackPressed\" is not of the form N:NAME:TEXT"},
      {{"--frames", "9", "--plugin-event-at", "5::x"}, "is not of the form N:NAME:TEXT"},
      {{"--frames", "9", "--plugin-event-at", "0:A:x"}, "--plugin-event-at: \"0\" is not a number of at least 1"},
      {{"--plugin-event-at", "3:A:x"}, "they need a stepped run (--frames)"},
  };
  for (const auto& c : cases) {
    try {
      ParseRunnerFlags(c.args);
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(RunnerFlags, EventsOfASteppedRunAreRead) {
  const auto f = ParseRunnerFlags({"--frames", "100", "--pause-at", "10", "--resume-at", "20", "--command-at", "5:OnFirstFrameReady",
                                   "--command-at", "6:a:b c"});
  EXPECT_EQ(f.pauseAt.value(), 10);
  EXPECT_EQ(f.resumeAt.value(), 20);
  using Event = std::pair<long, std::string>;
  EXPECT_EQ(f.commandsAt, (std::vector<Event>{{5, "OnFirstFrameReady"}, {6, "a:b c"}}));
  const auto p = ParseRunnerFlags({"--frames", "9", "--plugin-event-at", "3:AlarmCallback:1", "--plugin-event-at", "4:OnBackPressed:",
                                   "--plugin-event-at", "5:GetDeviceInfoCallback:a;b:c", "--motion-recording", "/m.csv", "--no-plugin"});
  ASSERT_EQ(p.pluginEventsAt.size(), 3u);
  EXPECT_EQ(p.pluginEventsAt[0].frame, 3);
  EXPECT_EQ(p.pluginEventsAt[0].callback + "|" + p.pluginEventsAt[0].text, "AlarmCallback|1");
  EXPECT_EQ(p.pluginEventsAt[1].callback + "|" + p.pluginEventsAt[1].text, "OnBackPressed|");
  EXPECT_EQ(p.pluginEventsAt[2].callback + "|" + p.pluginEventsAt[2].text, "GetDeviceInfoCallback|a;b:c");
  EXPECT_EQ(p.motionRecording, "/m.csv");
  EXPECT_TRUE(p.noPlugin);
}
