#include "update/UpdateCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <unordered_set>

#include "content/ContentPath.h"
#include "content/ContentSubstitution.h"
#include "content/GameLayerFiles.h"
#include "content/DataHelperGet.h"
#include "content/LayerManifest.h"
#include "content/LoadedLayerRecord.h"
#include "content/LocalFile.h"
#include "content/VersionFile.h"
#include "device/AndroidPlatformTools.h"
#include "engine/CryptoApi.h"
#include "engine/Log.h"
#include "engine/plugin/PluginChannel.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/ThreadMgr.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"
#include "update/DownLoadHelper.h"
#include "util/AppPaths.h"
#include "util/UtilityScript.h"
#include "util/UtilityWeb.h"

namespace Tavrel {

using engine::Debug;
namespace VF = VersionFile;

namespace {

constexpr char kBatchKey[] = "ReDownLoad";
constexpr char kLocalVersionFile[] = "Data/version.txt";

int32_t Platform() { return Common::AppPaths::GetCurrentPlatform(); }

bool IsVendorLayout() { return Common::AppConfig::ServerIndex == 2 && Common::AppConfig::IsUseQuendaRes; }

std::string PlatformFolder() {
  switch (Platform()) {
    case 1:
      return "/Android/";
    case 2:
      return "/IOS/";
    default:
      return "/Windows/";
  }
}

std::string VendorFolder() {
  switch (Common::AppConfig::BuildChannel()) {
    case Common::BuildChannel::QuendaIOS:
      return "/ios/";
    case Common::BuildChannel::QuendaAndroidTV:
      return "/tv/";
    default:
      return "/android/";
  }
}

// Makes the folders on the way to `path` below `root` (the content folder's "Data", itself
// included) plain folders: a link, a file or anything else in a folder's place is removed
// (a link itself, never what it names), so nothing is read or written through it and the
// downloads can make the folder. What was removed, for one warning; empty when the way was
// clear. `good` keeps the folders already found plain, so each is looked at once.
std::string ClearTheWay(const std::string& root, std::string_view path, std::unordered_set<std::string>& good) {
  std::string folder = root;
  size_t start = 0;
  while (true) {
    if (!good.count(folder)) {
      struct stat st {};
      if (::lstat(folder.c_str(), &st) != 0) return {};  // not there yet: made when needed
      if (!S_ISDIR(st.st_mode)) {
        const std::string what = S_ISLNK(st.st_mode) ? "a symbolic link" : S_ISREG(st.st_mode) ? "a file" : "no folder";
        if (::unlink(folder.c_str()) != 0) return folder + " is " + what + " where a folder belongs and cannot be removed (" + std::strerror(errno) + ")";
        return folder + " was " + what + " where a folder belongs; it is removed";
      }
      good.insert(folder);
    }
    const size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) return {};
    folder.append("/").append(path.substr(start, slash - start));
    start = slash + 1;
  }
}

// The game layer's files, as a file map names them (below the content folder's "Data/").
bool IsGameLayerFile(std::string_view path) {
  constexpr std::string_view kData = "Data/";
  for (const std::string_view file : {GameLayerFiles::kAssemblyFile, GameLayerFiles::kSymbolsFile, GameLayerFiles::kManifestFile})
    if (file.substr(kData.size()) == path) return true;
  return false;
}

// A local version file lists the content's files; one past this size is not one.
constexpr size_t kMaxLocalVersionBytes = size_t{64} << 20;
// The inner version file is eight short lines.
constexpr size_t kMaxInnerVersionBytes = size_t{1} << 20;
// A game layer file past this size is no layer's (the host refuses it too).
constexpr size_t kLayerFileMaxBytes = size_t{256} << 20;

// Files arrive here, beside the content folder, and take their place in it when checked; while
// an update replaces files the mark says so (both outside "Data/", which the file map names).
std::string StagingFolder() { return Common::AppPaths::ResPath() + "Update/"; }
std::string PendingMark() { return Common::AppPaths::ResPath() + "Update.pending"; }

// Why a file the local file map lists cannot be trusted as it is on the disk, empty when it
// can: it must be a plain file (not a link) of its entry's size, when the entry has one. A
// stat, so a huge file in its place is not read.
std::string ListedFileFault(const std::string& path, const std::optional<int32_t>& size) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "it is missing" : std::string("it cannot be read (") + std::strerror(errno) + ")";
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a plain file";
  if (size && st.st_size != *size)
    return "it holds " + std::to_string(st.st_size) + " bytes, not the " + std::to_string(*size) + " of its entry";
  // One the app may not read (its mode changed) would fail every later read; the super-user
  // reads anything, so it need not ask.
  static const bool superUser = ::geteuid() == 0;
  if (!superUser && ::access(path.c_str(), R_OK) != 0) return std::string("it cannot be read (") + std::strerror(errno) + ")";
  return {};
}

// The SHA-256 of a file's bytes in lower-case hex, read in blocks; empty when it cannot be read.
std::string FileSha256(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
  static thread_local std::vector<unsigned char> buffer(1 << 18);
  while (ok) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n)) == 1;
  }
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return {};
  return EncodeHex(std::span<const uint8_t>(digest, length));
}

// A routine that runs `ac` after `wait` unscaled seconds.
engine::Routine AfterRealSeconds(double wait, std::function<void()> ac) {
  co_await engine::WaitForRealSeconds(wait);
  ac();
}

// Why a server's text is no version file at all, before any line of it is read: an error or
// login page that a proxy or a captive portal sent with 200. Empty when it may be one.
std::string NotAVersionText(std::string_view text) {
  if (text.substr(0, VF::kByteOrderMark.size()) == VF::kByteOrderMark) text.remove_prefix(VF::kByteOrderMark.size());
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '<') return "it is an HTML or XML page, not a version file";
  return {};
}

