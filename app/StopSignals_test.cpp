// Signals against the real program running a hostile game layer: a layer whose frame phase
// never returns is reported by the watchdog with its managed stack, and a stop request ends the
// process within the grace time with the last line written; a layer that behaves stops cleanly
// through its quit and destroy calls; a second signal ends it at once; a crash leaves the
// runtime's report under the data root, not in the working folder, and no helper holding the
// debugging port. Real processes and signals, bounded waits.
#include <gtest/gtest.h>

#include <signal.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <thread>

#include "NginxServer.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using tavrel::test::TempDir;

namespace {

// tavrel-host on the published hostile layer, started in its folder with relative roots, its
// output going to a file.
class HostProcess {
 public:
  // `mode`: the hostile layer's frame mode from the second frame after it started; `debuggerPort`:
  // the debugging service's port, or 0 for none; `graceSeconds`: how long a stop request waits
  // for a clean stop, or 0 for the shipped setting.
  explicit HostProcess(const std::string& mode, int debuggerPort = 0, int graceSeconds = 0) {
    fs::create_directories(dir_.Path() / "app" / "streaming");
    fs::create_directories(dir_.Path() / "BuildData");
    fs::copy(fs::path(TAVREL_PUBLISHED_DIR) / "Hostile", dir_.Path() / "BuildData" / "InnerPackages", fs::copy_options::recursive);
    std::string settings = tavrel::test::ReadFile(TAVREL_SOURCE_DIR "/config/tavrel.toml");
    settings.replace(settings.find("call_report_seconds = 5"), 23, "call_report_seconds = 1");
    if (graceSeconds > 0) settings.replace(settings.find("stop_grace_seconds = 2"), 22, "stop_grace_seconds = " + std::to_string(graceSeconds));
    if (debuggerPort > 0) {
      settings.replace(settings.find("# debugger = true"), 17, "debugger = true");
      settings.replace(settings.find("debugger_port = 56000"), 21, "debugger_port = " + std::to_string(debuggerPort));
    }
    const std::string settingsFile = dir_.Write("tavrel.toml", settings).string();
    output_ = (dir_.Path() / "output.txt").string();
    const std::string folder = dir_.Str();
    pid_ = fork();
    if (pid_ == 0) {
      // A group of its own, so the end of the test also ends the crash reporter's helpers.
      setpgid(0, 0);
      // Relative roots, as a user types them: the host makes them absolute.
      if (chdir(folder.c_str()) != 0) _exit(126);
      const std::string data = "data", streaming = "./app/streaming";
      const int fd = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<std::string> args = {TAVREL_HOST_BINARY, "--agree", "--frames", "1000000", "--data-root", data, "--streaming-root", streaming,
                                       "--settings", settingsFile, "--command-at", "2:mode:" + mode};
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);  // either side may come first
  }
  ~HostProcess() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    if (!status_) waitpid(pid_, nullptr, 0);
  }

  std::string Output() const { return tavrel::test::ReadFile(output_); }
  std::string LogFile() const {
    const fs::path file = dir_.Path() / "data" / "MK_log.txt";
    return fs::exists(file) ? tavrel::test::ReadFile(file.string()) : std::string();
  }
  // Waits (at most `limit`) until the output holds `part`.
  bool WaitForOutput(const std::string& part, std::chrono::seconds limit = std::chrono::seconds(60)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Output().find(part) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  void Signal(int number) const { kill(pid_, number); }
  // Sends `number` to the thread named `name`. A fault that lands on a thread while it runs
  // compiled layer code is taken by the runtime for a null reference in that code, not for a
  // crash, and one on a thread of the plugin's JVM is the JVM's own to report: the thread is
  // picked by name, not by its place in the start order.
  bool SignalThread(int number, const std::string& name) const {
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task")) {
      const pid_t tid = static_cast<pid_t>(std::stol(e.path().filename().string()));
      std::string comm = tavrel::test::ReadFile((e.path() / "comm").string());
      while (!comm.empty() && comm.back() == '\n') comm.pop_back();
      if (tid != pid_ && comm == name) return syscall(SYS_tgkill, pid_, tid, number) == 0;
    }
    return false;
  }
  pid_t Pid() const { return pid_; }
  const fs::path& Folder() const { return dir_.Path(); }
  // The runtime's crash files below `folder` (not recursing).
  static int CrashFilesIn(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().rfind("mono_crash", 0) == 0) ++n;
    return n;
  }
  // The exit code once the process ended, waiting at most `limit`; none when it did not end.
  std::optional<int> WaitForExit(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
  }

 private:
  TempDir dir_;
  std::string output_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

