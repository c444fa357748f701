// The whole update survives being killed: the real host updating the download benchmark's
// content set (at a quarter of its bytes) from nginx, at 2 MB/s a connection so that the update
// takes a while, is killed with SIGKILL at 20 random moments within
// the time an uninterrupted update takes on this machine, and started again each time. After every kill each file that the local version file
// lists is on disk with the size and SHA-256 of its entry, and the list never shrinks (a finished
// update's content is taken away, so the later kills fall within an update too); the last
// start finishes, and the content folder then equals the server's byte for byte. A whole start
// with the sample game survives being killed anywhere too (the second test).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "ContentSet.h"
#include "NginxServer.h"
#include "TestSupport.h"
#include "content/VersionFile.h"
#include "engine/src/web/WebTestContent.h"

namespace {

namespace fs = std::filesystem;
namespace VF = Tavrel::VersionFile;
using tavrel::test::ReadFile;
using tavrel::test::web::Sha256;

bool Publish(const std::string& args) {
  return std::system((std::string("'") + TAVREL_PUBLISH_BINARY + "' " + args + " >/dev/null").c_str()) == 0;
}

struct ListedFile {
  std::string path;
  int64_t size;
  std::string sha256;
};

// The entries the local version file lists; a file that is there must be whole.
std::vector<ListedFile> Listed(const fs::path& versionFile) {
  if (!fs::exists(versionFile)) return {};
  const auto lines = VF::SplitLines(ReadFile(versionFile), true);
  EXPECT_GE(lines.size(), VF::kVersionLines) << "a local version file is never cut short";
  if (lines.size() < VF::kVersionLines) return {};
  std::vector<ListedFile> entries;
  size_t start = 0;
  const std::string_view map = lines[VF::kFileMapLine];
  while (start < map.size()) {
    const size_t end = std::min(map.find(';', start), map.size());
    std::string fault;
    const auto one = VF::ParseFileMap(map.substr(start, end - start), &fault);
    EXPECT_TRUE(one && one->size() == 1) << fault;
    if (one && one->size() == 1) entries.push_back({std::string((*one)[0].path), *(*one)[0].size, VF::LowerHex((*one)[0].sha256)});
    start = end + 1;
  }
  return entries;
}

// Waits (bounded) until a child's log holds `text`.
bool WaitFor(const fs::path& log, const std::string& text, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(log) && ReadFile(log).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Runs the host, kills it with SIGKILL after `delayMs` and reaps it.
void RunAndKill(const std::vector<std::string>& host, const fs::path& log, int delayMs) {
  const pid_t pid = tavrel::test::SpawnLogged(host, log);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(tavrel::test::ReapWithin(pid, std::chrono::seconds(10)));
}

TEST(UpdateKill, KilledAtRandomMomentsItResumesAndNeverListsAWrongFile) {
  tavrel::test::TempDir content, tree, streaming, data;
  const tavrel::test::ContentSet set = tavrel::test::MakeContentSet(content.Path(), 4);
  ASSERT_TRUE(Publish("tree --in '" + content.Str() + "' --out '" + tree.Str() + "' --res-ver 1 --show-ver 1.0.0"));
  ASSERT_TRUE(Publish("inner-version --out '" + streaming.Str() + "/InnerVersion.txt' --res-ver 1 --show-ver 1.0.0"));
  tavrel::test::NginxServer nginx(tree.Path());
  const std::vector<std::string> host = {TAVREL_HOST_BINARY, "--seconds", "60", "--platform", "1", "--no-plugin", "--content", nginx.Url("slow"),
                                         "--data-root", data.Str(), "--streaming-root", streaming.Str(), "--agree"};
  const fs::path local = data.Path() / "Android" / "Data";
  // How long a whole update takes here, from the start of the program: the kills fall within it.
  int wholeMs = 0;
  {
    tavrel::test::TempDir calibration;
    std::vector<std::string> args = host;
    args[9] = calibration.Str();  // its own data root
    const fs::path log = calibration.Path() / "run.log";
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = tavrel::test::SpawnLogged(args, log);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(log, "update screen: 下载完成！", std::chrono::seconds(40))) << ReadFile(log);
    wholeMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    tavrel::test::StopChild(pid);
  }
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> delayMs(wholeMs / 10, wholeMs);
  size_t listedBefore = 0;
  int midUpdate = 0;  // kills after which part of the set was listed
  int restarts = 0;   // finished updates taken away
  for (int kill = 0; kill < 20; ++kill) {
    const int delay = delayMs(random);
    SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(delay) + " ms");
    ASSERT_NO_FATAL_FAILURE(RunAndKill(host, data.Path() / ("run" + std::to_string(kill) + ".log"), delay));
    const auto listed = Listed(local / "version.txt");
    for (const auto& entry : listed) {
      const fs::path file = local / entry.path;
      ASSERT_TRUE(fs::is_regular_file(file)) << entry.path << " is listed but missing";
      ASSERT_EQ(static_cast<int64_t>(fs::file_size(file)), entry.size) << entry.path;
      ASSERT_EQ(Sha256(ReadFile(file)), entry.sha256) << entry.path << " is listed but wrong";
    }
    EXPECT_GE(listed.size(), listedBefore) << "an interrupted update keeps what it had";
    listedBefore = listed.size();
    if (!listed.empty() && listed.size() < set.names.size()) ++midUpdate;
    std::printf("kill %d after %d of %d ms: %zu of %zu files listed\n", kill, delay, wholeMs, listed.size(), set.names.size());
    // An update a start has finished goes again from nothing (a few times, which bounds the
    // test's time), so the later kills too fall within one: a resumed update is short, and the
    // kills would mostly find it done.
    if (listed.size() == set.names.size() && restarts < 3) {
      ++restarts;
      fs::remove_all(data.Path() / "Android");
      listedBefore = 0;
    }
  }
  EXPECT_GE(midUpdate, 3) << "the kills fall within the update";
  // The last start runs to its end.
  const fs::path log = data.Path() / "final.log";
  pid_t pid = tavrel::test::SpawnLogged(host, log);
  ASSERT_GT(pid, 0);
  const bool finished = WaitFor(log, "update screen: 下载完成！", std::chrono::seconds(40));
  tavrel::test::StopChild(pid);
  ASSERT_TRUE(finished) << ReadFile(log);
  EXPECT_EQ(Listed(local / "version.txt").size(), set.names.size());
  for (const auto& name : set.names) ASSERT_EQ(Sha256(ReadFile(local / name)), Sha256(ReadFile(tree.Path() / "Android/1/Data" / name))) << name;
}

