#include "update/DownLoadHelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "engine/GameObject.h"  // Component::GetComponent
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/web/BlockingClient.h"
#include "engine/web/CurlTransport.h"
#include "engine/web/WriteBack.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/ThreadMgr.h"
#include "util/AppDevice.h"
#include "util/UtilityWeb.h"

namespace Common {

namespace fs = std::filesystem;
using engine::Debug;

namespace {

std::string Errno() { return std::strerror(errno); }

// Moves `count` bytes at `from` to the start of the file and cuts the file after them: the
// whole body that a server sent instead of the asked range, after the partial bytes.
bool MoveToFront(int fd, int64_t from, int64_t count) {
  std::vector<uint8_t> buffer(DownLoadHelper::kChunkBytes);
  for (int64_t done = 0; done < count;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(count - done, static_cast<int64_t>(buffer.size())));
    const ssize_t got = ::pread(fd, buffer.data(), want, from + done);
    if (got <= 0 || ::pwrite(fd, buffer.data(), static_cast<size_t>(got), done) != got) return false;
    done += got;
  }
  return ::ftruncate(fd, count) == 0;
}

// The blocking client of this worker thread, kept between files so its connections are reused;
// made again when the settings change or after it was aborted.
engine::web::BlockingClient& WorkerClient(const engine::web::CurlOptions& options) {
  struct Kept {
    engine::web::CurlOptions options;
    std::unique_ptr<engine::web::BlockingClient> client;
  };
  thread_local Kept kept;
  if (!kept.client || kept.client->Aborted() || kept.options != options) {
    kept.client.reset();  // its connections close before the new one opens any
    kept.client = std::make_unique<engine::web::BlockingClient>(options);
    kept.options = options;
  }
  return *kept.client;
}

// Appends the body through one buffer of kChunkBytes, written whenever it is full; the disk is
// asked to write it out as it goes (WriteBack).
class ChunkWriter {
 public:
  explicit ChunkWriter(int fd) : fd_(fd), writeBack_(fd, ::lseek(fd, 0, SEEK_END)) { buffer_.reserve(DownLoadHelper::kChunkBytes); }
  bool Add(const uint8_t* data, size_t size) {
    while (size > 0) {
      const size_t take = std::min(size, static_cast<size_t>(DownLoadHelper::kChunkBytes) - buffer_.size());
      buffer_.insert(buffer_.end(), data, data + take);
      data += take;
      size -= take;
      if (buffer_.size() == static_cast<size_t>(DownLoadHelper::kChunkBytes) && !Flush()) return false;
    }
    return true;
  }
  bool Flush() {
    for (size_t done = 0; done < buffer_.size();) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = Errno();
        return false;
      }
      done += static_cast<size_t>(n);
    }
    writeBack_.Wrote(buffer_.size());
    buffer_.clear();
    return true;
  }
  void StartWriteBack() { writeBack_.Start(); }
  const std::string& Error() const { return error_; }

 private:
  int fd_;
  engine::web::WriteBack writeBack_;
  std::vector<uint8_t> buffer_;
  std::string error_;
};

}  // namespace

DownLoadHelper::DownLoadHelper(CoroutineHelper& owner) : _owner(owner) {}

DownLoadHelper& DownLoadHelper::AttachTo(CoroutineHelper& owner) {
  auto made = std::make_unique<DownLoadHelper>(owner);
  DownLoadHelper& loader = *made;
  owner.SetDownloader(std::move(made));
  return loader;
}

bool DownLoadHelper::AddBatch(const std::string& key, std::vector<std::string> srcPath, std::vector<std::string> desPath,
                              BatchProgressAction progressAC, std::function<void()> completeAC, int32_t threadCount, int32_t mode) {
  auto info = std::make_shared<DownLoadInfo>();
  info->srcPath = std::move(srcPath);
  info->desPath = std::move(desPath);
  info->updateAC = std::move(progressAC);
  info->completeAC = std::move(completeAC);
  info->threadCount = threadCount;
  return AddDownLoad(key, std::move(info), mode);
}

DownLoadHelper::~DownLoadHelper() {
  std::lock_guard<std::mutex> g(_clients->mutex);
  _clients->stopping = true;
  for (engine::web::BlockingClient* client : _clients->running) client->Abort();
}

double DownLoadHelper::RetryDelay(int32_t failures) {
  const int32_t doublings = std::clamp(failures - 1, 0, 30);
  return std::min(kRetryDelayMax, kRetryDelayFirst * std::ldexp(1.0, doublings));
}