TEST(StopSignals, LayerThatNeverReturnsIsReportedAndAStopEndsTheProcessWithTheLogWritten) {
  HostProcess host("spin");
  ASSERT_TRUE(host.WaitForOutput("without returning")) << host.Output();
  host.Signal(SIGTERM);
  const auto code = host.WaitForExit();
  ASSERT_TRUE(code) << "still running after a stop request:\n" << host.Output();
  EXPECT_EQ(*code, 128 + SIGTERM);
  const std::string out = host.Output();
  EXPECT_NE(out.find("the managed call HotFixDomain.HFHotFixMgr:UpdateA (single) has run for"), std::string::npos) << out;
  EXPECT_NE(out.find("  at Hostile.Faults:SpinForever () in "), std::string::npos) << out;
  EXPECT_NE(out.find("SIGTERM received: the host stops"), std::string::npos) << out;
  const std::string last = "tavrel-host ends without a clean stop: it did not stop within 2.0 s of SIGTERM; the managed call "
                           "HotFixDomain.HFHotFixMgr:UpdateA (single) has not returned";
  EXPECT_NE(out.find(last), std::string::npos) << out;
  const std::string log = host.LogFile();
  if (!log.empty()) {
    EXPECT_NE(log.find(last), std::string::npos) << "the log file holds the last line too";
  }
}

TEST(StopSignals, WellBehavedLayerStopsCleanlyThroughQuitAndDestroy) {
  HostProcess host("count");
  ASSERT_TRUE(host.WaitForOutput("hostile: start")) << host.Output();
  host.Signal(SIGINT);
  const auto code = host.WaitForExit();
  ASSERT_TRUE(code) << host.Output();
  EXPECT_EQ(*code, 0) << host.Output();
  const std::string out = host.Output();
  EXPECT_NE(out.find("SIGINT received: the host stops"), std::string::npos) << out;
  EXPECT_LT(out.find("hostile: quit"), out.find("hostile: destroyed")) << out;
  EXPECT_EQ(out.find("tavrel-host ends"), std::string::npos) << out;
}

TEST(StopSignals, SecondSignalEndsTheProcessAtOnce) {
  // A grace time no loaded machine reaches between the two signals, so only the second one
  // can end the process; and the first comes once the layer is stuck (a stop before its frame
  // phase spins is a clean one).
  HostProcess host("spin", 0, 120);
  ASSERT_TRUE(host.WaitForOutput("without returning")) << host.Output();
  host.Signal(SIGTERM);
  ASSERT_TRUE(host.WaitForOutput("SIGTERM received")) << host.Output();
  host.Signal(SIGINT);
  const auto code = host.WaitForExit();
  ASSERT_TRUE(code) << "the second signal did not end it:\n" << host.Output();
  EXPECT_EQ(*code, 128 + SIGTERM) << "the exit code names the first signal";
  EXPECT_NE(host.Output().find("tavrel-host ends at once on a second signal after the first of SIGTERM"), std::string::npos) << host.Output();
}

// Whether the process's socket listening on `port` is closed in programs its children run.
std::optional<bool> ListeningSocketClosedOnExec(pid_t pid, int port) {
  // The socket's inode from the TCP table, then the descriptor that holds it.
  std::ifstream table("/proc/" + std::to_string(pid) + "/net/tcp");
  char local[16];
  std::snprintf(local, sizeof local, ":%04X", port);
  std::string line, inode;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout;
    fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (state == "0A" && address.size() > 5 && address.substr(address.size() - 5) == local) break;
    inode.clear();
  }
  if (inode.empty()) return std::nullopt;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec).string() != "socket:[" + inode + "]") continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + e.path().filename().string());
    for (std::string l; std::getline(info, l);) {
      if (l.rfind("flags:", 0) == 0) return (std::stoul(l.substr(6), nullptr, 8) & O_CLOEXEC) != 0;
    }
  }
  return std::nullopt;
}

TEST(CrashReports, CrashOfADevelopmentBuildLeavesTheReportUnderTheDataRootAndThePortFree) {
  const int port = tavrel::test::FreeLoopbackPort();
  // Crashed while a layer call hangs, once the watchdog has reported it (the runtime is then
  // well past its start, which a crash report needs).
  HostProcess host("spin", port);
  ASSERT_TRUE(host.WaitForOutput("without returning")) << host.Output();
  EXPECT_EQ(ListeningSocketClosedOnExec(host.Pid(), port), std::optional<bool>(true)) << "the debugging service's socket";
  // The collector's worker: a thread of the runtime that never runs layer code.
  ASSERT_TRUE(host.SignalThread(SIGSEGV, "SGen worker")) << "no collector worker thread";
  // The runtime's reporter attaches a debugger for the native stacks, slow under a sanitizer.
  ASSERT_TRUE(host.WaitForExit(std::chrono::seconds(90))) << host.Output();
  EXPECT_EQ(HostProcess::CrashFilesIn(host.Folder()), 0) << "nothing in the working folder";
  // The runtime's reporter is cut short now and then (the output then ends at its first
  // heading); when it got as far as the managed stacks, it wrote its file.
  if (host.Output().find("Managed Stacktrace") != std::string::npos) {
    EXPECT_GE(HostProcess::CrashFilesIn(host.Folder() / "data"), 1) << host.Output();
  }
  // No helper of the crash reporter holds the port once the process is gone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool free = false;
  while (!free && std::chrono::steady_clock::now() < deadline) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (!free) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(free) << "port " << port << " still held after the crash";
}

}  // namespace
