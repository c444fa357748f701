#include "TestSupport.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace tavrel::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() /
            ("tavrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
    if (fs::create_directories(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& relative, const std::string& content) const {
  const fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

LogRecorder::LogRecorder() {
  id_ = engine::Debug::AddListener([this](const std::string& m, const std::string& st, engine::LogType t) {
    std::lock_guard<std::mutex> g(mutex_);
    entries_.push_back({m, st, t});
  });
}

LogRecorder::~LogRecorder() { engine::Debug::RemoveListener(id_); }

std::vector<LogRecorder::Entry> LogRecorder::Entries() const {
  std::lock_guard<std::mutex> g(mutex_);
  return entries_;
}

int LogRecorder::Count(engine::LogType type, const std::string& part) const {
  std::lock_guard<std::mutex> g(mutex_);
  int n = 0;
  for (const auto& e : entries_)
    if (e.type == type && e.message.find(part) != std::string::npos) ++n;
  return n;
}

bool LogRecorder::Contains(const std::string& part) const {
  std::lock_guard<std::mutex> g(mutex_);
  for (const auto& e : entries_)
    if (e.message.find(part) != std::string::npos) return true;
  return false;
}

EngineHarness::EngineHarness(engine::EngineOptions options) {
  options.persistentDataPath = persistent_.Str();
  options.streamingAssetsPath = streaming_.Str();
  engine_ = std::make_unique<engine::Engine>(std::move(options));
}

void EngineHarness::StepFrames(int count, double seconds) {
  for (int i = 0; i < count; ++i) engine_->Step(seconds);
}

}  // namespace tavrel::test
