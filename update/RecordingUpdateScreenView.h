// A recording stand-in for the update screen: keeps what the check last set (status text,
// dots, bar, version text, cameras, prompt, the file progress map) and a log of every call in
// order, so tests can assert both the final screen and the way there. The size prompt's
// confirm action is kept for the test to press (Confirm).
// Thread rules: main thread only, as the check calls it.
#pragma once

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "update/UpdateScreenView.h"

namespace Tavrel {

class RecordingUpdateScreenView : public UpdateScreenView {
 public:
  void ShowProgressAndStatus() override {
    statusShown = true;
    Record("ShowProgressAndStatus");
  }
  void SetStatusText(const std::string& text) override {
    statusText = text;
    Record("SetStatusText " + text);
  }
  void _ToggleDianAim(bool isOpen) override {
    dotsRunning = isOpen;
    Record(isOpen ? "DotsOn" : "DotsOff");
  }
  void SetProgress(float value) override {
    progress = value;
    Record("SetProgress " + std::to_string(value));
  }
  void ShowVersionText(const std::string& text) override {
    versionText = text;
    versionShown = true;
    Record("ShowVersionText " + text);
  }
  void ShowSecondCamera(bool shown) override {
    secondCamera = shown;
    Record(shown ? "SecondCameraOn" : "SecondCameraOff");
  }
  void ShowPopupContainer(bool shown) override {
    popupContainer = shown;
    Record(shown ? "PopupOn" : "PopupOff");
  }
  void HideConsentScreen() override {
    consentShown = false;
    Record("HideConsent");
  }
  void _ToDownloadPopup(const std::string& sizeStr, Action confirmAC) override {
    promptText = sizeStr;
    promptShown = true;
    confirm = std::move(confirmAC);
    Record("Prompt " + sizeStr);
  }
  void AddFileMapP(const std::string& name) override { fileMapP[name] = 0.0f; }
  void UpdateFileMapP(const std::string& name, float value) override {
    auto it = fileMapP.find(name);
    if (it != fileMapP.end()) it->second = value;
  }
  void ClearFileMapP() override {
    fileMapP.clear();
    Record("ClearFileMapP");
  }

  // Presses the size prompt's confirm button.
  void Confirm() {
    promptShown = false;
    Action ac = confirm;
    if (ac) ac();
  }
  // The calls since the last Take, then forgets them.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  bool statusShown = false;
  std::string statusText;
  bool dotsRunning = false;
  float progress = -1.0f;
  std::string versionText;
  bool versionShown = false;
  bool secondCamera = false;
  bool popupContainer = false;
  bool consentShown = true;
  bool promptShown = false;
  std::string promptText;
  Action confirm;
  std::map<std::string, float> fileMapP;
  std::vector<std::string> calls;

 private:
  void Record(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace Tavrel
