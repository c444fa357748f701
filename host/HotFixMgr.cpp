#include "host/HotFixMgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "content/DataHelperGet.h"
#include "device/HandleSDK.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptHost.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/web/BlockingClient.h"
#include "content/DataHelperGet.h"
#include "settings/DeploymentSettings.h"
#include "content/LoadedLayerRecord.h"
#include "host/MonoLayerDomain.h"
#include "host/HelperHooks.h"
#include "host/HostApi.h"
#include "host/UpdateHandle.h"
#include "host/ServiceBindings.h"
#include "services/MediaPlayerMgr.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/ThreadMgr.h"
#include "settings/DeploymentSettings.h"
#include "update/DownLoadHelper.h"
#include "util/AppDevice.h"
#include "util/AppPaths.h"

namespace Tavrel {

using Common::AppConfig;
using Common::CoroutineHelper;
using engine::Debug;

namespace {

// Bytes copied between two progress reports of a worker read.
constexpr size_t kReadChunk = 1024;

// A text of the log's own: at most kQuoted bytes of it, control characters (NUL among them)
// written as escapes, and the length told when it was cut.
constexpr size_t kQuoted = 200;
std::string Quoted(std::string_view text) {
  size_t shown = std::min(text.size(), kQuoted);
  while (shown > 0 && shown < text.size() && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;  // whole characters
  std::string out = "\"";
  for (size_t i = 0; i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, c == '"' || c == '\\' ? "\\%c" : "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// a + b within [0, INT32_MAX]: a count the layer reports cannot wrap the step count.
int32_t SaturatedSteps(int64_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, 0, std::numeric_limits<int32_t>::max()));
}

// A location as a URL: a URL ("scheme://...") stays as it is, a plain path becomes a file URL.
std::string LocationUrl(const std::string& location) {
  const size_t sep = location.find("://");
  if (sep != std::string::npos && sep > 0 &&
      std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(sep),
                  [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; })) {
    return location;
  }
  std::string url = "file://";
  for (unsigned char c : location) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

int64_t ContentLength(const engine::web::BlockingClient::Result& r) {
  const std::string text = r.Header("Content-Length");
  int64_t length = -1;
  if (text.empty() || std::from_chars(text.data(), text.data() + text.size(), length).ec != std::errc()) return -1;
  return length;
}

// Reads a whole local file, or its first `limit` bytes, into `bytes` (which keep their room
// from an earlier attempt), calling `progress(bytes read, size)` after every kReadChunk bytes
// and at the end. Throws, naming the file, when it is missing ("file not found: PATH"),
// unreadable or cut short.
// A file larger than its reader may take, refused before a byte is read: not worth another attempt.
struct TooLarge : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// With `refuseLarger`, a file larger than `limit` throws TooLarge instead. A pipe or a device
// in the file's place is refused at once (the open does not wait for a writer).
void ReadLocal(const std::string& path, std::vector<uint8_t>& bytes, const std::function<void(size_t, size_t)>& progress,
               size_t limit = SIZE_MAX, bool refuseLarger = false) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw std::runtime_error("file not found: " + path);
    throw std::runtime_error("cannot read file: " + path + " (" + std::strerror(errno) + ")");
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw std::runtime_error("cannot read file: " + path + " is not a plain file");
  if (refuseLarger && static_cast<uint64_t>(st.st_size) > limit) {
    throw TooLarge("the file is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(limit) + " a game layer's file may be: " + path);
  }
  const size_t size = std::min(static_cast<size_t>(st.st_size), limit);
  bytes.clear();
  bytes.resize(size);
  constexpr size_t kPiece = 256 * 1024;
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::read(fd, bytes.data() + done, std::min(kPiece, size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read file: " + path + " (" + std::strerror(errno) + ")");
    if (n == 0) throw std::runtime_error("the file ended after " + std::to_string(done) + " of " + std::to_string(size) + " bytes: " + path);
    const size_t before = done;
    done += static_cast<size_t>(n);
    if (progress)
      for (size_t at = (before / kReadChunk + 1) * kReadChunk; at < done; at += kReadChunk) progress(at, size);
  }
  if (progress) progress(size, size);
}

std::optional<std::vector<uint8_t>> ReadLocalFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    ReadLocal(path, bytes, nullptr);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

namespace {
// A manifest is small: its read stops one byte past the largest one the check accepts, so a
// huge file in its place costs nothing and is refused as too large.
constexpr size_t kManifestReadLimit = kLayerManifestMaxBytes + 1;

// Reads the layer's manifest at `location` (none: nothing to read) into `manifest`; a missing
// manifest is not a read failure (the check then refuses the layer). A local one is read
// straight from the disk.
void ReadManifest(const std::string& location, std::vector<uint8_t>& manifest) {
  manifest.clear();
  if (location.empty()) return;
  const std::string url = LocationUrl(location);
  if (engine::UrlScheme(url) == "file") {
    std::string problem;
    const std::string path = engine::FileUrlPath(url, &problem);
    if (path.empty()) throw std::runtime_error(problem + ": " + url);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) ReadLocal(path, manifest, nullptr, kManifestReadLimit);
    return;
  }
  engine::web::BlockingClient client;
  const auto answer = client.Get({.url = url}, [&](const uint8_t* data, size_t size) {
    manifest.insert(manifest.end(), data, data + std::min(size, kManifestReadLimit - manifest.size()));
    return manifest.size() < kManifestReadLimit;  // stopped there: too large
  });
  if (!answer.error.empty() && manifest.size() < kManifestReadLimit) {
    if (answer.responseCode != 404) throw std::runtime_error(answer.error);
    manifest.clear();
  }
}

}  // namespace

namespace {
// A game layer file of the local content folder that failed its check is deleted, so that the
// next update fetches it again rather than trusting it (the local version file still lists
// it, but the check finds it missing). The files packed with the app are never touched.
void DropDamagedDownload(const std::string& location) {
  const std::string folder = Common::AppPaths::ResURLPath();
  if (folder.empty() || location.rfind(folder, 0) != 0) return;
  std::string problem;
  const std::string path = engine::FileUrlPath(LocationUrl(location), &problem);
  if (path.empty() || ::unlink(path.c_str()) != 0) return;
  Debug::LogWarning("the damaged " + path + " is deleted; the next update fetches it again");
}
}  // namespace

HotFixMgr::HotFixMgr() : _phaseFailures(kPhaseCount, Common::LogThrottle(std::chrono::seconds(1))) {
  _HFHotFixMgrObj = LayerEntry::Missing(kEntryType);
}

HotFixMgr::~HotFixMgr() = default;

void HotFixMgr::ApplyBuildFlavour(bool outTest, bool stableServer, bool outRelease) {
  if (outTest) {
    AppConfig::ServerIndex = 0;
    AppConfig::IsRelease = false;
  }
  if (stableServer) {
    AppConfig::ServerIndex = 1;
    AppConfig::IsRelease = true;
  }
  if (outRelease) {
    AppConfig::ServerIndex = 2;
    AppConfig::IsRelease = true;
  }
}

// The host controller is created: the display and the root canvas.
void HotFixMgr::Awake() {
  // 1. Keep the screen on while the app runs.
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  // 2. Target frame rate.
  Common::AppDevice::FixedFrameRate();
  // 3. The root canvas follows the width on screens narrower than 16:9, else the height.
  engine::GameObject* pool = engine::GameObject::Find(kCanvasObject);
  if (!pool) throw std::runtime_error(std::string("scene contract: no scene object \"") + kCanvasObject + "\"");
  auto* scaler = pool->GetComponent<engine::CanvasScaler>();
  if (!scaler) throw std::runtime_error(std::string("scene contract: \"") + kCanvasObject + "\" has no canvas scaler");
  const float aspect = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
  scaler->SetMatchWidthOrHeight(aspect < kWideAspect ? 0.0f : 1.0f);
}

// The host controller starts: configuration, services, update screen, then the boot scene goes.
void HotFixMgr::Start() {
  const engine::Handle<HotFixMgr> self(this);
  // 1. Build flavour.
  ApplyBuildFlavour(mIsOutTestBuild, mIsStableServerBuild, mIsOutReleaseBuild);
  // 2. Edition.
  AppConfig::SetBuildChannel(mBuildChannel);
  // 3. Scene references for the game layer.
  M3DParent = m3DParent;
  M3DCamera = m3DCamera;
  MRoleCamera = mRoleCamera;
  MUICamera = mUICamera;
  MainLight = mMainLight;
  RoleLight = mRoleLight;
  PostprocessTrans = mPostprocess;
  // 4. The warm-up video display, if the scene has one.
  MWarmupVideo = GetTransform().Find(kWarmupVideoChild);
  // 5. The parent of objects the game layer creates.
  engine::GameObject* other = engine::GameObject::Create(kOtherTransName);
  other->GetTransform().SetParent(&GetTransform(), false);
  OtherTrans = &other->GetTransform();
  // 6. The main-thread helper (it adds the worker pool), with its bulk downloader and the
  //    host-to-script command hook.
  //    The game layer's side of the helper (the host API's CoroutineHelper) reaches it here.
  auto* helper = GetGameObject().AddComponent<CoroutineHelper>();
  Common::DownLoadHelper::AttachTo(*helper);
  helper->_handleCMD = [self](const std::string& cmd) {
    if (HotFixMgr* host = self.Get()) host->HandleCMD(cmd);
  };
  //    The hooks through which the game layer reaches the helper are this controller's, until it goes.
  _hooks = std::make_unique<HelperHooks>();
  // 7. Logging switch.
  AppConfig::IsLog = mIsLog;
  // 8. The log collector, once per process: a second host controller keeps the first one's.
  if (!logCollector) logCollector = std::make_shared<LogCollector>(mIsLog);
  // 9. The update screen, shown and handed the warm-up video; its completion action is the
  //    loading entry.
  if (!_resDownLoadPanel) throw std::runtime_error("scene contract: the host controller has no update screen object");
  UpdateScreenPort* screen = _resDownLoadPanel->GetComponent<UpdateScreenPort>();
  if (!screen) throw std::runtime_error("scene contract: the update screen object \"" + _resDownLoadPanel->Name() + "\" has no update screen");
  _resDownLoadPanel->SetActive(true);
  _resDownLoadPanelSc = screen;
  _resDownLoadPanelScLife = dynamic_cast<engine::Component*>(screen);
  screen->SetMWarmupVideo(MWarmupVideo.Get());
  screen->SetAllowOlderLayer(mAllowOlderLayer && !_IsShippingFlavour());
  screen->SetCompleteAC([self] {
    if (HotFixMgr* host = self.Get()) host->_DownLoadComplete();
  });
  // 10. The close action for the game layer: the screen completes and its object is hidden.
  _hooks->SetCloseAction([self] {
    HotFixMgr* host = self.Get();
    if (!host) return;
    if (UpdateScreenPort* s = host->Screen()) s->Complete();
    if (host->_resDownLoadPanel) host->_resDownLoadPanel->SetActive(false);
  });
  // 11. The first video player's events become the game layer's commands; the layer reaches
  //     the log and video services through the host's port.
  InstallServicePort();
  if (auto& players = MediaPlayerMgr::Instance()->MediaPlayers(); !players.empty()) {
    MediaPlayerAdaptor& first = *players.front();
    first.OnReadyToPlay = [self] {
      if (HotFixMgr* host = self.Get()) host->_OnReadyToPlay();
    };
    first.OnFirstFrameReady = [self] {
      if (HotFixMgr* host = self.Get()) host->_OnFirstFrameReady();
    };
    first.OnFinishPlaying = [self] {
      if (HotFixMgr* host = self.Get()) host->_OnFinishPlaying();
    };
  }
  // 12. The script-to-host commands reach this controller only.
  _hooks->SetScriptToHost([self](const std::string& cmd) {
    if (HotFixMgr* host = self.Get()) host->ScriptToHostCmd(cmd);
  });
  // 13. The boot scene goes half a second later, whatever the update check is doing.
  Invoke([this] { _UnLoadScene(); }, kUnloadBootDelaySeconds);
}

void HotFixMgr::_UnLoadScene() {
  if (engine::SceneManager::GetSceneByName(kBootScene)) engine::SceneManager::UnloadSceneAsync(kBootScene);
}

void HotFixMgr::Update() {
  if (_pendingRead && _pendingRead()) _pendingRead = nullptr;
  // The read steps while the two files are read on workers: 0, then 1.
  if (_isRunning) {
    if (UpdateScreenPort* screen = Screen()) screen->UpdateCount(SaturatedSteps(_count, _count2));
  }
}

// ---- loading ------------------------------------------------------------------------------

bool HotFixMgr::_LoadingBegun() const {
  if (!appdomain) return false;
  Debug::LogWarning("the game layer is loaded once per host controller; this second request is ignored");
  return true;
}

void HotFixMgr::_DownLoadComplete() {
  if (_LoadingBegun()) return;
  _totalCount = SaturatedSteps(PreloadCount, 2);
  if (UpdateScreenPort* screen = Screen()) screen->StartLoad(_totalCount);
  LoadHotFixAssembly();
}

std::string HotFixMgr::HotFixBasePath() {
  if (AppConfig::IsResDownLoad && Common::AppPaths::GetCurrentPlatform() > 0) return Common::AppPaths::ResURLPath();
  return Common::AppPaths::GetStreamingAssetsPath() + "/../../BuildData/InnerPackages/";
}

void HotFixMgr::LoadHotFixAssembly() {
  if (_LoadingBegun()) return;
  // 1. A new script domain (below, made while the workers read the files: neither needs the
  //    other until both are done).
  // 2. Where the two files are.
  const std::string base = HotFixBasePath();
  _assemblyLocation = base + kAssemblyFile;
  _symbolsLocation = base + kSymbolsFile;
  _manifestLocation = base + kManifestFile;
  // 3. No step done yet.
  _count2 = 0;
  _count = 0;
  // 4. The layer's preload steps count here.
  const engine::Handle<HotFixMgr> self(this);
  if (!_hooks) _hooks = std::make_unique<HelperHooks>();
  _hooks->SetPreloadCount([self](int32_t num) {
    if (HotFixMgr* host = self.Get()) host->_UpdateCount2(num);
  });
  // 5. The two files appear on the update screen, whose bar follows the loading steps.
  UpdateScreenPort* screen = Screen();
  if (screen) {
    screen->AddFileMapP(_assemblyLocation);
    screen->AddFileMapP(_symbolsLocation);
    screen->SetHotLoading();
  }
  // 6. So do the layer's own preloads (their progress may come from any thread).
  const std::shared_ptr<FileProgressReports> reports = screen ? screen->FileReports() : nullptr;
  _hooks->SetPreloadFiles(
      [self](const std::string& name) {
        if (HotFixMgr* host = self.Get())
          if (UpdateScreenPort* s = host->Screen()) s->AddFileMapP(name);
      },
      [reports](const std::string& name, float fraction) {
        if (reports) reports->UpdateFileMapP(name, fraction);
      });
  // 7. Workers read the files, except on Android and iOS with content update off.
  //    The domain is the runtime's, unless the scene gave another.
  const int32_t platform = Common::AppPaths::GetCurrentPlatform();
  auto newDomain = [this] { appdomain = mLayerDomain ? mLayerDomain() : std::make_unique<MonoLayerDomain>("HotFixDomain"); };
  if (AppConfig::IsResDownLoad || (platform != 1 && platform != 2)) {
    _LoadFile(_assemblyLocation, _symbolsLocation);
    newDomain();
  } else {
    newDomain();
    StartCoroutine(_LoadFileIe(_assemblyLocation, _symbolsLocation));
  }
}

void HotFixMgr::_UpdateCount2(int32_t num) {
  _count2 = num;
  if (UpdateScreenPort* screen = Screen()) screen->UpdateCount(SaturatedSteps(_count, _count2));
}

void HotFixMgr::_LoadFile(const std::string& assembly, const std::string& symbols) {
  auto assemblyFile = std::make_shared<LayerFile>();
  assemblyFile->manifestLocation = _manifestLocation;
  auto symbolsFile = std::make_shared<LayerFile>();
  _isRunning = true;
  _ScheduleRead(assembly, assemblyFile, false, [this, assemblyFile, symbolsFile, symbols] {
    _count = 1;
    // The release flavour does not use the symbols: a file it cannot read does not hold it up.
    // No domain when making it failed while the files were read (that failure was reported).
    _ScheduleRead(symbols, symbolsFile, mIsOutReleaseBuild, [this, assemblyFile, symbolsFile] {
      if (appdomain) _ParseFile(*assemblyFile, *symbolsFile);
    });
  });
}

void HotFixMgr::_ScheduleRead(std::string location, std::shared_ptr<LayerFile> buffer, bool optional, std::function<void()> then) {
  const std::shared_ptr<FileProgressReports> reports = Screen() ? Screen()->FileReports() : nullptr;
  Common::ThreadHelper::TaskFunc task = [location, buffer, reports, optional] {
    if (_DownloadElevation(location, *buffer, reports.get())) return true;
    if (!optional) return false;
    buffer->bytes.clear();
    return true;
  };
  const engine::Handle<HotFixMgr> self(this);
  auto schedule = [task, self, then = std::move(then)]() -> bool {
    Common::ThreadMgr* pool = Common::ThreadMgr::Instance();
    if (!pool) throw std::runtime_error("the game layer's files cannot be read: there is no worker pool");
    auto done = [self, then](int32_t) {
      if (self) then();
    };
    return pool->ThreadFunc(task, 0.0f, done, false, 100.0f) >= 0;
  };
  if (schedule()) return;
  Debug::LogWarning("every worker is busy; the read of " + location + " waits for a free one");
  _pendingRead = std::move(schedule);
}

bool HotFixMgr::_DownloadElevation(const std::string& location, LayerFile& buffer, FileProgressReports* reports) {
  try {
    const std::string url = LocationUrl(location);
    if (engine::UrlScheme(url) == "file") {
      // A local file needs no request: its size is known once it is open.
      std::string problem;
      const std::string path = engine::FileUrlPath(url, &problem);
      if (path.empty()) throw std::runtime_error(problem + ": " + url);
      ReadLocal(
          path, buffer.bytes,
          [&](size_t done, size_t size) {
            if (reports) reports->UpdateFileMapP(location, size > 0 ? static_cast<float>(done) / static_cast<float>(size) : 1.0f);
          },
          GameLayerFiles::kMaxFileBytes, true);
      ReadManifest(buffer.manifestLocation, buffer.manifest);
      return true;
    }
    engine::web::BlockingClient client;
    const auto head = client.Get({.url = url, .method = "HEAD"}, [](const uint8_t*, size_t) { return true; });
    if (!head.error.empty()) throw std::runtime_error(head.error);
    const int64_t length = ContentLength(head);
    // Every attempt starts at the start of the buffer; it keeps its room from the last one.
    buffer.bytes.clear();
    if (length > 0) buffer.bytes.reserve(static_cast<size_t>(std::min<int64_t>(length, GameLayerFiles::kMaxFileBytes)));
    buffer.refused.clear();
    const auto body = client.Get({.url = url}, [&](const uint8_t* data, size_t size) {
      if (buffer.bytes.size() + size > GameLayerFiles::kMaxFileBytes) {
        buffer.refused = "the file is more than the " + std::to_string(GameLayerFiles::kMaxFileBytes) + " bytes a game layer's file may be: " + url;
        return false;
      }
      for (size_t done = 0; done < size;) {
        const size_t n = std::min(kReadChunk, size - done);
        buffer.bytes.insert(buffer.bytes.end(), data + done, data + done + n);
        done += n;
        if (reports && length > 0) reports->UpdateFileMapP(location, static_cast<float>(buffer.bytes.size()) / static_cast<float>(length));
      }
      return true;
    });
    if (!buffer.refused.empty()) {
      buffer.bytes = {};
      return true;
    }
    if (!body.error.empty()) throw std::runtime_error(body.error);
    if (length >= 0 && static_cast<int64_t>(buffer.bytes.size()) != length) {
      throw std::runtime_error("the body ended after " + std::to_string(buffer.bytes.size()) + " of " + std::to_string(length) +
                               " bytes: " + url);
    }
    if (reports && length == 0) reports->UpdateFileMapP(location, 1.0f);
    ReadManifest(buffer.manifestLocation, buffer.manifest);
    return true;
  } catch (const TooLarge& e) {
    buffer.bytes = {};
    buffer.refused = e.what();
    return true;
  } catch (const std::exception& e) {
    int64_t heldBack = 0;
    if (buffer.failures.Allow(Common::LogThrottle::Clock::now(), heldBack)) {
      std::string message = e.what();
      if (heldBack > 0) message += " (" + std::to_string(heldBack) + " more failed attempts since the last report)";
      Debug::Log("加载出错：" + message);
      Debug::Log("文件：" + location + " 加载失败!");
    }
    return false;
  }
}

engine::Routine HotFixMgr::_LoadFileIe(std::string assembly, std::string symbols) {
  LayerFile assemblyFile, symbolsFile;
  // The assembly, its progress shown each frame until it is done.
  _webRequest = engine::WebRequest::Get(LocationUrl(assembly));
  _webRequest->Send();
  while (!_webRequest->IsDone()) {
    if (UpdateScreenPort* screen = Screen()) screen->UpdateFileMapP(assembly, _webRequest->DownloadProgress());
    co_await engine::NextFrame{};
  }
  if (_webRequest->Error().empty()) {
    assemblyFile.bytes = _webRequest->Body();
  } else {
    Debug::LogWarning(_webRequest->Error());
  }
  // The manifest beside it; none is not worth a warning, the check says so.
  _webRequest = engine::WebRequest::Get(LocationUrl(_manifestLocation));
  _webRequest->Send();
  co_await engine::WaitForRequest(_webRequest);
  if (_webRequest->Error().empty()) {
    assemblyFile.manifest = _webRequest->Body();
  } else if (_webRequest->ResponseCode() != 404) {
    Debug::LogWarning(_webRequest->Error());
  }
  // The symbols.
  _webRequest = engine::WebRequest::Get(LocationUrl(symbols));
  _webRequest->Send();
  co_await engine::WaitForRequest(_webRequest);
  if (_webRequest->Error().empty()) {
    symbolsFile.bytes = _webRequest->Body();
  } else {
    Debug::LogWarning(_webRequest->Error());
  }
  _webRequest.reset();
  _ParseFile(assemblyFile, symbolsFile);
}

std::optional<LayerManifest> HotFixMgr::_CheckLayer(const LayerFile& assembly) {
  std::string whyNot;
  auto manifest = ReadSignedLayerManifest(assembly.manifest, Common::DeploymentSettings::Current().assemblyPublicKey, &whyNot);
  if (!manifest) {
    Debug::LogError("game layer not loaded: " + whyNot + ": " + _manifestLocation);
    DropDamagedDownload(_manifestLocation);
    return std::nullopt;
  }
  if (!manifest->Covers(GameLayerFiles::kAssemblyName, *fs, &whyNot)) {
    Debug::LogError("game layer not loaded: " + whyNot + ": " + _assemblyLocation);
    DropDamagedDownload(_assemblyLocation);
    return std::nullopt;
  }
  // No going back to a layer older than one this device has run.
  const std::string record = Common::AppPaths::GetPersistentDataPath() + kLoadedLayerVersionFile;
  std::string problem;
  const std::optional<LayerVersion> newest = LoadedLayerRecord::Read(record, &problem);
  if (!problem.empty()) Debug::LogWarning("the record of the newest game layer loaded is left aside: " + problem);
  if (newest && manifest->version < *newest) {
    const std::string older = "the game layer's version " + manifest->version.Text() + " is older than version " + newest->Text() +
                              ", which this device has loaded";
    if (!mAllowOlderLayer || _IsShippingFlavour()) {
      Debug::LogError("game layer not loaded: " + older + (mAllowOlderLayer ? " (the stable and release flavours allow no older layer)" : "") +
                      ": " + _manifestLocation);
      return std::nullopt;
    }
    Debug::LogWarning(older + "; loaded anyway, as the development setting allows");
  }
  return manifest;
}

std::optional<std::vector<uint8_t>> HotFixMgr::_CheckedSymbols(const LayerManifest& manifest, const LayerFile& symbols) const {
  if (!symbols.refused.empty()) {
    Debug::LogWarning("the game layer's symbols are not loaded: " + symbols.refused + "; its stack traces carry no file and line");
    DropDamagedDownload(_symbolsLocation);
    return std::nullopt;
  }
  std::vector<uint8_t> restored = DataHelperGet(kUpCount, kDownCount).GetData(symbols.bytes);
  std::string whyNot;
  if (!manifest.Covers(GameLayerFiles::kSymbolsName, restored, &whyNot)) {
    Debug::LogWarning("the game layer's symbols are not loaded: " + whyNot + ": " + _symbolsLocation +
                      "; its stack traces carry no file and line");
    // No symbols at all are no damage: a build may ship without them.
    if (!symbols.bytes.empty()) DropDamagedDownload(_symbolsLocation);
    return std::nullopt;
  }
  return restored;
}

void HotFixMgr::_RecordLoadedVersion(const LayerVersion& version) {
  const std::string record = Common::AppPaths::GetPersistentDataPath() + kLoadedLayerVersionFile;
  const std::optional<LayerVersion> newest = LoadedLayerRecord::Read(record, nullptr);
  if (newest && *newest >= version) return;
  try {
    LoadedLayerRecord::Write(record, version);
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("the game layer's version is not recorded: ") + e.what());
  }
}

void HotFixMgr::_ParseFile(const LayerFile& assembly, const LayerFile& symbols) {
  _isRunning = false;
  if (!assembly.refused.empty()) {
    Debug::LogError("game layer not loaded: " + assembly.refused);
    DropDamagedDownload(_assemblyLocation);
    return;
  }
  // 2. Restore the assembly.
  fs = DataHelperGet(kUpCount, kDownCount).GetData(assembly.bytes);
  // 4. Only a layer the publisher signed, and not an older one, is loaded.
  const std::optional<LayerManifest> manifest = _CheckLayer(assembly);
  if (!manifest) return;
  // 3. Outside the release flavour, the symbols too when the manifest covers them.
  if (mIsOutReleaseBuild) {
    p.reset();
  } else {
    p = _CheckedSymbols(*manifest, symbols);
  }
  // 5. The host API the layer is compiled against, then the layer itself.
  const std::string hostApi = HostApiFolder + "/" + kHostApiAssembly;
  const auto hostApiBytes = HostApiFolder.empty() ? std::nullopt : ReadLocalFile(hostApi);
  if (!hostApiBytes) {
    Debug::LogError("game layer not loaded: the host API assembly \"" + hostApi + "\" cannot be read");
    return;
  }
  try {
    const auto hostApiSymbols = mIsOutReleaseBuild ? std::nullopt : ReadLocalFile(hostApi + ".mdb");
    const std::span<const uint8_t> symbols = hostApiSymbols ? std::span<const uint8_t>(*hostApiSymbols) : std::span<const uint8_t>();
    appdomain->LoadAssembly(kHostApiAssembly, *hostApiBytes, symbols, engine::ScriptAssemblyRole::Host);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("game layer not loaded: ") + e.what());
    return;
  }
  try {
    appdomain->LoadAssembly("HotFixDomain.dll", *fs, p ? std::span<const uint8_t>(*p) : std::span<const uint8_t>(), engine::ScriptAssemblyRole::Layer);
    _RecordLoadedVersion(manifest->version);
  } catch (const std::exception& e) {
    _loadFailure = e.what();
    if (!mIsOutReleaseBuild) Debug::LogWarning("加载热更DLL失败，请确保已经通过VS打开HotFixDomain编译过热更DLL");
  }
  // 6.
  InitializeScriptDomain();
}

void HotFixMgr::InitializeScriptDomain() {
  // What the domain needs before the layer runs. With this runtime each need is met once per
  // process, not per domain:
  // 1. The remote debugging service belongs to the runtime: the runner starts it with the
  //    runtime when the settings or its flag ask for it, never in the stable and release
  //    flavours, on the loopback address and the port of the settings; it serves every
  //    domain, so there is nothing to stop and start here.
  // 2. Adaptors: scripted iterators, messages and async state machines are wrapped on use
  //    (CoroutineAdapter, Adapt_IMessage, IAsyncStateMachineAdapter); the runtime resolves
  //    scripted overrides of host types itself.
  // 3. The JSON reader and writer (the layer's JSON library): from here on its default
  //    settings write and read the host's value types (vectors, rotations, colours) as their
  //    components (Common.JsonRedirections in the host API). Without them the library would
  //    write every public property, and a vector's normalised copy is a vector again, so it
  //    would never end. A domain where the library cannot load still runs the layer.
  try {
    appdomain->RunHostSetup("Common.JsonRedirections", "Register");
  } catch (const engine::ScriptError& e) {
    Debug::LogError(std::string("the JSON reader and writer's redirections are not registered: ") + e.what());
  }
  // 4. Value binders (Vector3, Quaternion, Vector2): native members of the host API,
  //    registered when the runtime starts.
  // 5. Delegates: this runtime calls a managed delegate of any signature itself, so no
  //    signature needs registering, and scripted functions of every listed signature (actions,
  //    functions, task callbacks and factories) are plain delegates of the standard library.
  //    The converters' work, turning a scripted function into the host's callback type, is
  //    done at the boundary of each native member that takes one: the delegate is held by a
  //    GC handle (ScriptDelegate, ScriptAction, ScriptFunc) and invoked on the main thread.
  // 6. The host API's bindings: the native member table (the engine's entries registered when
  //    the runtime started, the host's sections added here), whose declarations are compiled
  //    into HostApi.dll, which _ParseFile loaded into this domain.
  RegisterHostApi();
  _Start();
}

void HotFixMgr::_Start() {
  // 1, 2, 3. The entry type, the entry object (its constructor is the layer's code) and its
  // methods; a missing method fails when called. Without the type loading ends here.
  std::unique_ptr<LayerEntry> entry;
  try {
    entry = appdomain->MakeEntry(kEntryType);
  } catch (const engine::ScriptError& e) {
    Debug::Write(engine::LogType::Error, std::string("game layer not started: its entry object could not be made: ") + e.what(), e.StackTrace());
    return;
  }
  if (!entry) {
    Debug::LogError(std::string("game layer not started: its entry type ") + kEntryType + " is not loaded" +
                    (_loadFailure.empty() ? std::string() : ": " + _loadFailure));
    return;
  }
  _HFHotFixMgrObj = std::move(entry);
  // 4. The plugin bridge's callbacks: background and foreground pause and resume the layer,
  //    calls and alarms become commands.
  {
    const engine::Handle<HotFixMgr> host(this);
    auto forward = [host](void (HotFixMgr::*callback)()) {
      return [host, callback] {
        if (HotFixMgr* h = host.Get()) (h->*callback)();
      };
    };
    Common::HandleSDK::EnterBackgroundCallbackAC = forward(&HotFixMgr::_EnterBackgroundCallbackF);
    Common::HandleSDK::BecomeActiveCallbackAC = forward(&HotFixMgr::_BecomeActiveCallbackF);
    Common::HandleSDK::TelePhone = forward(&HotFixMgr::_TelePhoneF);
    Common::HandleSDK::OffTellePhone = forward(&HotFixMgr::_OffTellePhoneF);
    Common::HandleSDK::EnterAgainBoxingCallbackAC = forward(&HotFixMgr::_EnterAgainBoxingCallback);
  }
  // 5. A failure of "Start" reaches the caller: the layer is then never started.
  Debug::Log("调用开始");
  try {
    _HFHotFixMgrObj->Start();
  } catch (const engine::ScriptError& e) {
    Debug::Write(engine::LogType::Error, std::string("the game layer's Start failed; the layer is not started: ") + e.what(), e.StackTrace());
    return;
  }
  // 6.
  _isInited = true;
  // 7. The relays carry the frames and physics steps from now on.
  const engine::Handle<HotFixMgr> self(this);
  auto relay = [&]<class T>(T*) {
    T* handle = GetComponent<T>();
    if (!handle) handle = GetGameObject().AddComponent<T>();
    handle->UpdateAC = [self](int32_t index, float deltaTime) {
      if (HotFixMgr* host = self.Get()) host->_HandleUpdate(index, deltaTime);
    };
    handle->FixUpdateAC = [self](int32_t index) {
      if (HotFixMgr* host = self.Get()) host->_HandleFixUpdate(index);
    };
  };
  relay(static_cast<UpdateHandleA*>(nullptr));
  relay(static_cast<UpdateHandleB*>(nullptr));
  relay(static_cast<UpdateHandleC*>(nullptr));
}

// ---- forwarding ---------------------------------------------------------------------------

void HotFixMgr::_HandleUpdate(int32_t index, float deltaTime) {
  if (!_isInited || _isPause || index < 1 || index > 3) return;
  try {
    _HFHotFixMgrObj->Update(index - 1, deltaTime);
  } catch (const engine::ScriptError& e) {
    _ReportPhaseFailure(index - 1, EntryMethodInfo(PhaseMethod(index - 1, false)).name, e);
  }
}

void HotFixMgr::_HandleFixUpdate(int32_t index) {
  if (!_isInited || _isPause || index < 1 || index > 3) return;
  try {
    _HFHotFixMgrObj->FixUpdate(index - 1);
  } catch (const engine::ScriptError& e) {
    _ReportPhaseFailure(3 + index - 1, EntryMethodInfo(PhaseMethod(index - 1, true)).name, e);
  }
}

void HotFixMgr::_ReportPhaseFailure(int slot, const char* phase, const engine::ScriptError& failure) {
  // Counted on the engine's unscaled clock, so a stepped run logs the same lines each time.
  using Clock = Common::LogThrottle::Clock;
  const Clock::time_point now(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(engine::Time::UnscaledTime())));
  int64_t heldBack = 0;
  if (!_phaseFailures[static_cast<size_t>(slot)].Allow(now, heldBack)) return;
  std::string line = std::string("the game layer's ") + phase + " failed";
  if (heldBack > 0) line += " (and " + std::to_string(heldBack) + " more times since the last report)";
  Debug::Write(engine::LogType::Error, line + ": " + failure.what(), failure.StackTrace());
}

