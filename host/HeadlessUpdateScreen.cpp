/*
 * Acts as the update screen by writing its state to the log and confirming prompts itself.
 * OnEnable arms a single start, and a later Update either shows the update check or, when none is
 * to run, calls the completion action directly. While the check runs, Update averages the per-file
 * progress map, which _fileMapLock guards in every method here that touches it. StartLoad and
 * UpdateCount then log the loading steps, and Complete deactivates the object.
 */
#include "host/HeadlessUpdateScreen.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"

namespace Tavrel {

using engine::Debug;

void HeadlessUpdateScreen::OnEnable() {
  // Shown for the first time: the check starts in the next frame, after the host's start.
  if (_shown) return;
  _shown = true;
  _shownFrame = engine::Time::FrameCount();
  _completePending = true;
}

void HeadlessUpdateScreen::Update() {
  if (_check.IsRunning()) {
    float sum = 0;
    size_t count = 0;
    {
      std::lock_guard<std::mutex> g(_fileMapLock);
      // A value outside 0 to 1 adds nothing but its file still counts: 1, 0.5 and -1 average to
      // 1.5 / 3 = 0.5, logged as 50%.
      for (const auto& [name, value] : _fileMapP)
        if (value >= 0 && value <= 1) sum += value;
      count = _fileMapP.size();
    }
    // The cast rounds down, so an average of 0.625 gives 6 tenths; an empty map gives 0 instead of
    // dividing by zero.
    const int tenths = count ? static_cast<int>(sum / static_cast<float>(count) * 10) : 0;
    // Logs only a new highest tenth, so an average that drops when files are added repeats no
    // line.
    if (tenths > _loggedTenths) {
      _loggedTenths = tenths;
      Debug::Log("headless update screen: downloaded " + std::to_string(tenths * 10) + "%");
    }
  }
  // Shown in frame 10, the start comes in frame 11 at the earliest.
  if (!_completePending || engine::Time::FrameCount() <= _shownFrame) return;
  // Cleared before anything is called, so later frames cannot start a second time.
  _completePending = false;
  if (RunsCheck) {
    // Reads _completeAC when the check completes, not when this handler is set.
    _check.SetCompleteAC([this] {
      if (_completeAC) _completeAC();
    });
    _check._Show();
    return;
  }
  Debug::Log("headless update screen: no update check in this run; the content is current");
  if (_completeAC) _completeAC();
}

void HeadlessUpdateScreen::SetStatusText(const std::string& text) {
  if (text == _statusText) return;
  _statusText = text;
  Debug::Log("headless update screen: " + text);
}

void HeadlessUpdateScreen::ShowVersionText(const std::string& text) { Debug::Log("headless update screen: version text \"" + text + "\""); }

void HeadlessUpdateScreen::_ToDownloadPopup(const std::string& sizeStr, UpdateScreenView::Action confirmAC) {
  Debug::Log("headless update screen: size prompt " + sizeStr + ", confirmed");
  if (confirmAC) confirmAC();
}

void HeadlessUpdateScreen::ClearFileMapP() {
  std::lock_guard<std::mutex> g(_fileMapLock);
  _fileMapP.clear();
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
  // Adding a known name again sets its progress back to 0.
  _fileMapP[name] = 0.0f;
}

void HeadlessUpdateScreen::UpdateFileMapP(const std::string& name, float progress) {
  std::lock_guard<std::mutex> g(_fileMapLock);
  auto it = _fileMapP.find(name);
  // A report for an unlisted name is dropped, so one arriving after ClearFileMapP does not bring
  // its entry back.
  if (it != _fileMapP.end()) it->second = progress;
}

float HeadlessUpdateScreen::FileProgress(const std::string& name) const {
  std::lock_guard<std::mutex> g(_fileMapLock);
  auto it = _fileMapP.find(name);
  // -1 tells an unlisted file from one still at 0.
  return it == _fileMapP.end() ? -1.0f : it->second;
}

void HeadlessUpdateScreen::UpdateCount(int32_t count) {
  // Repeated or lower steps are ignored until StartLoad resets the count to 0.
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