// Why line 1 of a version file names no version folder (it becomes part of a URL).
std::string VersionFolderFault(const std::string& line) {
  if (VF::CheckPath(line).empty() && line.find('/') == std::string::npos) return {};
  return "line 1 is no version folder: \"" + line + "\"";
}

int64_t FileSystemFreeSpace(const std::string& path) {
  std::filesystem::path p(path);
  std::error_code ec;
  while (!p.empty() && !std::filesystem::exists(p, ec)) {
    const auto parent = p.parent_path();
    if (parent == p) break;
    p = parent;
  }
  const auto info = std::filesystem::space(p.empty() ? std::filesystem::path(".") : p, ec);
  if (ec) return -1;
  return static_cast<int64_t>(info.available);
}

}  // namespace

UpdateCheck::UpdateCheck(UpdateScreenView& screen) : UpdateCheck(screen, Options{}) {}

UpdateCheck::UpdateCheck(UpdateScreenView& screen, Options options)
    : _screen(screen), _options(std::move(options)), _life(std::make_shared<UpdateCheck*>(this)) {}

UpdateCheck::~UpdateCheck() {
  // The shared listeners point here while this check downloads: leave none behind.
  if (_isRunning) {
    Common::DownLoadHelper::TestProgressAC = nullptr;
    Common::DownLoadHelper::FailureAC = nullptr;
  }
  if (_dirty) _WriteLocalVersion();
  // The writer finishes what it was given as it goes.
}

template <class F>
auto UpdateCheck::_Guard(F f) {
  std::weak_ptr<UpdateCheck*> life = _life;
  const uint64_t attempt = _attempt;
  return [life, attempt, f = std::move(f)](auto&&... args) {
    const auto alive = life.lock();
    if (!alive || (*alive)->_attempt != attempt) return;
    f(std::forward<decltype(args)>(args)...);
  };
}

std::string UpdateCheck::_Fallback() const {
  if (!_options.fallbackContentURL.empty()) return _options.fallbackContentURL;
  try {
    return Common::DeploymentSettings::Current().fallbackContentServer;
  } catch (const std::logic_error&) {
    return {};
  }
}

std::string UpdateCheck::_ContentURL() const { return _useFallback ? _Fallback() : Common::AppConfig::ResURL(); }

std::string UpdateCheck::_MapResURL() const { return _useFallback ? _Fallback() + "/quenda" : Common::AppConfig::QuendaMapResURL(); }

int64_t UpdateCheck::_FreeSpace() const {
  if (_options.freeSpace) return _options.freeSpace(_dataPath);
  // On a device the plugin measures it; a desktop run without one asks the file system.
  if (engine::plugin::Plugin::Available()) return Common::AndroidPlatformTools::GetFreeStorageSpace();
  return FileSystemFreeSpace(_dataPath);
}

void UpdateCheck::_Read(const std::string& url, std::function<void(const std::string&)> ok, std::function<void(const std::string&)> err) {
  Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance();
  if (!helper) {
    Debug::LogError("update check: no main-thread helper to read " + url + " with; the check stops");
    return;
  }
  helper->DoCoroutine(Common::UtilityWeb::LoadFileContent(url, _Guard(std::move(ok)), _Guard(std::move(err))));
}

void UpdateCheck::_Show() {
  // A start while the files are downloading (or the size prompt waits) would lose that batch's
  // completions: it is left to finish.
  if (_isRunning && (_state == State::Downloading || _state == State::DiskFull || _state == State::AwaitingConfirmation)) {
    Debug::LogWarning("update check: started again while it downloads; the download goes on");
    return;
  }
  ++_attempt;
  _state = State::Waiting;
  _screen.ShowProgressAndStatus();
  if (Common::AppConfig::IsResDownLoad && Platform() > 0) {
    _Check();
    return;
  }
  // No update: the version texts are still read for the loading screen's line, while the host
  // goes on at once with the content packed with the app.
  _ReadInnerVersion(nullptr, nullptr);
  _DownLoadFinish();
}

void UpdateCheck::_ReadInnerVersion(Action then, Action failed) {
  auto fail = [this, failed](const std::string& why) {
    Debug::LogWarning(why.empty() ? std::string(kInnerVersionError) : std::string(kInnerVersionError) + " " + why);
    _screen._ToggleDianAim(false);
    if (failed) failed();
  };
  const std::string path = Common::AppPaths::GetStreamingAssetsPath() + "/InnerVersion.txt";
  // Packed in a plain folder (as on the desktop), a file far larger than a version file is
  // refused before the loader reads it whole into memory.
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxInnerVersionBytes) {
    fail(path + " is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(kMaxInnerVersionBytes) + " a version file may be");
    return;
  }
  _Read(path,
        [this, then, fail](const std::string& text) {
          const auto lines = VF::SplitLines(text, true);
          if (const std::string fault = VF::NeedLines(lines, VF::kInnerLines); !fault.empty()) {
            fail("InnerVersion.txt " + fault);
            return;
          }
          Common::AppConfig::DateVer = lines[VF::kInnerDateLine];
          Common::AppConfig::ResVer = lines[VF::kInnerResLine];
          Common::AppConfig::InnerVer = lines[VF::kInnerInnerLine];
          Common::AppConfig::ShowVer = lines[VF::kInnerShowLine];
          _screen.ShowVersionText("ver  " + Common::AppConfig::ShowVer);
          if (then) then();
        },
        [fail](const std::string&) { fail({}); });
}

void UpdateCheck::_Check() {
  _screen.ShowSecondCamera(false);
  _screen.ShowPopupContainer(false);
  _screen._ToggleDianAim(true);
  _CheckUpdate();
}

void UpdateCheck::_CheckUpdate() {
  if (!Common::AppConfig::IsResDownLoad || Platform() <= 0) return;
  _state = State::ReadingInnerVersion;
  _ReadInnerVersion([this] { _CheckRes(); }, [this] { _DelayRetryCheck(); });
}