// The pause handler: only a change reaches the layer, and only once it has started.
void HotFixMgr::OnApplicationPause(bool paused) {
  if (!_isInited || paused == _isPause) return;
  _isPause = paused;
  _HFHotFixMgrObj->OnApplicationPause(paused);
}

void HotFixMgr::HandleCMD(const std::string& cmd) {
  if (cmd.size() > engine::ScriptHost::kMaxCommandLength) {
    Debug::LogError("host-to-script command " + Quoted(cmd) + " refused: a command has at most " +
                    std::to_string(engine::ScriptHost::kMaxCommandLength) + " bytes");
    return;
  }
  const bool dropped = !_isInited || _isPause;
  if (AppConfig::IsLog) Debug::Log("host-to-script command " + Quoted(cmd) + (dropped ? " dropped: the game layer is not running" : ""));
  if (dropped) return;
  _HFHotFixMgrObj->HandleCMD(cmd);
}

void HotFixMgr::ScriptToHostCmd(const std::string& cmd) {
  if (AppConfig::IsLog) Debug::Log("script-to-host command " + Quoted(cmd));
  engine::Transform* post = PostprocessTrans.Get();
  if (!post) return;
  if (cmd == "OnPostProcess") {
    post->GetGameObject().SetActive(true);
  } else if (cmd == "OffPostProcess") {
    post->GetGameObject().SetActive(false);
  }
}

