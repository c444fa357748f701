// Fixtures of the host controller's loading and forwarding tests: a main scene whose update
// screen records every call, the published layers placed where the loader reads them, and
// frame stepping bounded in time while workers read. Header only; included by host tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "content/GameLayerFiles.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptRuntime.h"
#include "host/HostApi.h"
#include "engine/ui/CanvasScaler.h"
#include "host/HostScenes.h"
#include "host/HostSettings.h"
#include "host/HotFixMgr.h"
#include "host/MonoLayerDomain.h"
#include "host/UpdateScreenScene.h"
#include "update/UpdateScreenPort.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/PendingWork.h"
#include "services/MediaPlayerMgr.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"
#include "update/ResDownLoadPanel.h"

namespace Tavrel {

// What the host tests reach inside the host controller.
struct HotFixMgrTestAccess {
  using LayerFile = HotFixMgr::LayerFile;
  static bool DownloadElevation(const std::string& location, LayerFile& buffer, FileProgressReports* reports) {
    return HotFixMgr::_DownloadElevation(location, buffer, reports);
  }
  // The restored symbols the layer was loaded with (none in the release flavour).
  static const std::optional<std::vector<uint8_t>>& Symbols(const HotFixMgr& host) { return host.p; }
  static void HandleUpdate(HotFixMgr& host, int32_t index, float deltaTime) { host._HandleUpdate(index, deltaTime); }
  static void HandleFixUpdate(HotFixMgr& host, int32_t index) { host._HandleFixUpdate(index); }
  static UpdateScreenPort* Screen(const HotFixMgr& host) { return host.Screen(); }
  // The layer's entry object.
  static const engine::ScriptObject& Entry(HotFixMgr& host) { return MonoLayerDomain::ObjectOf(*host._HFHotFixMgrObj); }
  // The runtime's domain the layer was loaded into; null when none (or a stand-in's).
  static engine::ScriptDomain* Domain(HotFixMgr& host) {
    auto* mono = dynamic_cast<MonoLayerDomain*>(host.appdomain.get());
    return mono ? &mono->Script() : nullptr;
  }
};

}  // namespace Tavrel

namespace tavrel::hosttest {

using Tavrel::HotFixMgrTestAccess;

namespace fs = std::filesystem;

// The update screen as the tests see it: every call in order, and each file progress report
// with the thread it came from.
class RecordingScreen : public engine::Behaviour, public Tavrel::UpdateScreenPort {
 public:
  struct Progress {
    std::string name;
    float fraction;
    bool fromMainThread;
  };

  const Action& CompleteAC() const override { return complete_; }
  void SetCompleteAC(Action ac) override { complete_ = std::move(ac); }
  void SetMWarmupVideo(engine::Transform* video) override { Record("SetMWarmupVideo"); }
  void StartLoad(int32_t totalCount) override { Record("StartLoad " + std::to_string(totalCount)); }
  void SetHotLoading() override { Record("SetHotLoading"); }
  void AddFileMapP(const std::string& name) override { Record("AddFileMapP " + name); }
  void UpdateFileMapP(const std::string& name, float progress) override {
    std::lock_guard<std::mutex> g(mutex_);
    progress_.push_back({name, progress, std::this_thread::get_id() == main_});
  }
  void UpdateCount(int32_t count) override {
    if (counts_.empty() || counts_.back() != count) counts_.push_back(count);
  }
  void Complete() override {
    Record("Complete");
    Common::CoroutineHelper::HandleAc = nullptr;
  }
  void OnDestroy() override { CloseFileReports(); }

  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> g(mutex_);
    return calls_;
  }
  // The step counts reported, each change once.
  const std::vector<int32_t>& Counts() const { return counts_; }
  std::vector<Progress> ProgressOf(const std::string& name) const {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<Progress> out;
    for (const Progress& p : progress_)
      if (p.name == name) out.push_back(p);
    return out;
  }
  bool Completed() const {
    const auto calls = Calls();
    return std::find(calls.begin(), calls.end(), "Complete") != calls.end();
  }

 private:
  void Record(std::string call) {
    std::lock_guard<std::mutex> g(mutex_);
    calls_.push_back(std::move(call));
  }
  const std::thread::id main_ = std::this_thread::get_id();
  Action complete_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<Progress> progress_;
  std::vector<int32_t> counts_;
};