void UpdateCheck::_CheckRes() {
  auto err = [this](const std::string& e) { _CheckErr(e); };
  if (IsVendorLayout()) {
    _state = State::ReadingMapVersion;
    _remotePath = _MapResURL() + VendorFolder() + "MapVersion/" + Common::AppConfig::ResVer + "/";
    _Read(_remotePath + "version.txt", [this](const std::string& s) { _CheckQuendaMapResProgress(s); }, err);
    return;
  }
  _state = State::ReadingRedirect;
  _remotePathT = _ContentURL() + PlatformFolder();
  _remotePath = _remotePathT + Common::AppConfig::ResVer + "/";
  _Read(_remotePath + "Data/version.txt", [this](const std::string& s) { _CheckProgressP(s); }, err);
}

void UpdateCheck::_Malformed(const std::string& url, const std::string& fault) {
  Debug::LogError("update check: " + url + " cannot be used: " + fault);
  _CheckErr(fault);
}

void UpdateCheck::_CheckQuendaMapResProgress(const std::string& str) {
  const auto lines = VF::SplitLines(str, true);
  if (std::string fault = NotAVersionText(str); !fault.empty() || !(fault = VF::NeedLines(lines, VF::kMapLines)).empty()) {
    _Malformed(_remotePath + "version.txt", fault);
    return;
  }
  Common::AppConfig::ResVer = lines[VF::kMapResLine];
  Common::AppConfig::QuendaVideoVersion = lines[VF::kMapVideoLine];
  _state = State::AskingResourceService;
  Common::UtilityWeb::GetQuendaResURL(_Guard([this](const std::string& url) { _GetVersionURL(url); }),
                                      _Guard([this](const std::string& e) { _CheckErr(e); }));
}

void UpdateCheck::_GetVersionURL(const std::string& url) {
  _state = State::ReadingVersion;
  _remotePathT = url + "/";
  _remotePath = url + "/" + Common::AppConfig::ResVer + "/";
  _Read(_remotePath + "1003/10033", [this](const std::string& s) { _CheckProgress(s); }, [this](const std::string& e) { _CheckErr(e); });
}

void UpdateCheck::_CheckProgressP(const std::string& str) {
  const auto lines = VF::SplitLines(str, true, VF::kRedirectLines);
  if (std::string fault = NotAVersionText(str); !fault.empty() || !(fault = VF::NeedLines(lines, VF::kRedirectLines)).empty() ||
                                                !(fault = VersionFolderFault(lines[VF::kResVerLine])).empty()) {
    _Malformed(_remotePath + "Data/version.txt", fault);
    return;
  }
  _state = State::ReadingVersion;
  _remoteVerT = lines[VF::kResVerLine];
  _remotePath = _remotePathT + _remoteVerT + "/Data/";
  _Read(_remotePath + "version.txt", [this](const std::string& s) { _CheckProgress(s); }, [this](const std::string& e) { _CheckErr(e); });
}

