// The bulk downloader: batches of files, each a list of source URLs and a parallel list of
// destination files, fetched with a bounded number of transfers at a time and retried until
// every file has arrived. A batch is registered under a key; while it runs, another batch with
// the same key is refused. The main-thread helper owns the one instance, given to it with
// AttachTo, and hands it its batches through the BatchDownloader seam.
//
// Transfer modes, chosen per AddDownLoad (the latest choice governs every batch):
//   0  blocking request on a worker of the pool, streamed to the file in 40,960-byte chunks;
//      a retry asks for the rest of a partial file with a byte range;
//   1  engine web request from byte 0 on every attempt (the body goes to the partial file as
//      it arrives, off the main thread, and takes the destination's place at the end); reports
//      each file's progress to TestProgressAC (the fraction while it runs, 1 on success, 0 on
//      failure);
//   2  a HEAD for the size, then an engine web request for the missing byte range (its last
//      byte is the file's last, total - 1), written as it arrives; a retry resumes after the
//      bytes already there.
// In modes 1 and 2 a batch's requests form one transfer group of threadCount places, and up
// to kQueuedAhead more files wait in it: a transfer that ends hands its place to the next file
// at once on the network thread, so small files do not each wait for a frame to start. The
// bound on transfers at a time holds at the network; the routines of the waiting files
// report a progress of 0 until their turn.
//
// Files: every destination of a batch (and a partial file beside it) is deleted when the batch
// starts. Bytes are written to UtilityWeb::PartFilePath(destination) (a short name, so any
// destination name that fits its folder works) and moved onto the destination only when the
// file is whole, so a destination is never seen cut short, and an error page never lands in a
// file. A transfer succeeds only on 200, or 206 for the bytes asked: a 304 or a redirect that
// was not followed is a failure. The first answer that names the file's length (a Content-Length,
// a Content-Range, mode 2's HEAD) fixes it for the batch: a file of another length, or an answer
// naming another, fails. A server that answers a range with the whole file (200) gets that body
// written from byte 0; a partial file that already holds every byte is taken as complete when
// the server says so (416 naming that size, and it is the size announced, if any was).
//
// Failures: a failed file is retried without limit, each time after a growing delay
// (kRetryDelayFirst, doubling, at most kRetryDelayMax, counted in unscaled time) during which
// its place goes to the other files of the batch; every kStillFailingEvery failures in a row
// it is named in a warning. The batch's actions hear only of successes. A batch whose
// destination climbs out of its folder (".."), or lies behind a symbolic link inside the
// content folder (UtilityWeb::CheckDestination), or whose source is no URL that can be sent
// (engine::CheckUrl), is refused with an error line; a URL with spaces is sent encoded.
// A batch without files completes at the next frame of the pool. Transfers to one host are
// never queued behind a connection limit: the curl transport allows 100 connections a host by
// default, and mode 0's clients are made with that limit.
//
// Thread rules: main thread only. Mode-0 transfers run on the pool's workers and touch only
// their own file and request; their completions come back through the pool's queue. Mode-1 and
// mode-2 transfers are routines of the main-thread helper and are counted when they end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Routine.h"
#include "engine/web/CurlOptions.h"
#include "scheduling/BatchDownloader.h"
#include "update/DownLoadInfo.h"

namespace engine {
class WebTransferGroup;
}
namespace engine::web {
class BlockingClient;
}

namespace Common {

class CoroutineHelper;
class ThreadMgr;

class DownLoadHelper final : public BatchDownloader {
 public:
  static constexpr int64_t kChunkBytes = 40960;
  static constexpr double kRetryDelayFirst = 0.25;
  static constexpr double kRetryDelayMax = 30.0;
  // When the pool has no free worker for a mode-0 file, the batch looks again after this.
  static constexpr double kPoolRetryDelay = 0.1;
  // A file that has failed this many times in a row says so in the log, and again after each
  // as many more: the batch goes on retrying it, and the log shows why the batch has not ended.
  static constexpr int32_t kStillFailingEvery = 10;
  // Files of a mode-1 or mode-2 batch started beyond its threadCount, waiting in its transfer
  // group: enough for the network to go through a frame's worth of small files on loopback
  // at 200 frames a second, few enough to keep their requests' memory small.
  static constexpr int32_t kQueuedAhead = 96;

  using ProgressAction = std::function<void(const std::string&, float)>;
  // The shared per-file progress listener (source URL, progress), called on the main thread.
  static inline ProgressAction TestProgressAC;
  // Hears of every failed transfer (source URL, failures of that file in a row), on the main
  // thread, before its retry is arranged.
  using FailureAction = std::function<void(const std::string&, int32_t)>;
  static inline FailureAction FailureAC;