std::shared_ptr<DownLoadInfo> DownLoadHelper::Batch(const std::string& key) const {
  auto it = _dic.find(key);
  return it == _dic.end() ? nullptr : it->second;
}

void DownLoadHelper::Cancel(const std::string& key) {
  // Completions and timers of the batch find another record (or none) under its key and drop out.
  if (auto it = _dic.find(key); it != _dic.end()) it->second = nullptr;
  _groups.erase(key);
}

ThreadMgr& DownLoadHelper::Pool() const {
  ThreadMgr* pool = _owner.GetComponent<ThreadMgr>();
  if (!pool) pool = ThreadMgr::Instance();
  if (!pool) throw std::logic_error("the bulk downloader needs the worker pool (ThreadMgr) on its object");
  return *pool;
}

bool DownLoadHelper::AddDownLoad(const std::string& key, std::shared_ptr<DownLoadInfo> info, int32_t dType) {
  _downloadType = dType;
  if (!info) {
    Debug::LogError("download batch \"" + key + "\" refused: it has no record");
    return false;
  }
  if (info->srcPath.size() != info->desPath.size()) {
    Debug::LogError("download batch \"" + key + "\" refused: " + std::to_string(info->srcPath.size()) + " sources but " +
                    std::to_string(info->desPath.size()) + " destinations");
    return false;
  }
  for (const std::string& des : info->desPath) {
    if (const std::string problem = UtilityWeb::CheckDestination(des); !problem.empty()) {
      Debug::LogError("download batch \"" + key + "\" refused: " + problem);
      return false;
    }
  }
  // A source that can never be sent would be retried for ever: refused once, here.
  for (const std::string& src : info->srcPath) {
    if (const std::string problem = engine::CheckUrl(src); !problem.empty()) {
      Debug::LogError("download batch \"" + key + "\" refused: " + problem);
      return false;
    }
  }
  const size_t count = info->srcPath.size();
  info->downloaded.assign(count, false);
  auto it = _dic.find(key);
  if (it != _dic.end()) {
    if (it->second) return false;
    it->second = info;
  } else {
    _dic.emplace(key, info);
    _keys.push_back(key);
  }
  info->completeCount = 0;
  info->failures.assign(count, 0);
  info->lengths.clear();
  for (size_t i = 0; i < count; ++i) info->lengths.push_back(std::make_shared<AnnouncedLength>());
  info->waitingRetry.assign(count, false);
  info->running = 0;
  if (info->threadCount < 1) {
    Debug::LogWarning("download batch \"" + key + "\": " + std::to_string(info->threadCount) + " transfers at a time is taken as 1");
    info->threadCount = 1;
  }
  _StartDownLoad(key);
  return true;
}

void DownLoadHelper::_StartDownLoad(const std::string& key) {
  const std::shared_ptr<DownLoadInfo> info = Batch(key);
  _groups.erase(key);
  if (_downloadType == 0) Pool().SetMaxThreadCount(info->threadCount);
  for (const std::string& des : info->desPath) {
    for (const std::string& path : {des, UtilityWeb::PartFilePath(des)}) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(path, ec)) && !fs::remove(path, ec))
        Debug::LogWarning("download: cannot delete the old file " + path + " (" + ec.message() + ")");
    }
  }
  if (info->srcPath.empty()) {
    // Nothing to transfer: the batch completes at the pool's next frame, like any other.
    std::weak_ptr<DownLoadHelper*> alive = _alive;
    const int32_t id = Pool().GetActionIdOfOther([this, alive, key, info](int32_t) {
      if (alive.lock() && Batch(key) == info) _UpdateP(key, SIZE_MAX, false);
    });
    Pool().EnqueueComplete(id);
    return;
  }
  _Check(key);
}

void DownLoadHelper::_Check(const std::string& key) {
  const std::shared_ptr<DownLoadInfo> info = Batch(key);
  if (!info) return;
  const Busy busy(_busy);
  const size_t count = info->srcPath.size();
  // Modes 1 and 2 start more files than run: the extra ones wait in the batch's transfer group.
  const int32_t limit = _downloadType == 0 ? info->threadCount : info->threadCount + kQueuedAhead;
  // One pass over the files: those before `index` were looked at and stay unavailable.
  for (size_t index = 0; info->running < limit; ++index) {
    while (index < count && (info->downloaded[index] || info->waitingRetry[index])) ++index;
    if (index == count) return;
    if (_downloadType == 0) {
      info->downloaded[index] = _DownLoad(key, index);
      if (!info->downloaded[index]) {
        // The pool is full (it serves others too): look again shortly.
        _owner.DoCoroutine(_CheckLater(key, kPoolRetryDelay, info, -1));
        return;
      }
    } else {
      _DownLoad1(key, index);
    }
    ++info->running;
  }
}

