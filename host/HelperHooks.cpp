#include "host/HelperHooks.h"

#include <utility>

#include "engine/script/ScriptHost.h"

namespace Tavrel {

using Common::CoroutineHelper;

namespace {

void ClearHelperActions() {
  CoroutineHelper::HandleAc = nullptr;
  CoroutineHelper::PreLoadP = nullptr;
  CoroutineHelper::AddPreLoadFile = nullptr;
  CoroutineHelper::PreLoadFile = nullptr;
  CoroutineHelper::ScriptToHostQueueEvent.RemoveAllListeners();
}

}  // namespace

HelperHooks::HelperHooks() {
  ClearHelperActions();
  engine::ScriptHostHooks& hooks = engine::ScriptHost::Hooks();
  // Each runs a copy: the close action clears itself while it runs.
  hooks.handleAc = [] {
    if (const CoroutineHelper::Action ac = CoroutineHelper::HandleAc) ac();
  };
  hooks.preLoadP = [](int32_t count) {
    if (const auto f = CoroutineHelper::PreLoadP) f(count);
  };
  hooks.addPreLoadFile = [](const std::string& name) {
    if (const auto f = CoroutineHelper::AddPreLoadFile) f(name);
  };
  // The layer's own threads report preload progress (ScriptHost::PreLoadFile), also while a
  // controller goes: this slot is set once and never replaced, and what it calls, the helper's
  // PreLoadFile, is replaced and emptied under its own lock.
  if (!hooks.preLoadFile) hooks.preLoadFile = [](const std::string& name, float fraction) { CoroutineHelper::PreLoadFile(name, fraction); };
  hooks.enqueueScriptToHost = [](const std::string& command) { CoroutineHelper::ScriptToHostQueue.push(command); };
  hooks.scriptToHostCount = [] { return static_cast<int32_t>(CoroutineHelper::ScriptToHostQueue.size()); };
}

HelperHooks::~HelperHooks() {
  engine::ScriptHostHooks& hooks = engine::ScriptHost::Hooks();
  hooks.handleAc = nullptr;
  hooks.preLoadP = nullptr;
  hooks.addPreLoadFile = nullptr;
  hooks.enqueueScriptToHost = nullptr;
  hooks.scriptToHostCount = nullptr;
  ClearHelperActions();
}

void HelperHooks::SetCloseAction(CoroutineHelper::Action ac) { CoroutineHelper::HandleAc = std::move(ac); }

void HelperHooks::SetPreloadCount(std::function<void(int32_t)> count) { CoroutineHelper::PreLoadP = std::move(count); }

void HelperHooks::SetPreloadFiles(CoroutineHelper::TextAction announce, std::function<void(const std::string&, float)> progress) {
  CoroutineHelper::AddPreLoadFile = std::move(announce);
  CoroutineHelper::PreLoadFile = std::move(progress);
}

void HelperHooks::SetScriptToHost(CoroutineHelper::TextAction listener) {
  CoroutineHelper::ScriptToHostQueueEvent.RemoveAllListeners();
  CoroutineHelper::ScriptToHostQueueEvent.AddListener(std::move(listener));
}

}  // namespace Tavrel