// Killed anywhere in a start (the consent screen's answers, the update of the sample game's
// content, the game layer's load and the record of its version), from a fresh data root or
// from what earlier kills left, the next start still brings the player into the game: no kill
// leaves a file half-written that a start trusts. After every kill the flags and the record
// that exist are whole, and every listed file matches its entry.
TEST(UpdateKill, KilledAnywhereInAStartTheNextStartStillStartsTheGameLayer) {
  tavrel::test::TempDir tree, streaming, data;
  ASSERT_TRUE(Publish(std::string("tree --in '") + TAVREL_PACKAGE_DIR + "/Data' --out '" + tree.Str() + "' --res-ver 1 --show-ver 1.0.1"));
  ASSERT_TRUE(Publish("inner-version --out '" + streaming.Str() + "/InnerVersion.txt' --res-ver 1 --show-ver 1.0.0"));
  tavrel::test::NginxServer nginx(tree.Path());
  const std::vector<std::string> host = {TAVREL_HOST_BINARY, "--seconds", "60", "--platform", "1", "--no-plugin", "--content", nginx.Url(""),
                                         "--data-root", data.Str(), "--streaming-root", streaming.Str(), "--agree"};
  constexpr char kStarted[] = "调用开始";
  // How long a whole first start takes here, up to the layer's Start: the kills fall within it.
  int wholeMs = 0;
  {
    const fs::path log = streaming.Path() / "calibration.log";
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = tavrel::test::SpawnLogged(host, log);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(log, kStarted, std::chrono::seconds(40))) << ReadFile(log);
    wholeMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    tavrel::test::StopChild(pid);
  }
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delayMs(0, wholeMs);
  const fs::path local = data.Path() / "Android" / "Data";
  for (int kill = 0; kill < 12; ++kill) {
    if (kill % 3 == 0) {  // a fresh device now and then, so the early steps are hit again
      for (const auto& entry : fs::directory_iterator(data.Path())) fs::remove_all(entry.path());
    }
    const int delay = delayMs(random);
    SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(delay) + " ms");
    ASSERT_NO_FATAL_FAILURE(RunAndKill(host, streaming.Path() / ("run" + std::to_string(kill) + ".log"), delay));
    for (const char* flag : {"FirstStart.bin", "AgreeToPrivacy.bin"})
      if (fs::exists(data.Path() / flag)) EXPECT_EQ(ReadFile(data.Path() / flag), "1") << flag;
    if (fs::exists(data.Path() / "LoadedLayerVersion.txt")) EXPECT_EQ(ReadFile(data.Path() / "LoadedLayerVersion.txt"), "1.0.0\n");
    for (const auto& entry : Listed(local / "version.txt")) {
      ASSERT_TRUE(fs::is_regular_file(local / entry.path)) << entry.path << " is listed but missing";
      ASSERT_EQ(Sha256(ReadFile(local / entry.path)), entry.sha256) << entry.path << " is listed but wrong";
    }
    // The next start gets in.
    const fs::path log = streaming.Path() / ("after" + std::to_string(kill) + ".log");
    pid_t pid = tavrel::test::SpawnLogged(host, log);
    ASSERT_GT(pid, 0);
    const bool started = WaitFor(log, kStarted, std::chrono::seconds(40));
    tavrel::test::StopChild(pid);
    ASSERT_TRUE(started) << ReadFile(log);
  }
}

}  // namespace
