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
//   loss leaves either the old or the new file whole.
// - A local version file that cannot be read or has fewer than 7 lines counts as absent; files
//   whose bytes match the SHA-256 of their entry (optional field 4) are then kept, not fetched.
// - A malformed remote file (too few lines, an empty entry, too few fields, a size that is no
//   number, a path twice, a path that is absolute or climbs out with "..") ends in the check
//   error state with one log line naming the file and the fault, then the retry.
// - Before downloading, the total size is held against the free space; when it does not fit
//   the screen says so and the check is retried later.
// - After several consecutive failed checks against the primary content URL an optional
//   fallback content URL is tried.
//
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "update/UpdateScreenView.h"

namespace Tavrel {

class UpdateCheck {
 public:
  using Action = std::function<void()>;

  // Where the check stands; see the status texts of each in UpdateCheck.cpp.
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
  };

  explicit UpdateCheck(UpdateScreenView& screen);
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

 private:
  // The steps, in the order they run.
  void _Check();
  void _CheckUpdate();
  void _CheckRes();
  void _CheckQuendaMapResProgress(const std::string& str);
  void _GetVersionURL(const std::string& url);
  void _CheckProgressP(const std::string& str);
  void _CheckProgress(const std::string& str);
  void _ToDownLoad();
  void _TestP(const std::string& url, float progress);
  void _DownLoadP(float p, const std::string& srcPath);
  void _DownLoadFinish();
  void _CheckErr(const std::string& err);
  void _DelayRetryCheck();

  UpdateScreenView& _screen;
  Action _completeAC;
  State _state = State::Waiting;

  std::string _remotePath;   // folder of the next file to read; ends in "/"
  std::string _remotePathT;  // folder above the version folder
  std::string _remoteVerT;   // resource version the server names
  std::string _dataPath;     // the local content folder
  std::vector<std::string> _versionContent;            // lines of the local version file
  std::unordered_map<std::string, std::string> _fileMap;  // queued URL -> its entry
  std::vector<std::string> _srcPath;
  std::vector<std::string> _desPath;
  bool _isRunning = false;

  // Read by callbacks that may arrive after the check is gone: they do nothing then.
  std::shared_ptr<UpdateCheck*> _life;
};

}  // namespace Tavrel
