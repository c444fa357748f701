// The window backend on a real display: a virtual one (Xvfb) when none is set, so it runs on
// CI's machine as on a desktop. It draws what the offscreen renderer draws, turns SDL's mouse
// events into clicks, and a closed window ends the run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "../ui/UiTestScene.h"
#include "PixelTest.h"
#include "engine/Application.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SdlWindowBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

extern char** environ;

using namespace engine;
using tavrel::test::PixelNear;
using tavrel::test::ReadFile;
using tavrel::test::TempDir;
using tavrel::test::UiScene;
namespace fs = std::filesystem;

namespace {

constexpr const char* kMarkVariable = "TAVREL_VIRTUAL_DISPLAY_MARK";

bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

bool HaveXvfbRun() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (fs::exists(fs::path(dir) / "xvfb-run")) return true;
  return false;
}

std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Runs the current test again in a child process on a virtual display, with a bounded wait;
// the child leaves a mark file when its test body ran to the end.
void RunOnVirtualDisplay() {
  TempDir dir;
  const std::string mark = dir.Str() + "/passed";
  const std::string output = dir.Str() + "/output.txt";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=" + CurrentTestName();
  std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24 -nolisten tcp", self, filter};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kMarkVariable) + "=" + mark);
  // The display's client libraries (the message bus, the GL driver) keep allocations for the
  // life of the process; the window test checks drawing, so leak reports are off in it.
  env.push_back("LSAN_OPTIONS=detect_leaks=0");
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // its own group, so a hang can be ended whole
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "xvfb-run", &files, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  ASSERT_EQ(spawned, 0) << "cannot start xvfb-run";

  auto exited = std::async(std::launch::async, [pid] {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  });
  if (exited.wait_for(std::chrono::seconds(90)) != std::future_status::ready) {
    kill(-pid, SIGKILL);
    exited.wait();
    FAIL() << "the test on the virtual display did not end within 90 s:\n" << ReadFile(output);
  }
  const int status = exited.get();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(output);
  EXPECT_TRUE(fs::exists(mark)) << "the test did not run to its end on the virtual display:\n" << ReadFile(output);
}

void Passed() {
  if (const char* mark = std::getenv(kMarkVariable); mark && !::testing::Test::HasFailure()) std::ofstream(mark) << "passed";
}

SDL_Event MouseButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

}  // namespace

TEST(SdlWindowBackendTest, WithoutADisplayTheErrorSaysWhy) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-display", 1);
  UiScene scene(32, 32);
  try {
    SdlWindowBackend window;
    FAIL() << "a window opened without a display";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("window rendering: no display"), std::string::npos) << e.what();
  }
  if (old) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

TEST(SdlWindowBackendTest, DrawsLikeTheOffscreenRendererClicksAndQuitsOnClose) {
  if (!HaveDisplay()) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "no display, and no xvfb-run to make a virtual one";
    RunOnVirtualDisplay();
    return;
  }
  UiScene scene(160, 90);
  scene.AddEventSystem();
  scene.Add<Image>("Red", {-40, 0}, {80, 90})->SetColor({1, 0, 0, 1});
  GameObject* go = scene.Rect("Button", nullptr, {40, 0}, {60, 40});
  go->AddComponent<Image>()->SetColor({0, 0, 1, 1});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  auto* window = static_cast<SdlWindowBackend*>(scene.harness.Engine().AddSystem(std::make_unique<SdlWindowBackend>()));
  window->SetClearColor({1, 1, 1, 1});
  window->SetCaptureFrames(true);
  scene.Step(3);
  ASSERT_EQ(window->FramesDrawn(), 3);
  const RgbaImage shown = window->LastFrame();
  ASSERT_EQ(shown.width, 160) << "renderer " << window->RendererName();
  ASSERT_EQ(shown.height, 90);

  OffscreenRenderer offscreen;
  offscreen.clearColor = {1, 1, 1, 1};
  const RgbaImage& drawn = offscreen.Render();
  for (int y = 4; y < 90; y += 8) {
    for (int x = 4; x < 160; x += 8) {
      const uint8_t* p = drawn.At(x, y);
      ASSERT_TRUE(PixelNear(shown, x, y, {p[0], p[1], p[2], 255})) << "window and offscreen differ, renderer " << window->RendererName();
    }
  }
  EXPECT_TRUE(PixelNear(shown, 20, 45, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelNear(shown, 120, 45, {0, 0, 255, 255}));

  // A click on the button, in window pixels from the top-left.
  SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, 120, 45);
  SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, 120, 45);
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
  scene.Step(3);
  EXPECT_EQ(clicks, 1);

  EXPECT_FALSE(Application::QuitRequested());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(window->Window());
  SDL_PushEvent(&close);
  scene.Step();
  EXPECT_TRUE(Application::QuitRequested()) << "closing the window ends the run";
  Passed();
}
