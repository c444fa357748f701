#include "services/LogCollector.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/Application.h"

namespace Tavrel {

LogCollector::LogCollector(bool isPlaying) {
  if (!isPlaying) return;
  filePath_ = engine::Application::PersistentDataPath() + kFileName;
  std::error_code ec;
  std::filesystem::remove(filePath_, ec);  // a missing file is the usual case
  listenerId_ = engine::Debug::AddListener(
      [this](const std::string& message, const std::string& trace, engine::LogType type) { HandleMessage(message, trace, type); });
}

LogCollector::~LogCollector() {
  // Once this returns no delivery is under way: the log delivers under the lock it takes.
  if (listenerId_) engine::Debug::RemoveListener(listenerId_);
}

std::string LogCollector::EntryText(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
  switch (type) {
    case engine::LogType::Error: return "Error: " + logString + "\n stack trace: " + stackTrace + "\n";
    case engine::LogType::Assert: return "Assert: " + logString + "\n stack trace: " + stackTrace + "\n";
    case engine::LogType::Warning: return "Warning: " + logString + "\n";
    case engine::LogType::Log: return "Log: " + logString + "\n";
    case engine::LogType::Exception: return "Exception: " + logString + "\n stack trace: " + stackTrace + "\n";
  }
  return "Default: " + logString + "\n";
}

void LogCollector::HandleMessage(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
  if (logString.empty() || filePath_.empty()) return;
  std::string entry = EntryText(logString, stackTrace, type);
  bool upload = type == engine::LogType::Error || type == engine::LogType::Assert;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (type == engine::LogType::Exception && exceptionSeen_.insert(entry).second) {
      exceptionInfo_.push_back(entry);
      upload = true;
    }
    _Append(entry);
  }
  // Outside the lock: a reporter that logs comes back here.
  if (upload && ReportAC) ReportAC(entry);
}

void LogCollector::SaveLog2File(const std::string& logString, bool /*upload*/) {
  if (filePath_.empty()) return;
  std::lock_guard<std::mutex> guard(lock_);
  _Append(logString);
}

void LogCollector::GameEnd() { engine::Debug::Log(kGameEndMessage); }

std::vector<std::string> LogCollector::ExceptionInfo() const {
  std::lock_guard<std::mutex> guard(lock_);
  return exceptionInfo_;
}

// Opened, written and closed per entry: no writer stays open between entries, so the file is
// whole up to the last entry whatever happens to the process.
void LogCollector::_Append(const std::string& logString) {
  std::string text;
  text.reserve(logString.size() + 1);
  text.append(logString).push_back('\n');
  const char* problem = nullptr;
  int error = 0;
  const int fd = ::open(filePath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = "cannot open";
    error = errno;
  } else {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        problem = "cannot write";
        error = n < 0 ? errno : ENOSPC;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && !problem) {
      problem = "cannot close";
      error = errno;
    }
  }
  if (!problem) {
    writeFailing_ = false;
    return;
  }
  // Straight to the console: through the engine's log the warning would come back here.
  if (!writeFailing_) {
    std::fprintf(stderr, "[Warning] log file %s \"%s\": %s; entries are dropped until it works again\n", problem, filePath_.c_str(),
                 std::strerror(error));
  }
  writeFailing_ = true;
}

}  // namespace Tavrel