void UpdateCheck::_CheckProgress(const std::string& str) {
  const std::string url = _remotePath + (IsVendorLayout() ? "1003/10033" : "version.txt");
  _state = State::Deciding;
  _screen.SetStatusText(kChecking);
  const auto lines = VF::SplitLines(str, true);
  if (std::string fault = NotAVersionText(str); !fault.empty() || !(fault = VF::NeedLines(lines, VF::kVersionLines)).empty() ||
                                                !(fault = VersionFolderFault(lines[VF::kResVerLine])).empty()) {
    _Malformed(url, fault);
    return;
  }
  // The file map of content this app can use is read before anything of the file is shown, so
  // a damaged file changes nothing on the screen.
  const bool outdated = (IsVendorLayout() ? lines[VF::kResVerLine] : _remoteVerT) != Common::AppConfig::ResVer;
  std::string fault;
  const auto remote = outdated ? std::nullopt : VF::ParseFileMap(lines[VF::kFileMapLine], &fault);
  if (!outdated && !remote) {
    _Malformed(url, fault);
    return;
  }
  _versionContent.assign(lines.size(), std::string());
  for (size_t i = 0; i < VF::kFileMapLine; ++i) _versionContent[i] = lines[i];
  _fileMap.clear();
  _queued.clear();
  _srcPath.clear();
  _desPath.clear();
  _refetch.clear();
  _held.clear();
  _hold = false;
  _layerQueued = false;
  _replacing = false;
  _completed = 0;
  _verifying = 0;
  _work = std::make_shared<WorkQueue>();
  _batchEnded = false;
  _placed.clear();
  _placedFolders.clear();
  _flushing = false;

  Common::AppConfig::ShowVer = lines[VF::kShowVerLine];
  _screen.ShowVersionText("ver  " + Common::AppConfig::ShowVer);
  if (IsVendorLayout()) _remoteVerT = lines[VF::kResVerLine];
  _dataPath = Common::AppPaths::ResPath();

  if (_remoteVerT != Common::AppConfig::ResVer) {
    _state = State::Outdated;
    _failuresInRow = 0;
    _screen.SetStatusText(kOutdated);
    _screen._ToggleDianAim(false);
    _screen.SetProgress(0.0f);
    return;
  }

  _failuresInRow = 0;
  _checkFailures = 0;

  // The local entries; a local version file that cannot be read or is cut short counts as
  // absent, and then files whose bytes match their entry's hash are kept.
  const std::string localPath = _dataPath + kLocalVersionFile;
  const std::string contentFolder = _dataPath + "Data";
  std::unordered_set<std::string> plainFolders;
  if (const std::string cleared = ClearTheWay(contentFolder, "version.txt", plainFolders); !cleared.empty())
    Debug::LogWarning("update check: " + cleared);
  // A folder in the local version file's place would refuse every write of it: it goes, and
  // the files are checked by their hash this once.
  bool folderRemoved = false;
  if (std::error_code ec; std::filesystem::is_directory(std::filesystem::symlink_status(localPath, ec))) {
    folderRemoved = true;
    std::filesystem::remove_all(localPath, ec);
    Debug::LogWarning("update check: " + localPath + " was a folder; it is removed" + (ec ? " in part (" + ec.message() + ")" : std::string()));
  }
  std::unordered_set<std::string_view> local;
  std::vector<std::string_view> localOrder;
  std::vector<std::string> localLines;
  bool localUsable = false;
  if (const Common::LocalFile::ReadResult file = Common::LocalFile::Read(localPath, kMaxLocalVersionBytes); !file.missing) {
    if (file.fault.empty()) {
      localLines = VF::SplitLines(file.bytes, true);
      if (localLines.size() >= VF::kVersionLines) {
        localUsable = true;
        const std::string_view map = localLines[VF::kFileMapLine];
        localOrder.reserve(static_cast<size_t>(std::count(map.begin(), map.end(), ';')) + 1);
        size_t start = 0;
        while (start <= map.size()) {
          const size_t end = std::min(map.find(';', start), map.size());
          localOrder.push_back(map.substr(start, end - start));
          start = end + 1;
        }
      }
    }
    if (!localUsable)
      Debug::LogWarning("update check: " + localPath + " cannot be read or is cut short" + (file.fault.empty() ? "" : " (" + file.fault + ")") +
                        "; files that match their hash are kept");
  }

  bool setBuilt = false;
  auto inLocal = [&](std::string_view text) {
    if (!setBuilt) {
      local.reserve(localOrder.size());
      local.insert(localOrder.begin(), localOrder.end());
      setBuilt = true;
    }
    return local.count(text) > 0;
  };
  std::string& kept = _versionContent[VF::kFileMapLine];
  int64_t totalSize = 0;
  std::vector<std::string> arrived;  // queued files already there from an earlier attempt
  for (size_t i = 0; i < remote->size(); ++i) {
    const VF::FileMapEntry& entry = (*remote)[i];
    // Most maps keep their order from one version to the next: the local entry in the same
    // place is tried before the set of all.
    bool unchanged = (i < localOrder.size() && localOrder[i] == entry.text) || inLocal(entry.text);
    std::string dest = _dataPath + "Data/";
    dest.append(entry.path);
    const std::string sha256 = VF::LowerHex(entry.sha256);
    if (const std::string cleared = ClearTheWay(contentFolder, entry.path, plainFolders); !cleared.empty()) {
      Debug::LogWarning("update check: " + cleared + "; " + dest + " is fetched again");
      unchanged = false;
    }
    if (unchanged) {
      // Listed, but a file damaged or replaced on the disk since is fetched again, not trusted.
      // The game layer's few small files are hashed too (a flipped byte keeps the size), so a
      // damaged layer is mended before it is loaded; other files are checked by their size.
      std::string fault = ListedFileFault(dest, entry.size);
      if (fault.empty() && !sha256.empty() && IsGameLayerFile(entry.path) && FileSha256(dest) != sha256)
        fault = "it does not match the SHA-256 of its entry";
      if (!fault.empty()) {
        Debug::LogWarning("update check: " + dest + " is listed in " + localPath + " but " + fault + "; it is fetched again");
        unchanged = false;
      }
    } else if (!localUsable && !sha256.empty() && ListedFileFault(dest, entry.size).empty()) {
      unchanged = FileSha256(dest) == sha256;
    }
    if (unchanged) {
      kept.append(entry.text).push_back(';');
      continue;
    }
    // A link in the file's own place is removed (never followed), so the file is fetched in
    // its place; a link on a folder on the way is left for the downloader to refuse.
    // So is a folder in its place (its content is no file the map lists: it names a file here).
    if (const std::string link = Common::ContentPath::LinkOnTheWay(_dataPath + "Data", entry.path); link == dest) {
      Debug::LogWarning("update check: " + dest + " is a symbolic link; it is removed, not followed, and the file fetched in its place");
      ::unlink(dest.c_str());
    } else if (std::error_code ec; link.empty() && std::filesystem::is_directory(std::filesystem::symlink_status(dest, ec))) {
      std::filesystem::remove_all(dest, ec);
      Debug::LogWarning("update check: " + dest + " is a folder; it is removed" + (ec ? " in part (" + ec.message() + ")" : std::string()) +
                        " and the file fetched in its place");
    }
    std::string src = _remotePath;
    src.append(entry.path);
    _fileMap[src] = std::string(entry.text);
    _screen.AddFileMapP(src);
    const std::string arrives = StagingFolder() + std::string(entry.path);
    // The way to where it arrives is made of plain folders too.
    if (const std::string cleared = ClearTheWay(_dataPath + "Update", entry.path, plainFolders); !cleared.empty())
      Debug::LogWarning("update check: " + cleared);
    _queued[src] = Queued{arrives, std::string(entry.path), sha256, entry.size ? *entry.size : -1, dest};
    if (IsGameLayerFile(entry.path)) _layerQueued = true;
    // A file that arrived whole in an attempt cut off before it took its place is not fetched again.
    if (!sha256.empty() && ListedFileFault(arrives, entry.size).empty() && FileSha256(arrives) == sha256) {
      arrived.push_back(src);
      continue;
    }
    _srcPath.push_back(src);
    _desPath.push_back(arrives);
    if (entry.size) totalSize += *entry.size;
  }
  _isRunning = true;
  // Over whole content, nothing is replaced until every file is in: if the server fails on the
  // way, the player can still go on with what is here.
  _hold = _layerQueued || ((!arrived.empty() || !_srcPath.empty()) && _LocalContentVersion().has_value());
  if (_srcPath.empty() && arrived.empty()) {
    // The files listed already match; a local file that was not usable is written anew.
    if (!localUsable && (folderRemoved || std::filesystem::exists(localPath))) {
      _dirty = true;
      _Commit(true);
    }
    _DownLoadFinish();
    return;
  }

  const int64_t freeBytes = _FreeSpace();
  if (freeBytes >= 0 && freeBytes < totalSize) {
    _isRunning = false;
    _screen.ClearFileMapP();
    _state = State::NotEnoughSpace;
    _screen.SetStatusText(kNotEnoughSpace + Common::UtilityScript::ConvertToSizeStr(totalSize - freeBytes));
    _screen._ToggleDianAim(false);
    _screen.SetProgress(0.0f);
    Debug::LogWarning("update check: " + std::to_string(totalSize) + " bytes to download, " + std::to_string(freeBytes) + " free in " +
                      _dataPath + "; checked again later");
    _DelayRetryCheck();
    return;
  }

  const int32_t platform = Platform();
  if (platform == 2 || platform == 5) {
    _state = State::AwaitingConfirmation;
    _screen.ShowSecondCamera(true);
    _screen.HideConsentScreen();
    _screen.ShowPopupContainer(true);
    _screen._ToDownloadPopup(Common::UtilityScript::ConvertToSizeStr(totalSize), _Guard([this, arrived] { _ToDownLoad(arrived); }));
    return;
  }
  _ToDownLoad(arrived);
}

