// The update check of the update screen: reads the packed inner version file, then the
// server's version files (standard layout: redirect version file, then the version file of the
// version it names; vendor layout: map-version file, the vendor resource service, then
// "1003/10033"), compares the server's file map with the local version file, hands every
// changed file to the bulk downloader and records each completed file in the local version
// file, so an interrupted update resumes at the next start with the files still missing.
// When the content is current it runs CompleteAC, which goes on to load the game layer.
//
//   class ResDownLoadPanel : public engine::Behaviour, public UpdateScreenView, ... {
//     UpdateCheck _check{*this};
//     void _OnEnable() { ...; if (consented) _check._Show(); else mAgreeMentPanel->Init([this] { _check._Show(); }); }
//     void Update() { if (_check.IsRunning()) { /* bar follows the file progress map */ } ... }
//   };
// The screen owns the check for its whole life and forwards CompleteAC to it. Everything the
// check shows goes through UpdateScreenView. Reads and waits run as routines on the main-thread
// helper (CoroutineHelper), downloads through its DownLoadRes; none of them reaches a check
// that has been destroyed.
//
// Beyond the plain flow (each keeps older servers and files working):
// - The local version file is written to a temporary file, flushed and renamed over the old one,
//   at most every quarter second while files complete and once at the end, so a kill or power
//   loss leaves either the old or the new file whole. The writing runs on a thread of its own
//   (LocalVersionWriter); the hand-over at the end waits for the last write.
// - A local version file that cannot be read or has fewer than 7 lines counts as absent; files
//   whose bytes match the SHA-256 of their entry (optional field 4) are then kept, not fetched.
// - A malformed remote file (too few lines, an empty entry, too few fields, a size that is no
//   number, a path twice, a path that is absolute or climbs out with "..") ends in the check
//   error state with one log line naming the file and the fault, then the retry.
// - Before downloading, the total size is held against the free space; when it does not fit
//   the screen says so and the check is retried later.
// - After several consecutive failed checks against the primary content URL an optional
//   fallback content URL is tried.
// - Files arrive beside the content folder ("Update/" under ResPath) and take their place in
//   "Data/" only once whole and matching their hash, so a file the server damaged never
//   replaces a good one. While an update replaces files, "Update.pending" under ResPath says so.
//   An update that brings the game layer, or one over whole content on the device, holds every
//   file back until the batch has arrived; one that brings the layer then checks it (its
//   manifest's signature against the deployment's key, the assembly against the manifest, its
//   version against the newest this device has loaded) before any file takes its place: a layer
//   the host would refuse never replaces the one on the device. A file that arrived whole and matching its hash is
//   kept there for the next attempt.
// - When the content on the device is whole (its local version file lists files that are all
//   there, and no update was cut off while replacing files), a server that keeps failing, a
//   file that keeps failing before any file was replaced, or a refused layer, no longer keeps
//   the player out: the game starts on that content.
//
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "update/LocalVersionWriter.h"
#include "update/UpdateScreenView.h"

namespace Tavrel {

class UpdateCheck {
 public:
  using Action = std::function<void()>;
  // Bytes free for files at a path (the content folder, or its nearest existing parent); -1
  // when unknown. On a device the bridge measures it; the default asks the file system.
  using FreeSpaceMeasure = std::function<int64_t(const std::string& path)>;

  // Where the check stands.
  enum class State {
    Waiting,
    ReadingInnerVersion,
    ReadingMapVersion,
    AskingResourceService,
    ReadingRedirect,
    ReadingVersion,
    Deciding,
    Outdated,
    AwaitingConfirmation,
    Downloading,
    Finished,
    CheckError,
    RetryWait,
    // Beyond the plain flow: the content does not fit the free space (checked again later),
    // and the disk filled up while downloading (the files done are kept and recorded).
    NotEnoughSpace,
    DiskFull,
    // The server could not be used and the game goes on with the content already on the device.
    LocalContent,
  };

