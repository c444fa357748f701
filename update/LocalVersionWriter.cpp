/*
 * Hands file writes to one background thread through a single pending slot guarded by mutex_. The
 * thread starts with the first Write, and the destructor lets it finish a pending job before
 * joining.
 */
#include "update/LocalVersionWriter.h"

#include "content/LocalFile.h"
#include "engine/Log.h"

namespace Tavrel {

LocalVersionWriter::~LocalVersionWriter() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LocalVersionWriter::Write(std::string path, std::string bytes) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    // If A is being written while B waits and C replaces B, given_ is 2, matching the two writes
    // that land.
    if (!pending_) ++given_;  // else replaced by the newer one
    pending_ = Job{std::move(path), std::move(bytes)};
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void LocalVersionWriter::Flush() {
  std::unique_lock<std::mutex> g(mutex_);
  done_.wait(g, [&] { return landed_ >= given_; });
}

uint64_t LocalVersionWriter::Done() const {
  std::lock_guard<std::mutex> g(mutex_);
  return landed_;
}

void LocalVersionWriter::Run() {
  std::unique_lock<std::mutex> g(mutex_);
  while (true) {
    wake_.wait(g, [&] { return pending_ || stop_; });
    if (!pending_) return;  // stopping with nothing left
    Job job = std::move(*pending_);
    pending_.reset();
    // Unlocked during the disk write so that Write can return at once.
    g.unlock();
    if (const std::string fault = Common::LocalFile::Write(job.path, job.bytes, 0644, true); !fault.empty())
      engine::Debug::LogError("update check: the local version file was not written: " + fault);
    g.lock();
    // Failures count too, or Flush would wait forever.
    ++landed_;
    done_.notify_all();
  }
}

}  // namespace Tavrel