void UpdateCheck::_ToDownLoad(const std::vector<std::string>& arrived) {
  if (_state == State::Downloading) return;  // a second press of the prompt
  _state = State::Downloading;
  _screen.ShowSecondCamera(false);
  _screen.ShowPopupContainer(false);
  _screen.SetStatusText(kDownloading);
  _screen._ToggleDianAim(true);
  _screen.SetProgress(0.16f);
  Common::DownLoadHelper::TestProgressAC = _Guard([this](const std::string& url, float progress) { _TestP(url, progress); });
  Common::DownLoadHelper::FailureAC = _Guard([this](const std::string& url, int32_t failures) { _FileFailed(url, failures); });
  for (const std::string& src : arrived) {
    _screen.UpdateFileMapP(src, 1.0f);
    _Arrived(src);
  }
  if (_srcPath.empty()) {
    _BatchDone();
    return;
  }
  _StartBatch();
}

void UpdateCheck::_StartBatch() {
  Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance();
  const bool started = helper && helper->DownLoadRes(kBatchKey, _srcPath, _desPath,
                                                     _Guard([this](float p, const std::string& src) { _DownLoadP(p, src); }),
                                                     _Guard([this] { _BatchDone(); }));
  if (!started) {
    Debug::LogError("update check: the download of " + std::to_string(_srcPath.size()) + " files could not be started");
    _isRunning = false;
    Common::DownLoadHelper::TestProgressAC = nullptr;
    Common::DownLoadHelper::FailureAC = nullptr;
    _CheckErr("download not started");
  }
}

void UpdateCheck::_TestP(const std::string& url, float progress) {
  if (_fileMap.count(url)) _screen.UpdateFileMapP(url, progress);
}

void UpdateCheck::_DownLoadP(float, const std::string& srcPath) {
  if (!_fileMap.count(srcPath)) return;
  const Queued& queued = _queued[srcPath];
  // Its hash is read on a worker of the pool, so a large file does not hold up a frame; the
  // completion comes back on the main thread (in the next frame, which a stepped run waits
  // for, so stepped runs stay reproducible). Its bytes reach the disk once it is in its place.
  auto got = std::make_shared<std::string>();
  auto check = [got, path = queued.path, hashed = !queued.sha256.empty()] {
    if (hashed) *got = FileSha256(path);
  };
  _OnWorker(check, [this, srcPath, got] { _Verified(srcPath, *got); });
}

void UpdateCheck::_OnWorker(std::function<void()> task, std::function<void()> done) {
  // Workers taking from the queue; the others stay free for the rest of the app.
  constexpr int32_t kWorkers = 3;
  ++_verifying;
  auto finish = [this, done = std::move(done)] {
    if (_verifying > 0) --_verifying;
    done();
    if (_batchEnded && _verifying == 0) _BatchDone();
  };
  Common::ThreadMgr* pool = Common::ThreadMgr::Instance();
  if (!pool) {
    task();
    finish();
    return;
  }
  const int32_t id = pool->GetActionIdOfOther(_Guard([finish](int32_t) { finish(); }));
  const std::shared_ptr<WorkQueue> work = _work;
  auto drain = [work, pool] {
    for (;;) {
      std::unique_lock<std::mutex> g(work->mutex);
      if (work->tasks.empty()) {
        --work->workers;
        return true;
      }
      auto [next, reports] = std::move(work->tasks.front());
      work->tasks.pop_front();
      g.unlock();
      next();
      pool->EnqueueComplete(reports);
    }
  };
  {
    std::lock_guard<std::mutex> g(work->mutex);
    work->tasks.emplace_back(std::move(task), id);
    if (work->workers >= kWorkers) return;
    ++work->workers;
  }
  if (pool->ThreadFunc(drain, 0.0f, [](int32_t) {}, false, 0.0f) >= 0) return;
  // No worker free: unless another takes from the queue, it is emptied here.
  bool alone = false;
  {
    std::lock_guard<std::mutex> g(work->mutex);
    alone = --work->workers == 0;
    if (alone) ++work->workers;
  }
  if (alone) drain();
}