inline std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A script domain of its own holding the host API (every section of the host registered) and
// the test layer TestLayers/LAYER.dll, in the runtime TAVREL_SCRIPT_EXECUTION names (started
// here on first use), without a host controller.
inline std::unique_ptr<engine::ScriptDomain> DomainWithHostApi(const std::string& name, const std::string& layer) {
  if (!engine::ScriptRuntime::Current()) {
    const char* execution = std::getenv("TAVREL_SCRIPT_EXECUTION");
    engine::ScriptRuntimeOptions options;
    if (execution && std::string_view(execution) == "interpreter") options.execution = engine::ScriptExecution::Interpreter;
    engine::ScriptRuntime::Start(options);
  }
  Tavrel::RegisterHostApi();
  auto domain = std::make_unique<engine::ScriptDomain>(name);
  const fs::path dir = TAVREL_SCRIPT_BUILD_DIR;
  domain->LoadAssembly("HostApi.dll", ReadAll(dir / "HostApi.dll"), ReadAll(dir / "HostApi.dll.mdb"), engine::ScriptAssemblyRole::Host);
  domain->LoadAssembly(layer + ".dll", ReadAll(dir / "TestLayers" / (layer + ".dll")), ReadAll(dir / "TestLayers" / (layer + ".dll.mdb")));
  return domain;
}

// The published content of a layer: "SampleGame" (the build's package folder) or a test layer.
inline fs::path PublishedContent(const std::string& layer) {
  return layer == "SampleGame" ? fs::path(TAVREL_PACKAGE_DIR) : fs::path(TAVREL_PUBLISHED_DIR) / layer;
}

// One app world: an engine whose streaming root lies two levels below the package folder
// ("app/streaming" under the temporary folder), a persistent root "data", and a main scene
// with the host controller, the post-processing object and an update screen panel.
class HostWorld {
 public:
  explicit HostWorld(int platform = 0) {
    fs::create_directories(StreamingRoot());
    fs::create_directories(dir_.Path() / "data");
    engine::EngineOptions options;
    options.platform = platform;
    options.persistentDataPath = (dir_.Path() / "data").string();
    options.streamingAssetsPath = StreamingRoot().string();
    options.screenWidth = 1920;
    options.screenHeight = 1080;
    engine_ = std::make_unique<engine::Engine>(options);
    Tavrel::ApplyDeploymentSettings(Common::DeploymentSettings::Load(TAVREL_SOURCE_DIR "/config/tavrel.toml"));
    Common::AppConfig::Reset();
    Tavrel::HotFixMgr::HostApiFolder = TAVREL_SCRIPT_BUILD_DIR;
    // TAVREL_SCRIPT_EXECUTION=interpreter runs the layer in the interpreter on any platform.
    const char* execution = std::getenv("TAVREL_SCRIPT_EXECUTION");
    if (execution && std::string_view(execution) == "interpreter" && !engine::ScriptRuntime::Current()) {
      engine::ScriptRuntime::Start({.execution = engine::ScriptExecution::Interpreter});
    }
  }
  ~HostWorld() {
    engine_.reset();
    engine::ScriptHost::Hooks() = {};
  }

  fs::path StreamingRoot() const { return dir_.Path() / "app" / "streaming"; }
  // Where the loader reads with content update off or on the desktop, and where downloaded
  // content lives (the local content folder).
  fs::path PackageFolder() const { return dir_.Path() / "BuildData" / "InnerPackages"; }
  fs::path DownloadFolder() const { return dir_.Path() / "data" / "Android"; }

  // Copies a layer's published files into `contentRoot` (the assembly, its manifest and symbols).
  static void PlaceLayer(const std::string& layer, const fs::path& contentRoot) {
    namespace files = Tavrel::GameLayerFiles;
    for (const char* file : {files::kAssemblyFile, files::kManifestFile, files::kSymbolsFile}) {
      fs::create_directories((contentRoot / file).parent_path());
      fs::copy_file(PublishedContent(layer) / file, contentRoot / file, fs::copy_options::overwrite_existing);
    }
  }

