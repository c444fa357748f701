// The program end to end: a stepped run boots, drops the boot scene after half a second
// of frames and exits 0; bad settings stop start-up with one clear line and exit code 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "TestSupport.h"

using tavrel::test::TempDir;

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

RunResult RunHost(const std::string& args) {
  RunResult r;
  const std::string command = std::string("'") + TAVREL_HOST_BINARY + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(Runner, SteppedRunDropsTheBootSceneAfterHalfASecondAndExitsZero) {
  TempDir data;
  const auto r = RunHost("--frames 100 --fps 60 --data-root '" + data.Str() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("scene \"QuendaWearTV\" loaded at frame 2"), std::string::npos) << r.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.output, m, std::regex("scene \"Start\" unloaded at frame (\\d+), time ([0-9.]+) s"))) << r.output;
  // The main scene starts in frame 2 (1/30 s); the unload is asked 0.5 s later, in frame 32,
  // and runs at the start of frame 33.
  EXPECT_EQ(m[1], "33");
  EXPECT_NEAR(std::stod(m[2]), 33.0 / 60, 1e-5);
  EXPECT_TRUE(std::filesystem::is_directory(data.Path()));
}

TEST(Runner, BadStartUpEndsWithOneClearLine) {
  TempDir data;
  const auto missing = RunHost("--frames 1 --data-root '" + data.Str() + "' --settings '" + data.Str() + "/none.toml'");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find(data.Str() + "/none.toml"), std::string::npos) << missing.output;

  const auto badFlag = RunHost("--frames x");
  EXPECT_EQ(badFlag.exitCode, 2);
  EXPECT_NE(badFlag.output.find("--frames: \"x\" is not a number"), std::string::npos) << badFlag.output;
}