void HotFixMgr::ToAxisData(int64_t timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {
  _HFHotFixMgrObj->ToAxisData(timeStamp, accX, accY, accZ, gyroX, gyroY, gyroZ);
}

void HotFixMgr::_EnterBackgroundCallbackF() {
  OnApplicationPause(true);
  engine::Time::SetTimeScale(0.0f);
}

void HotFixMgr::_BecomeActiveCallbackF() {
  OnApplicationPause(false);
  engine::Time::SetTimeScale(1.0f);
}

void HotFixMgr::_TelePhoneF() { HandleCMD("TelePhone"); }
void HotFixMgr::_OffTellePhoneF() { HandleCMD("OffTellePhone"); }
void HotFixMgr::_EnterAgainBoxingCallback() { HandleCMD("EnterAgainBoxingCallback"); }
void HotFixMgr::_OnReadyToPlay() { HandleCMD("OnReadyToPlay"); }
void HotFixMgr::_OnFirstFrameReady() { HandleCMD("OnFirstFrameReady"); }
void HotFixMgr::_OnFinishPlaying() { HandleCMD("OnFinishPlaying"); }

void HotFixMgr::OnApplicationQuit() {
  if (_isInited) _HFHotFixMgrObj->OnApplicationQuit();
}

void HotFixMgr::OnDestroy() {
  // The helper's hooks point here no longer.
  _hooks.reset();
  if (!_isInited) return;
  _isInited = false;
  // A failure of "Destroy" reaches the caller; the domain then goes with this component.
  _HFHotFixMgrObj->Destroy();
  _ReleaseLayer();
}

void HotFixMgr::_ReleaseLayer() {
  fs.reset();
  p.reset();
  _HFHotFixMgrObj = LayerEntry::Missing(kEntryType);
  if (appdomain) {
    appdomain->Unload();
    appdomain.reset();
  }
  if (AppConfig::IsLog) Debug::Log("script domain of the game layer unloaded");
}

}  // namespace Tavrel