void UpdateCheck::_Verified(const std::string& srcPath, const std::string& got) {
  Queued& queued = _queued[srcPath];
  if (got == queued.sha256) {
    queued.failures = 0;
    _Arrived(srcPath);
  } else {
    // A file cut short or grown on the server says so, rather than only that its hash differs.
    const std::string sizeFault =
        queued.size >= 0 ? ListedFileFault(queued.path, static_cast<int32_t>(queued.size)) : std::string();
    const std::string what = !sizeFault.empty() ? " does not match its entry: " + sizeFault.substr(std::string_view("it ").size())
                                                : " does not match the SHA-256 of its entry (" + (got.empty() ? "unreadable" : got) + ")";
    Debug::LogWarning("update check: " + srcPath + what + "; it is fetched again, and " + queued.dest + " is left as it is");
    std::error_code ec;
    std::filesystem::remove(queued.path, ec);
    _screen.UpdateFileMapP(srcPath, 0.0f);
    ++queued.failures;
    _refetch.push_back(srcPath);
    _FileFailed(srcPath, std::max(queued.failures, _options.failuresBeforeNotice));
  }
}

void UpdateCheck::_Arrived(const std::string& srcPath) {
  if (_hold) {
    _held.push_back(srcPath);
    return;
  }
  _Place(srcPath);
}

void UpdateCheck::_BeginReplacing() {
  if (_replacing) return;
  _replacing = true;
  if (const std::string fault = Common::LocalFile::Write(PendingMark(), "an update is replacing files of Data/\n", 0644, true); !fault.empty())
    Debug::LogError("update check: " + fault);
  // The files about to be replaced leave the local version file first, so it never lists a
  // file that is being replaced.
  _dirty = true;
  _Commit(true);
  _writer.Flush();
}

bool UpdateCheck::_Place(const std::string& srcPath) {
  const Queued& queued = _queued[srcPath];
  _BeginReplacing();
  namespace fs = std::filesystem;
  // A folder made here is an entry of its parent, which must reach the disk too.
  std::error_code ec;
  for (fs::path folder = fs::path(queued.dest).parent_path(); !folder.empty() && !fs::exists(fs::symlink_status(folder, ec));
       folder = folder.parent_path())
    _placedFolders.insert(folder.parent_path().string());
  fs::create_directories(fs::path(queued.dest).parent_path(), ec);
  if (::rename(queued.path.c_str(), queued.dest.c_str()) != 0) {
    Debug::LogError("update check: " + queued.dest + " is not replaced: cannot move it there from " + queued.path + ": " +
                    std::strerror(errno) + "; it is fetched again");
    fs::remove(queued.path, ec);
    _screen.UpdateFileMapP(srcPath, 0.0f);
    _refetch.push_back(srcPath);
    return false;
  }
  _placed.push_back(srcPath);
  _placedFolders.insert(fs::path(queued.dest).parent_path().string());
  _FlushPlaced();
  return true;
}

void UpdateCheck::_FlushPlaced() {
  if (_flushing || _placed.empty()) return;
  _flushing = true;
  auto placed = std::make_shared<std::vector<std::string>>(std::move(_placed));
  _placed.clear();
  // The files' bytes first, then the folders' entries. Flushed together, after the renames,
  // most of them share one commit of the file system's journal.
  std::vector<std::string> files;
  for (const std::string& url : *placed) files.push_back(_queued[url].dest);
  auto faults = std::make_shared<std::unordered_map<std::string, std::string>>();
  auto flush = [faults, files = std::move(files), folders = std::move(_placedFolders)] {
    for (const std::string& file : files)
      if (std::string fault = Common::LocalFile::FlushBytes(file); !fault.empty()) (*faults)[file] = std::move(fault);
    for (const std::string& folder : folders)
      if (std::string fault = Common::LocalFile::FlushFolder(folder); !fault.empty()) (*faults)[folder] = std::move(fault);
  };
  _placedFolders.clear();
  _OnWorker(flush, [this, placed, faults] { _Flushed(*placed, *faults); });
}

void UpdateCheck::_Flushed(const std::vector<std::string>& placed, const std::unordered_map<std::string, std::string>& faults) {
  _flushing = false;
  for (const std::string& url : placed) {
    const Queued& queued = _queued[url];
    auto fault = faults.find(queued.dest);
    for (std::filesystem::path folder = std::filesystem::path(queued.dest).parent_path(); fault == faults.end() && !folder.empty();
         folder = folder.parent_path()) {
      fault = faults.find(folder.string());
      if (folder == folder.parent_path()) break;
    }
    if (fault == faults.end()) {
      _Record(url);
      continue;
    }
    Debug::LogError("update check: " + queued.dest + " is not replaced: " + fault->second + "; it is fetched again");
    _screen.UpdateFileMapP(url, 0.0f);
    _refetch.push_back(url);
  }
  _FlushPlaced();
}

std::string UpdateCheck::_CheckArrivedLayer() const {
  // The layer's files as they will be once the update is in place: those that arrived, the
  // others as they are in the content folder.
  auto bytesOf = [this](const char* file, std::string* where) -> std::optional<std::string> {
    const std::string_view relative = std::string_view(file).substr(std::string_view("Data/").size());
    *where = _dataPath + file;
    for (const auto& [url, queued] : _queued)
      if (queued.relative == relative) *where = queued.path;
    const auto read = Common::LocalFile::Read(*where, kLayerFileMaxBytes);
    if (!read.fault.empty()) return std::nullopt;
    return read.bytes;
  };
  std::string where;
  const auto manifestBytes = bytesOf(GameLayerFiles::kManifestFile, &where);
  if (!manifestBytes) return std::string("its manifest cannot be read: ") + where;
  std::string whyNot;
  const auto manifest = ReadSignedLayerManifest(std::span(reinterpret_cast<const uint8_t*>(manifestBytes->data()), manifestBytes->size()),
                                                Common::DeploymentSettings::Current().assemblyPublicKey, &whyNot);
  if (!manifest) return whyNot + ": " + where;
  // The host refuses a layer older than one this device has run: such a layer never replaces it.
  std::string problem;
  const std::optional<LayerVersion> newest = LoadedLayerRecord::Read(Common::AppPaths::GetPersistentDataPath() + kLoadedLayerVersionFile, &problem);
  if (newest && manifest->version < *newest && !_options.allowOlderLayer)
    return "the game layer's version " + manifest->version.Text() + " is older than version " + newest->Text() + ", which this device has loaded: " +
           where;
  const auto assembly = bytesOf(GameLayerFiles::kAssemblyFile, &where);
  if (!assembly) return std::string("its assembly cannot be read: ") + where;
  try {
    const std::vector<uint8_t> restored = DataHelperGet(GameLayerFiles::kUpCount, GameLayerFiles::kDownCount)
                                              .GetData(std::span(reinterpret_cast<const uint8_t*>(assembly->data()), assembly->size()));
    if (!manifest->Covers(GameLayerFiles::kAssemblyName, restored, &whyNot)) return whyNot + ": " + where;
  } catch (const std::logic_error& e) {
    return std::string("its assembly cannot be restored: ") + e.what();
  }
  return {};
}