  // Transfers start as routines of `owner`, or on the pool on its object (mode 0).
  explicit DownLoadHelper(CoroutineHelper& owner);
  // Stops the mode-0 transfers still running (their workers see an aborted request).
  ~DownLoadHelper() override;
  // Makes the downloader of `owner` and hands it over (the helper owns it from then on).
  static DownLoadHelper& AttachTo(CoroutineHelper& owner);
  DownLoadHelper(const DownLoadHelper&) = delete;
  DownLoadHelper& operator=(const DownLoadHelper&) = delete;

  // Registers and starts a batch in mode dType; false (with nothing started) when a batch
  // with this key is still running, or when the batch is unusable (logged).
  bool AddDownLoad(const std::string& key, std::shared_ptr<DownLoadInfo> info, int32_t dType);
  // The same batch, put together from its parts.
  bool AddBatch(const std::string& key, std::vector<std::string> srcPath, std::vector<std::string> desPath, BatchProgressAction progressAC,
                std::function<void()> completeAC, int32_t threadCount, int32_t mode) override;

  // Settings of the blocking client of mode 0 (certificate bundle and the like); its time-outs
  // are the downloader's own. Until set, those of the engine's http transport.
  void SetClientOptions(engine::web::CurlOptions options) { _clientOptions = std::move(options); }

  // Stops the running batch of `key`, if any: no file of it starts again and none of its
  // actions is called again (a transfer under way ends by itself, into its partial file or its
  // destination). The key is free for a new batch at once.
  void Cancel(const std::string& key);

  // The running batch of a key; null when there is none.
  std::shared_ptr<DownLoadInfo> Batch(const std::string& key) const;
  const std::vector<std::string>& Keys() const { return _keys; }
  int32_t DownloadType() const { return _downloadType; }
  // The pause before retry number `failures` (1 for the first) of a file.
  static double RetryDelay(int32_t failures);

 private:
  // The blocking clients of running mode-0 transfers, so the destructor can stop them.
  struct Clients {
    std::mutex mutex;
    std::set<engine::web::BlockingClient*> running;
    bool stopping = false;
  };

  // Counts the downloader's own calls under way (see _DownLoad1).
  struct Busy {
    explicit Busy(int32_t& depth) : depth_(depth) { ++depth_; }
    ~Busy() { --depth_; }
    int32_t& depth_;
  };

  void _StartDownLoad(const std::string& key);
  bool _DownLoad(const std::string& key, size_t index);
  void _DownLoad1(const std::string& key, size_t index);
  void _Check(const std::string& key);
  void _UpdateP(const std::string& key, size_t index, bool isSucc);
  engine::Routine _CheckLater(std::string key, double seconds, std::shared_ptr<DownLoadInfo> info, int64_t index);
  ThreadMgr& Pool() const;

  // The transfers; `length` is the file's announced length, which they fill in and hold the
  // file to.
  static bool _DownloadElevation(const std::string& url, const std::string& filePath, const engine::web::CurlOptions& options,
                                 Clients& clients, AnnouncedLength& length);
  static engine::Routine _DownloadWebRequestProgress(std::string url, std::string filePath, std::function<void(bool)> ac,
                                                     std::shared_ptr<engine::WebTransferGroup> group, std::shared_ptr<AnnouncedLength> length);
  static engine::Routine _DownloadWebRequest2(std::string url, std::string filePath, std::function<void(bool)> ac,
                                              std::shared_ptr<engine::WebTransferGroup> group, std::shared_ptr<AnnouncedLength> length);
  // The transfer group of a batch's mode-1 and mode-2 requests, made when first needed.
  std::shared_ptr<engine::WebTransferGroup> _Group(const std::string& key, const DownLoadInfo& info);

  CoroutineHelper& _owner;
  std::unordered_map<std::string, std::shared_ptr<DownLoadInfo>> _dic;
  std::unordered_map<std::string, std::shared_ptr<engine::WebTransferGroup>> _groups;  // by key, while the batch runs
  std::vector<std::string> _keys;
  int32_t _downloadType = 1;
  int32_t _busy = 0;
  std::optional<engine::web::CurlOptions> _clientOptions;
  std::shared_ptr<Clients> _clients = std::make_shared<Clients>();
  // Completions and timers that outlive this downloader find it expired.
  std::shared_ptr<DownLoadHelper*> _alive = std::make_shared<DownLoadHelper*>(this);
};

}  // namespace Common