  // Builds the main scene and steps its first frame; with a recording screen unless told not
  // to (then with the real update screen, the consent already given).
  void Boot(const Tavrel::HostSceneSettings& settings = {}, bool recordingScreen = true) {
#ifndef TAVREL_RUNTIME_TESTS
    // This suite also runs under the thread sanitizer, where the script runtime cannot.
    ASSERT_TRUE(layerDomain_) << "give the host a stand-in domain (UseLayerDomain), or list this test file under the folder's RUNTIME_TESTS";
#endif
    engine::SceneManager::Register("HostTestMain", [this, settings, recordingScreen](engine::Scene&) {
      engine::GameObject* pool = engine::GameObject::Create(Tavrel::HotFixMgr::kCanvasObject);
      pool->AddComponent<engine::CanvasScaler>();
      engine::GameObject* panel = nullptr;
      if (recordingScreen) {
        panel = engine::GameObject::Create("ResDownLoadPanel");
        panel->GetTransform().SetParent(&pool->GetTransform(), false);
        screen_ = panel->AddComponent<RecordingScreen>();
      } else {
        Common::AppConfig::SetIsFirstStart(true);
        Common::AppConfig::SetIsAgreeToPrivacy(true);
        panel = &Tavrel::BuildUpdateScreen()->GetGameObject();
      }
      post_ = engine::GameObject::Create("Postprocess");
      post_->SetActive(false);
      // The video registry with its player, as the main scene has it.
      engine::GameObject* videos = engine::GameObject::Create("MediaPlayerMgr");
      engine::GameObject::Create(Tavrel::MediaPlayerMgr::kPlayerChild)->GetTransform().SetParent(&videos->GetTransform(), false);
      videos->AddComponent<Tavrel::MediaPlayerMgr>();
      engine::GameObject* hostObject = engine::GameObject::Create("HotFixMgr");
      host_ = hostObject->AddComponent<Tavrel::HotFixMgr>();
      host_->mPostprocess = &post_->GetTransform();
      host_->_resDownLoadPanel = panel;
      host_->mIsLog = settings.mIsLog;
      host_->mIsOutReleaseBuild = settings.mIsOutReleaseBuild;
      host_->mIsStableServerBuild = settings.mIsStableServerBuild;
      host_->mAllowOlderLayer = settings.mAllowOlderLayer;
      host_->PreloadCount = settings.PreloadCount;
      host_->mLayerDomain = layerDomain_;
    });
    engine::SceneManager::LoadSceneAsync("HostTestMain", engine::LoadSceneMode::Single);
    Step(1);
    ASSERT_NE(host_, nullptr);
  }

  // The update screen reports the content current: loading starts.
  void ContentIsCurrent() {
    Tavrel::UpdateScreenPort* screen = HotFixMgrTestAccess::Screen(*host_);
    ASSERT_TRUE(screen && screen->CompleteAC());
    screen->CompleteAC()();
  }

  void Step(int frames, double seconds = 0.02) {
    for (int i = 0; i < frames; ++i) engine_->Step(seconds);
  }
  // The domain the host controller loads the layer into (before Boot); by default the runtime's.
  void UseLayerDomain(Tavrel::LayerDomainFactory factory) { layerDomain_ = std::move(factory); }
  // Steps frames of `seconds` until `done` holds, each once the work started before it (the
  // game layer's reads on workers) is done, as a stepped run does; for at most `limit` of
  // wall-clock time (a read that failed is tried again on the wall clock); true when it held.
  bool StepUntil(const std::function<bool()>& done, double seconds = 0.02, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (now > deadline) return false;
      Common::WaitForPendingWork(deadline - now);
      engine_->Step(seconds);
    }
    return true;
  }
  bool StepUntilStarted() {
    return StepUntil([this] { return host_->IsStarted(); });
  }

  engine::Engine& Engine() { return *engine_; }
  Tavrel::HotFixMgr* Host() const { return host_; }
  RecordingScreen* Screen() const { return screen_; }
  engine::GameObject* Post() const { return post_; }
  const test::TempDir& Dir() const { return dir_; }

 private:
  test::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  Tavrel::HotFixMgr* host_ = nullptr;
  RecordingScreen* screen_ = nullptr;
  engine::GameObject* post_ = nullptr;
  Tavrel::LayerDomainFactory layerDomain_;
};

// The recording layer's lines ("rec: ...") logged after entry `from` of the recorder.
inline std::vector<std::string> RecorderLines(const test::LogRecorder& log, size_t from = 0) {
  std::vector<std::string> lines;
  const auto entries = log.Entries();
  for (size_t i = from; i < entries.size(); ++i)
    if (entries[i].message.rfind("rec: ", 0) == 0) lines.push_back(entries[i].message.substr(5));
  return lines;
}

}  // namespace tavrel::hosttest