void UpdateCheck::_LayerRefused(const std::string& why) {
  Debug::LogError("update check: the game layer of the content at " + _remotePath + " is refused, and the one on this device kept: " + why);
  std::error_code ec;
  for (const auto& [url, queued] : _queued)
    if (IsGameLayerFile(queued.relative)) std::filesystem::remove(queued.path, ec);
  _held.clear();
  _hold = false;
  if (const auto showVer = _LocalContentVersion()) {
    _StartOnLocalContent("the server's game layer is refused", *showVer);
    return;
  }
  _EndDownloads();
  _CheckErr(why);
}

std::optional<std::string> UpdateCheck::_LocalContentVersion() const {
  const std::string root = Common::AppPaths::ResPath();
  std::error_code ec;
  if (std::filesystem::exists(PendingMark(), ec)) return std::nullopt;
  const auto read = Common::LocalFile::Read(root + kLocalVersionFile, kMaxLocalVersionBytes);
  if (!read.fault.empty()) return std::nullopt;
  const auto lines = VF::SplitLines(read.bytes, true);
  if (lines.size() < VF::kVersionLines) return std::nullopt;
  // Every file it lists is there as a file of its size.
  const std::string_view map = lines[VF::kFileMapLine];
  size_t listed = 0;
  for (size_t start = 0; start < map.size();) {
    const size_t end = std::min(map.find(';', start), map.size());
    std::string fault;
    const auto one = VF::ParseFileMap(map.substr(start, end - start), &fault);
    start = end + 1;
    if (!one) return std::nullopt;
    for (const VF::FileMapEntry& entry : *one) {
      if (!ListedFileFault(root + "Data/" + std::string(entry.path), entry.size).empty()) return std::nullopt;
      ++listed;
    }
  }
  if (listed == 0) return std::nullopt;
  return lines[VF::kShowVerLine];
}

void UpdateCheck::_StartOnLocalContent(const std::string& reason, const std::string& showVer) {
  Debug::LogWarning("update check: " + reason + "; the game starts on the content already on this device (display version " + showVer + ")");
  _EndDownloads();
  _state = State::LocalContent;
  _checkFailures = 0;
  Common::AppConfig::ShowVer = showVer;
  _screen.ShowVersionText("ver  " + showVer);
  _screen._ToggleDianAim(false);
  // The action may destroy the screen and this check with it: nothing is touched after it.
  const Action ac = _completeAC;
  if (ac) ac();
}

void UpdateCheck::_EndDownloads() {
  if (_isRunning) {
    Common::DownLoadHelper::TestProgressAC = nullptr;
    Common::DownLoadHelper::FailureAC = nullptr;
  }
  _isRunning = false;
  _screen.ClearFileMapP();
}

void UpdateCheck::_Record(const std::string& srcPath) {
  if (_state == State::DiskFull) {
    _state = State::Downloading;
    _screen.SetStatusText(kDownloading);
    _screen._ToggleDianAim(true);
  }
  _versionContent[VF::kFileMapLine].append(_fileMap[srcPath]).push_back(';');
  ++_completed;
  _dirty = true;
  _Commit(false);
}

void UpdateCheck::_FileFailed(const std::string& url, int32_t failures) {
  const auto it = _queued.find(url);
  if (it == _queued.end()) return;
  const int64_t freeBytes = _FreeSpace();
  if (freeBytes >= 0 && freeBytes < std::max<int64_t>(it->second.size, 1)) {
    if (_state != State::DiskFull) {
      Debug::LogWarning("update check: the disk is full (" + std::to_string(freeBytes) + " bytes free in " + _dataPath + "); " +
                        std::to_string(_completed) + " files done are kept, the rest wait for space");
      _state = State::DiskFull;
      _screen.SetStatusText(kDiskFull);
      _screen._ToggleDianAim(false);
      _Commit(true);
    }
    return;
  }
  if (failures >= _options.failuresBeforeNotice && _state == State::Downloading) _screen.SetStatusText(kRetrying + it->second.relative);
  // A file that keeps failing before anything was replaced does not keep the player from the
  // whole content already here: the batch stops and the game starts on that content.
  if (failures >= _options.fileFailuresBeforeLocalContent && !_replacing) {
    Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance();
    if (const auto showVer = _LocalContentVersion(); showVer && helper) {
      if (auto* loader = dynamic_cast<Common::DownLoadHelper*>(helper->Downloader())) loader->Cancel(kBatchKey);
      ++_attempt;  // what the stopped batch still reports is dropped
      // Not from inside the downloader's report: the hand-over may end the screen and this check.
      const std::string reason = url + " has failed " + std::to_string(failures) + " times in a row";
      helper->AsyncFunc(_Guard([this, reason, version = *showVer] { _StartOnLocalContent(reason, version); }));
    }
  }
}

