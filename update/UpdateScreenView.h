// What the update check (UpdateCheck) asks of the update screen: the few things it shows or
// hides while it reads the version files, decides and downloads. The screen component
// (ResDownLoadPanel) implements it and owns one UpdateCheck built on itself; tests use the
// recording fake in update/RecordingUpdateScreenView.h.
//
// How the screen drives the check:
//   UpdateCheck _check{*this};               // a member of the screen, built with the screen
//   _check.SetCompleteAC(ac);                // the screen's CompleteAC forwards here
//   _check._Show();                          // from the deferred start once fitted, or as the
//                                            // consent screen's action after the user agreed
//   each frame: _check.IsRunning() selects the download mode of the bar, which sums the file
//   progress map that the check fills through AddFileMapP / UpdateFileMapP / ClearFileMapP.
// The consent screen's run is the screen's own: it decides (first-start and privacy flags)
// whether to call _Show at once or hand it to the consent screen; the check only hides the
// consent screen when it shows the size prompt.
//
// Thread rules: the check calls every operation on the main thread. The screen's file progress
// map is also updated from the host's worker threads during the loading phase, so the screen
// guards it; the check's calls need nothing more.
#pragma once

#include <functional>
#include <string>

namespace Tavrel {

class UpdateScreenView {
 public:
  using Action = std::function<void()>;

  virtual ~UpdateScreenView() = default;

  // Shows the progress bar and the status text (the consent screen had hidden them).
  virtual void ShowProgressAndStatus() = 0;
  // The status text ("DesText").
  virtual void SetStatusText(const std::string& text) = 0;
  // Starts (true, from the beginning of the animation) or stops the dots after the status text.
  virtual void _ToggleDianAim(bool isOpen) = 0;
  // The progress bar's value, 0 to 1.
  virtual void SetProgress(float value) = 0;
  // Sets the version text ("VerText") and shows it.
  virtual void ShowVersionText(const std::string& text) = 0;
  // The second camera (uiCamera2), up only while the size prompt is.
  virtual void ShowSecondCamera(bool shown) = 0;
  // The popups' container (ObjPopup).
  virtual void ShowPopupContainer(bool shown) = 0;
  // Hides the consent screen (mAgreeMentPanel).
  virtual void HideConsentScreen() = 0;
  // Shows the size prompt with sizeStr (such as "35MB"); its confirm button runs confirmAC and
  // hides the prompt, its cancel button leaves the app.
  virtual void _ToDownloadPopup(const std::string& sizeStr, Action confirmAC) = 0;

  // The file progress map the bar sums while the check downloads, keyed by URL.
  // Adds a file with value 0, or resets an existing one to 0.
  virtual void AddFileMapP(const std::string& name) = 0;
  // Sets the value (0 to 1) of a file already present; other names are ignored.
  virtual void UpdateFileMapP(const std::string& name, float progress) = 0;
  // Empties the map (the downloads are over; the loading phase lists its own files).
  virtual void ClearFileMapP() = 0;
};

}  // namespace Tavrel
