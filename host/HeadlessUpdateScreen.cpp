#include "host/HeadlessUpdateScreen.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"

namespace Tavrel {

using engine::Debug;

void HeadlessUpdateScreen::OnEnable() {
  // Shown for the first time: no update check runs here, the content is current as it stands.
  if (_shown) return;
  _shown = true;
  _shownFrame = engine::Time::FrameCount();
  _completePending = true;
}

void HeadlessUpdateScreen::Update() {
  if (!_completePending || engine::Time::FrameCount() <= _shownFrame) return;
  _completePending = false;
  Debug::Log("headless update screen: no update check in this run; the content is current");
  if (_completeAC) _completeAC();
}

void HeadlessUpdateScreen::OnDestroy() { CloseFileReports(); }

void HeadlessUpdateScreen::StartLoad(int32_t totalCount) {
  using Common::AppConfig;
  if (AppConfig::IsLog) {
    Debug::Log(AppConfig::DateVer + " " + AppConfig::ShowVer + " base:" + AppConfig::InnerVer + " res:" + AppConfig::ResVer);
  }
  _count = 0;
  _totalCount = totalCount;
  Debug::Log("headless update screen: loading, " + std::to_string(totalCount) + " steps");
}

void HeadlessUpdateScreen::AddFileMapP(const std::string& name) {
  std::lock_guard<std::mutex> g(_fileMapLock);
  _fileMapP[name] = 0.0f;
}

void HeadlessUpdateScreen::UpdateFileMapP(const std::string& name, float progress) {
  std::lock_guard<std::mutex> g(_fileMapLock);
  auto it = _fileMapP.find(name);
  if (it != _fileMapP.end()) it->second = progress;
}

float HeadlessUpdateScreen::FileProgress(const std::string& name) const {
  std::lock_guard<std::mutex> g(_fileMapLock);
  auto it = _fileMapP.find(name);
  return it == _fileMapP.end() ? -1.0f : it->second;
}

void HeadlessUpdateScreen::UpdateCount(int32_t count) {
  if (count <= _count) return;
  _count = count;
  Debug::Log("headless update screen: loading step " + std::to_string(count) + " of " + std::to_string(_totalCount));
}

void HeadlessUpdateScreen::Complete() {
  _isHotLoading = false;
  Common::CoroutineHelper::HandleAc = nullptr;
  GetGameObject().SetActive(false);
  Debug::Log("headless update screen: closed");
}

}  // namespace Tavrel