void UpdateCheck::_BatchDone() {
  // Every file has arrived; the batch is done once the last hashes are read.
  _batchEnded = _verifying > 0;
  if (_batchEnded) return;
  if (_refetch.empty() && _hold) {
    // Everything has arrived: the layer is checked before any file takes its place, and its
    // files go last, the manifest that vouches for them after them.
    if (const std::string why = _layerQueued ? _CheckArrivedLayer() : std::string(); !why.empty()) {
      _LayerRefused(why);
      return;
    }
    _hold = false;
    std::stable_partition(_held.begin(), _held.end(), [this](const std::string& url) { return !IsGameLayerFile(_queued[url].relative); });
    std::stable_partition(_held.begin(), _held.end(), [this](const std::string& url) {
      return _queued[url].relative != std::string_view(GameLayerFiles::kManifestFile).substr(std::string_view("Data/").size());
    });
    const std::vector<std::string> held = std::move(_held);
    _held.clear();
    for (const std::string& url : held) _Place(url);
    // Done once their folders are on the disk.
    _batchEnded = _verifying > 0;
    if (_batchEnded) return;
  }
  if (_refetch.empty()) {
    _DownLoadFinish();
    return;
  }
  // The batch's key is still taken while its completion runs: the files that did not match
  // go again as a batch of their own, after the pause their failures call for.
  int32_t failures = 1;
  for (const auto& url : _refetch) failures = std::max(failures, _queued[url].failures);
  std::vector<std::string> src = std::move(_refetch);
  _refetch.clear();
  _srcPath.clear();
  _desPath.clear();
  for (const auto& url : src) {
    if (std::find(_srcPath.begin(), _srcPath.end(), url) != _srcPath.end()) continue;
    _srcPath.push_back(url);
    _desPath.push_back(_queued[url].path);
    _screen.AddFileMapP(url);
  }
  if (Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance())
    helper->DoCoroutine(AfterRealSeconds(Common::DownLoadHelper::RetryDelay(failures), _Guard([this] { _StartBatch(); })));
}

void UpdateCheck::_Commit(bool now) {
  if (!_dirty) return;
  const double time = engine::Time::UnscaledTime();
  if (now || time - _lastCommit >= _options.commitIntervalSeconds) {
    _WriteLocalVersion();
    _lastCommit = time;
    return;
  }
  if (_commitPending) return;
  Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance();
  if (!helper) {
    _WriteLocalVersion();
    return;
  }
  _commitPending = true;
  const double wait = _options.commitIntervalSeconds - (time - _lastCommit);
  std::weak_ptr<UpdateCheck*> life = _life;
  helper->DoCoroutine(AfterRealSeconds(wait, [life] {
    if (const auto alive = life.lock()) {
      UpdateCheck& check = **alive;
      check._commitPending = false;
      check._Commit(true);
    }
  }));
}

void UpdateCheck::_WriteLocalVersion() {
  _dirty = false;
  std::vector<std::string> lines = _versionContent;
  std::string& map = lines[VF::kFileMapLine];
  // Downloaded entries are separated by ";" with none after the last; unchanged ones each end in one.
  if (_completed > 0 && !map.empty() && map.back() == ';') map.pop_back();
  _writer.Write(_dataPath + kLocalVersionFile, VF::Compose(lines));
}

void UpdateCheck::_DownLoadFinish() {
  _Commit(true);
  _writer.Flush();
  // The content folder is whole again (or was: a mark left by an update cut off while
  // replacing files goes once every listed file is the server's), and nothing waits to arrive.
  if (Common::AppConfig::IsResDownLoad && Platform() > 0) {
    std::error_code ec;
    std::filesystem::remove(PendingMark(), ec);
    std::filesystem::remove_all(StagingFolder(), ec);
  }
  _replacing = false;
  _EndDownloads();
  _state = State::Finished;
  _screen.SetStatusText(kFinished);
  _screen._ToggleDianAim(false);
  _screen.SetProgress(1.0f);
  // The action may destroy the screen and this check with it: nothing is touched after it.
  const Action ac = _completeAC;
  if (ac) ac();
}

void UpdateCheck::_CheckErr(const std::string&) {
  _state = State::CheckError;
  _screen.SetStatusText(kCheckError);
  _screen._ToggleDianAim(false);
  _screen.SetProgress(0.0f);
  if (const std::string fallback = _Fallback(); !fallback.empty() && ++_failuresInRow >= _options.failuresBeforeFallback) {
    _failuresInRow = 0;
    _useFallback = !_useFallback;
    Debug::LogWarning(std::string("update check: ") + std::to_string(_options.failuresBeforeFallback) + " failed checks in a row; now trying " +
                      (_useFallback ? "the fallback content URL " + fallback : "the content URL " + Common::AppConfig::ResURL()));
  }
  // A server that keeps failing does not keep the player from the content already here.
  const int32_t needed = _options.failuresBeforeLocalContent + (_Fallback().empty() ? 0 : _options.failuresBeforeFallback);
  if (++_checkFailures >= needed) {
    if (const auto showVer = _LocalContentVersion()) {
      _StartOnLocalContent(std::to_string(_checkFailures) + " checks in a row failed", *showVer);
      return;
    }
  }
  _DelayRetryCheck();
}

void UpdateCheck::_DelayRetryCheck() {
  if (_state != State::CheckError && _state != State::NotEnoughSpace) _state = State::RetryWait;
  Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance();
  if (!helper) {
    Debug::LogError("update check: no main-thread helper to wait on; the check is not retried");
    return;
  }
  helper->DoCoroutine(Common::CoroutineHelper::DelayFunc(static_cast<float>(_options.retryDelaySeconds), _Guard([this] { _Show(); })));
}

}  // namespace Tavrel