  struct Options {
    // The wait before the check starts again after a failure.
    double retryDelaySeconds = 3.0;
    // The local version file is committed at most this often (unscaled seconds) while files
    // complete, and once at the end.
    double commitIntervalSeconds = 0.25;
    // After this many failed checks in a row against one content URL, the other is tried
    // (when there is a fallback).
    int32_t failuresBeforeFallback = 3;
    // A second content server base URL (no trailing "/"); empty: the deployment settings'
    // content.fallback_server, if any.
    std::string fallbackContentURL;
    // A file that has failed this many times in a row is named on the screen as retried.
    int32_t failuresBeforeNotice = 3;
    // After this many failed checks in a row (as many again when there is a fallback URL), the
    // game starts on the content already on the device, when it is whole; so it does when a
    // file of an update that has replaced nothing yet has failed fileFailuresBeforeLocalContent
    // times in a row.
    int32_t failuresBeforeLocalContent = 3;
    int32_t fileFailuresBeforeLocalContent = 5;
    // Development: a layer older than the newest this device has loaded may arrive.
    bool allowOlderLayer = false;
    FreeSpaceMeasure freeSpace;  // empty: the plugin's measure when a plugin runs, else the file system's
  };

  explicit UpdateCheck(UpdateScreenView& screen);
  UpdateCheck(UpdateScreenView& screen, Options options);
  ~UpdateCheck();
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  // Starts the check; also the target of the retry. The screen calls it once it is ready
  // (directly, or as the consent screen's action).
  void _Show();

  // The action run when the content is current.
  const Action& CompleteAC() const { return _completeAC; }
  void SetCompleteAC(Action ac) { _completeAC = std::move(ac); }

  // True from the end of the comparison until the downloads finish: the bar then follows the
  // file progress map.
  bool IsRunning() const { return _isRunning; }
  State GetState() const { return _state; }
  Options& GetOptions() { return _options; }

  // The status texts.
  static constexpr const char* kChecking = "检查更新中";
  static constexpr const char* kOutdated = "检测到本地APP已经过期";
  static constexpr const char* kDownloading = "资源包下载中";
  static constexpr const char* kFinished = "下载完成！";
  static constexpr const char* kCheckError = "检查更新出错！请检查网络连接或稍后再试";
  static constexpr const char* kInnerVersionError = "读取内部版本错误！";
  // Beyond the plain flow; the size or file name follows the first two.
  static constexpr const char* kNotEnoughSpace = "存储空间不足，还需要";
  static constexpr const char* kRetrying = "资源包下载中，正在重试：";
  static constexpr const char* kDiskFull = "存储空间已满，已下载的文件已保存，请清理空间";

 private:
  struct Queued {
    std::string path;      // where it arrives (under "Update/")
    std::string relative;  // field 2
    std::string sha256;    // empty: not checked
    int64_t size = -1;
    std::string dest;      // its place in the content folder
    int32_t failures = 0;  // arrivals in a row that did not match the hash
  };

  // The steps, in the order they run.
  void _Check();
  void _CheckUpdate();
  void _CheckRes();
  void _CheckQuendaMapResProgress(const std::string& str);
  void _GetVersionURL(const std::string& url);
  void _CheckProgressP(const std::string& str);
  void _CheckProgress(const std::string& str);
  // Starts the downloads; `arrived` are queued files already there, checked.
  void _ToDownLoad(const std::vector<std::string>& arrived);
  void _TestP(const std::string& url, float progress);
  void _DownLoadP(float p, const std::string& srcPath);
  void _DownLoadFinish();
  void _CheckErr(const std::string& err);
  void _DelayRetryCheck();