bool DownLoadHelper::_DownLoad(const std::string& key, size_t index) {
  const std::shared_ptr<DownLoadInfo> info = Batch(key);
  const std::string src = info->srcPath[index], des = info->desPath[index];
  UtilityWeb::MakeFolderOf(des);
  auto outcome = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<DownLoadHelper*> alive = _alive;
  const int32_t id = Pool().ThreadFunc(
      [src, des, outcome, options = _clientOptions.value_or(engine::web::InstalledCurlOptions()), clients = _clients,
       length = info->lengths[index]] {
        outcome->store(_DownloadElevation(src, des, options, *clients, *length));
        return true;
      },
      0, [this, alive, key, index, info, outcome](int32_t) {
        if (alive.lock() && Batch(key) == info) _UpdateP(key, index, outcome->load());
      },
      false, 100);
  return id != -1;
}

void DownLoadHelper::_DownLoad1(const std::string& key, size_t index) {
  const std::shared_ptr<DownLoadInfo> info = Batch(key);
  const std::string src = info->srcPath[index], des = info->desPath[index];
  std::weak_ptr<DownLoadHelper*> alive = _alive;  // the transfers make the destination's folder
  auto complete = [this, alive, key, index, info](bool ok) {
    if (alive.lock() && Batch(key) == info) _UpdateP(key, index, ok);
  };
  info->downloaded[index] = true;
  // The transfer ends in a routine of the main-thread helper, so its completion is counted
  // there and then, and the next file starts in the same frame. A transfer that ends while
  // the batch is being worked on (it failed to start) is counted at the pool's next update;
  // until then its flag stays set, so the same pass does not start it again and again.
  auto ac = [alive, info, index, complete](bool ok) {
    const auto self = alive.lock();
    if (!self) return;
    DownLoadHelper& helper = **self;
    if (helper._busy == 0) {
      complete(ok);
      return;
    }
    ThreadMgr& pool = helper.Pool();
    pool.EnqueueComplete(pool.GetActionIdOfOther([complete, ok](int32_t) { complete(ok); }));
  };
  auto failed = ac;
  try {
    std::shared_ptr<engine::WebTransferGroup> group = _Group(key, *info);
    std::shared_ptr<AnnouncedLength> length = info->lengths[index];
    _owner.DoCoroutine2(_downloadType == 2 ? _DownloadWebRequest2(src, des, std::move(ac), std::move(group), std::move(length))
                                           : _DownloadWebRequestProgress(src, des, std::move(ac), std::move(group), std::move(length)));
  } catch (const std::exception& e) {
    // Counted as a failed transfer, so the file is tried again later.
    Debug::Log(std::string("download of ") + src + " could not start: " + e.what());
    failed(false);
  }
}

std::shared_ptr<engine::WebTransferGroup> DownLoadHelper::_Group(const std::string& key, const DownLoadInfo& info) {
  std::shared_ptr<engine::WebTransferGroup>& group = _groups[key];
  if (!group) group = std::make_shared<engine::WebTransferGroup>(static_cast<size_t>(info.threadCount));
  return group;
}

