#include "S3rverServer.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "ChildProcess.h"
#include "NginxServer.h"

namespace tavrel::test {

namespace fs = std::filesystem;

std::string S3rverServer::Program() {
  std::string prefix;
  if (const char* p = std::getenv("TAVREL_NPM_PREFIX"); p && *p) {
    prefix = p;
  } else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
    prefix = std::string(cache) + "/tavrel/npm";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    prefix = std::string(home) + "/.cache/tavrel/npm";
  }
  const std::string program = prefix + "/node_modules/.bin/s3rver";
  return !prefix.empty() && ::access(program.c_str(), X_OK) == 0 ? program : std::string();
}

S3rverServer::S3rverServer(std::string bucket) : bucket_(std::move(bucket)) {
  const std::string program = Program();
  if (program.empty()) throw std::runtime_error("s3rver is not installed (deps/install puts it into the npm prefix)");
  // A port taken between the look-up and the peer's bind makes it exit; try again.
  for (int attempt = 0; attempt < 5; ++attempt)
    if (Start(program)) return;
  throw std::runtime_error("s3rver did not start: " + Output());
}

S3rverServer::~S3rverServer() { StopChild(pid_); }

bool S3rverServer::Start(const std::string& program) {
  port_ = FreeLoopbackPort();
  const fs::path data = dir_.Path() / ("data-" + std::to_string(port_));
  fs::create_directories(data);
  pid_ = SpawnLogged({program, "--directory", data.string(), "--address", "127.0.0.1", "--port", std::to_string(port_), "--silent",
                      "--configure-bucket", bucket_},
                     dir_.Path() / "output.log");
  if (pid_ < 0) throw std::runtime_error("cannot start " + program);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReapWithin(pid_, std::chrono::milliseconds(0))) {  // it gave up (the port was taken)
      pid_ = -1;
      return false;
    }
    if (LoopbackAnswers(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  StopChild(pid_);
  throw std::runtime_error("s3rver did not answer within 30 s: " + Output());
}

std::string S3rverServer::Endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string S3rverServer::ObjectUrl(const std::string& key) const { return Endpoint() + "/" + bucket_ + "/" + key; }

std::string S3rverServer::Output() const { return ReadFile(dir_.Path() / "output.log"); }

}  // namespace tavrel::test