  // Reads the packed inner version file into the configuration and the version text, then runs
  // `then`; on failure the warning, the dots stop, then `failed`.
  void _ReadInnerVersion(Action then, Action failed);
  // Reads a text at url on the main-thread helper; ok or _CheckErr, for this attempt only.
  void _Read(const std::string& url, std::function<void(const std::string&)> ok, std::function<void(const std::string&)> err);
  // A remote file that cannot be used: one log line, then the check error.
  void _Malformed(const std::string& url, const std::string& fault);
  void _StartBatch();
  // A completed file once flushed, with its hash (empty: unreadable; none read for an entry
  // without one) or why it could not be flushed: recorded, or fetched again.
  void _Verified(const std::string& srcPath, const std::string& got);
  // Runs `task` on a worker of the pool, then `done` here on the main thread in a later frame.
  // The tasks wait in one queue that a few workers take them from one after the other, so a
  // worker goes on to the next without waiting for a frame; without a pool it runs here.
  void _OnWorker(std::function<void()> task, std::function<void()> done);
  // Appends a completed file's entry to the local file map and commits.
  void _Record(const std::string& srcPath);
  void _BatchDone();
  // A file that arrived whole and checked: put in place now, or held back with the layer.
  void _Arrived(const std::string& srcPath);
  // Moves an arrived file onto its place and records it once its folder is on the disk; false
  // (and fetched again) when it cannot be moved.
  bool _Place(const std::string& srcPath);
  // The folders of the files placed since the last flush go to the disk on a worker, one flush
  // per folder, and then those files are recorded; one such flush runs at a time.
  void _FlushPlaced();
  void _Flushed(const std::vector<std::string>& placed, const std::unordered_map<std::string, std::string>& faults);
  // Before the first file of an update replaces one: the mark that an update is under way, and
  // the local version file without the entries about to be replaced, both on the disk.
  void _BeginReplacing();
  // Why the layer that arrived (with the layer files that did not change) cannot be loaded;
  // empty when it can.
  std::string _CheckArrivedLayer() const;
  void _LayerRefused(const std::string& why);
  // The display version of the content on the device when it is whole; none otherwise.
  std::optional<std::string> _LocalContentVersion() const;
  void _StartOnLocalContent(const std::string& reason, const std::string& showVer);
  // The downloads end: the shared listeners and the progress map let go.
  void _EndDownloads();
  void _FileFailed(const std::string& url, int32_t failures);
  // Writes the local version file when it changed: now when `now` or when the last commit is
  // long enough ago, else once the interval has passed.
  void _Commit(bool now);
  void _WriteLocalVersion();
  std::string _Fallback() const;
  std::string _ContentURL() const;
  std::string _MapResURL() const;
  int64_t _FreeSpace() const;
  template <class F>
  auto _Guard(F f);

  UpdateScreenView& _screen;
  Options _options;
  Action _completeAC;
  State _state = State::Waiting;

  std::string _remotePath;   // folder of the next file to read; ends in "/"
  std::string _remotePathT;  // folder above the version folder
  std::string _remoteVerT;   // resource version the server names
  std::string _dataPath;     // the local content folder
  std::vector<std::string> _versionContent;               // lines of the local version file
  std::unordered_map<std::string, std::string> _fileMap;  // queued URL -> its entry
  std::vector<std::string> _srcPath;
  std::vector<std::string> _desPath;
  bool _isRunning = false;

  std::unordered_map<std::string, Queued> _queued;  // queued URL -> where it goes, what it must hash to
  size_t _completed = 0;          // downloaded entries appended to element 6
  std::vector<std::string> _refetch;  // completed files whose bytes did not match
  int32_t _verifying = 0;         // work of _OnWorker not done yet: hashes being read, folder flushes
  struct WorkQueue {
    std::mutex mutex;
    std::deque<std::pair<std::function<void()>, int32_t>> tasks;  // and the action id each reports
    int32_t workers = 0;                                          // workers taking from it
  };
  std::shared_ptr<WorkQueue> _work = std::make_shared<WorkQueue>();  // a new one for each attempt
  std::vector<std::string> _placed;      // files moved into place, their folders not yet flushed
  std::set<std::string> _placedFolders;  // the folders to flush for them
  bool _flushing = false;                // a folder flush runs
  bool _batchEnded = false;       // the downloader's batch ended while hashes were being read
  bool _dirty = false;            // _versionContent differs from the file
  bool _commitPending = false;    // a deferred commit is arranged
  double _lastCommit = -1e9;
  uint64_t _attempt = 0;          // callbacks of an earlier attempt are dropped
  int32_t _failuresInRow = 0;     // failed checks in a row against the current URL
  int32_t _checkFailures = 0;     // failed checks in a row, whatever the URL
  std::vector<std::string> _held; // arrived files held back until the whole batch is in
  bool _hold = false;             // files take their place once the whole batch is in
  bool _layerQueued = false;      // this update brings layer files
  bool _replacing = false;        // this update has begun replacing files
  bool _useFallback = false;

  LocalVersionWriter _writer;

  // Read by callbacks that may arrive after the check is gone: they do nothing then.
  std::shared_ptr<UpdateCheck*> _life;
};

}  // namespace Tavrel