void DownLoadHelper::_UpdateP(const std::string& key, size_t index, bool isSucc) {
  const std::shared_ptr<DownLoadInfo> info = Batch(key);
  if (!info) return;
  std::exception_ptr failure;
  {
    const Busy busy(_busy);
    std::lock_guard<std::mutex> g(info->lock);
    const size_t count = info->srcPath.size();
    if (index < count) {
      --info->running;
      if (isSucc) {
        info->downloaded[index] = true;
        info->failures[index] = 0;
        info->completeCount = std::min(info->completeCount + 1, static_cast<int32_t>(count));
        try {
          if (info->updateAC) info->updateAC(static_cast<float>(info->completeCount) / static_cast<float>(count), info->srcPath[index]);
        } catch (...) {
          failure = std::current_exception();
        }
      } else {
        // Retried after a pause that grows with each failure; the other files use its place meanwhile.
        info->downloaded[index] = false;
        info->waitingRetry[index] = true;
        const int32_t failures = ++info->failures[index];
        if (failures % kStillFailingEvery == 0)
          Debug::LogWarning("download batch \"" + key + "\": " + info->srcPath[index] + " has failed " + std::to_string(failures) +
                            " times in a row and is still being retried (the lines before say why)");
        try {
          if (FailureAC) FailureAC(info->srcPath[index], failures);
        } catch (...) {
          failure = std::current_exception();
        }
        _owner.DoCoroutine(_CheckLater(key, RetryDelay(failures), info, static_cast<int64_t>(index)));
      }
    }
    // A failing action does not hold up the batch: the next transfer and the completion
    // still happen, and the failure reaches the caller afterwards.
    try {
      _Check(key);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    if (info->completeCount >= static_cast<int32_t>(count)) {
      try {
        if (info->completeAC) info->completeAC();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
      _dic[key] = nullptr;
      _groups.erase(key);
    }
  }
  if (failure) std::rethrow_exception(failure);
}

engine::Routine DownLoadHelper::_CheckLater(std::string key, double seconds, std::shared_ptr<DownLoadInfo> info, int64_t index) {
  std::weak_ptr<DownLoadHelper*> alive = _alive;
  co_await engine::WaitForRealSeconds(seconds);
  if (!alive.lock() || Batch(key) != info) co_return;
  if (index >= 0) info->waitingRetry[static_cast<size_t>(index)] = false;
  _Check(key);
}

bool DownLoadHelper::_DownloadElevation(const std::string& url, const std::string& filePath, const engine::web::CurlOptions& options,
                                        Clients& clients, AnnouncedLength& length) {
  const std::string part = UtilityWeb::PartFilePath(filePath);
  std::string error;
  const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = "cannot open " + part + " (" + Errno() + ")";
  } else {
    const int64_t had = ::lseek(fd, 0, SEEK_END);
    const int64_t asked = had >= 1 ? had : -1;
    engine::web::CurlOptions o = options;
    o.maxHostConnections = 100;
    o.connectTimeoutSeconds = 3.1;  // the time an answer may take to begin
    o.stallTimeoutSeconds = 3.0;    // the time a read may wait for bytes
    engine::web::BlockingClient& client = WorkerClient(o);
    {
      std::lock_guard<std::mutex> g(clients.mutex);
      if (clients.stopping) client.Abort();
      clients.running.insert(&client);
    }
    ChunkWriter writer(fd);
    const engine::web::BlockingClient::Result result =
        client.Get({.url = url, .rangeFirst = asked}, [&writer](const uint8_t* data, size_t size) { return writer.Add(data, size); });
    {
      std::lock_guard<std::mutex> g(clients.mutex);
      clients.running.erase(&client);
    }
    const bool flushed = writer.Flush();
    writer.StartWriteBack();
    error = !writer.Error().empty() ? "cannot write " + part + " (" + writer.Error() + ")" : result.error;
    const long code = result.responseCode;
    const std::string refused = engine::CheckDownloadAnswer(code, asked, result.Header("Content-Range"), url);
    std::string conflict = length.Take(AnnouncedLength::Of(code, result.headers), url);
    int64_t keep = -1;  // where the partial file is cut back to; -1: as it stands
    if (had > 0 && code == 416) {
      engine::ContentRange range;
      engine::ParseContentRange(result.Header("Content-Range"), range);
      const int64_t known = length.Get();
      if (range.size == had && (known < 0 || known == had)) {
        error.clear();  // the partial file already holds every byte
      } else {
        keep = 0;
        error += known >= 0 && range.size == had ? " (it names the partial file's " + std::to_string(had) + " bytes as the whole, where " +
                                                       std::to_string(known) + " were announced; it starts over)"
                                                 : " (the partial file does not fit the server's file; it starts over)";
      }
    } else if (!refused.empty()) {
      if (error.empty()) error = refused;
      keep = had;  // whatever such an answer appended goes again
    } else if (had > 0 && code == 200) {
      // The server ignored the range and sent the whole file after the partial bytes.
      if (!flushed) {
        keep = had;
      } else if (!MoveToFront(fd, had, result.bodyBytes) && error.empty()) {
        error = "cannot write " + part + " (" + Errno() + ")";
      }
    }
    if (!conflict.empty()) {
      // The server's file is not the one begun: what is there goes.
      keep = 0;
      if (error.empty()) error = std::move(conflict);
    }
    const int64_t size = ::lseek(fd, 0, SEEK_END);
    if (error.empty() && length.Get() >= 0 && size != length.Get()) {
      error = part + " holds " + std::to_string(size) + " bytes, not the " + std::to_string(length.Get()) + " announced: " + url;
      if (size > length.Get()) keep = 0;  // more than the file has: none of it can be trusted
    }
    if (keep >= 0 && ::ftruncate(fd, keep) != 0) error += "; " + part + " cannot be cut back (" + Errno() + ")";
    if (::close(fd) != 0 && error.empty()) error = "cannot write " + part + " (" + Errno() + ")";
  }
  if (error.empty()) error = UtilityWeb::FinishPartFile(filePath);
  if (error.empty()) return true;
  Debug::Log(UtilityWeb::kDownloadError + error);
  Debug::Log("文件：" + url + " 下载失败!");
  return false;
}

engine::Routine DownLoadHelper::_DownloadWebRequestProgress(std::string url, std::string filePath, std::function<void(bool)> ac,
                                                            std::shared_ptr<engine::WebTransferGroup> group,
                                                            std::shared_ptr<AnnouncedLength> length) {
  // Made apart from the co_await: this compiler destroys temporaries of a co_await expression twice.
  engine::Routine download = UtilityWeb::_DownloadToFile(
      url, std::move(filePath), std::move(ac),
      [url](float progress) {
        if (TestProgressAC) TestProgressAC(url, progress);
      },
      engine::LogType::Warning, std::move(group), std::move(length));
  co_await std::move(download);
}

engine::Routine DownLoadHelper::_DownloadWebRequest2(std::string url, std::string filePath, std::function<void(bool)> ac,
                                                     std::shared_ptr<engine::WebTransferGroup> group, std::shared_ptr<AnnouncedLength> length) {
  auto head = std::make_shared<engine::WebRequest>("HEAD", url);
  head->SetGroup(group);
  std::string error = UtilityWeb::SendRequest(head);
  int64_t total = -1;
  if (error.empty()) {
    co_await engine::WaitForRequest(head);
    error = head->Error();
    if (error.empty() && head->ResponseCode() != 200)
      error = "the answer to HEAD is " + std::to_string(head->ResponseCode()) + ", not 200, so it gives no size";
    if (error.empty() && (total = engine::ParseContentLength(head->GetResponseHeader("Content-Length"))) < 0)
      error = "the answer to HEAD has no usable Content-Length (\"" + head->GetResponseHeader("Content-Length") + "\")";
    if (error.empty()) error = length->Take(total, url);
  }
  head.reset();
  UtilityWeb::MakeFolderOf(filePath);
  if (!error.empty() || total < 0) {
    Debug::LogWarning(UtilityWeb::kDownloadError + url + "\n" + error);
    co_await engine::WaitForRealSeconds(AppDevice::GetRandomFloat(0.5f, 1.5f));
    if (ac) ac(false);
    co_return;
  }

  const std::string part = UtilityWeb::PartFilePath(filePath);
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  int64_t had = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_END);
  if (had > 0) Debug::Log("断点续传：" + filePath);
  if (had > total) {
    Debug::LogWarning("download: " + part + " holds more than the " + std::to_string(total) + " bytes of " + url + "; it starts over");
    had = ::ftruncate(fd, 0) == 0 ? 0 : -1;
  }
  if (fd >= 0) ::close(fd);
  if (had < 0) error = "cannot open " + part + " (" + Errno() + ")";

  if (error.empty() && had < total) {
    auto get = engine::WebRequest::Get(url);
    get->SetGroup(group);
    get->SetRange(had, total - 1);  // a range's last byte is inclusive
    // The transport cuts off again what an answer for other bytes wrote.
    get->SetDownloadFile(part, had);
    get->SetExpectedLength(total);
    error = UtilityWeb::SendRequest(get);
    if (error.empty()) {
      co_await engine::WaitForRequest(get);
      error = get->Error();
      if (std::string conflict = length->Take(AnnouncedLength::Of(get->ResponseCode(), get->ResponseHeaders()), url); error.empty())
        error = std::move(conflict);
    }
  }
  if (!error.empty()) Debug::LogWarning(UtilityWeb::kDownloadError + url + "\n" + error);
  bool whole = error.empty() && UtilityWeb::FileSize(part) == total;
  if (whole) {
    if (const std::string moved = UtilityWeb::FinishPartFile(filePath); !moved.empty()) {
      Debug::LogWarning(UtilityWeb::kDownloadError + url + "\n" + moved);
      whole = false;
    }
  }
  if (ac) ac(whole);
}

}  // namespace Common
