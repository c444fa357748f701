// The process-wide hooks the host controller wires into the main-thread helper, held as one
// owned set: the script host's slots (through which the game layer reaches the helper's close
// action, preload reports and script-to-host queue) and the helper's static actions that lead
// back to the controller. Making the set wires the slots; each setter fills one action; when
// the set goes, every hook it touched is empty again, so nothing reaches a controller that is
// gone and the next controller starts from a clean slate. (The preload-progress slot, which the
// layer's own threads call, stays: it only forwards to the helper's action, which is emptied.)
// Thread rules: main thread only. The preload-file action is the one the reading threads call;
// it holds its own lock, so replacing or clearing it here is safe while they run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scheduling/CoroutineHelper.h"

namespace Tavrel {

class HelperHooks {
 public:
  HelperHooks();
  ~HelperHooks();
  HelperHooks(const HelperHooks&) = delete;
  HelperHooks& operator=(const HelperHooks&) = delete;

  // CoroutineHelper::HandleAc: the close action the game layer calls when its start-up is done.
  void SetCloseAction(Common::CoroutineHelper::Action ac);
  // CoroutineHelper::PreLoadP: the layer's running count of finished preload steps.
  void SetPreloadCount(std::function<void(int32_t)> count);
  // CoroutineHelper::AddPreLoadFile and PreLoadFile: a preloaded file announced, and its read
  // fraction (called from reading threads too).
  void SetPreloadFiles(Common::CoroutineHelper::TextAction announce, std::function<void(const std::string&, float)> progress);
  // The one listener of CoroutineHelper::ScriptToHostQueueEvent (others are removed).
  void SetScriptToHost(Common::CoroutineHelper::TextAction listener);
};

}  // namespace Tavrel
