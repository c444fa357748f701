// The host members the host API offers the game layer now: the log, and the seams through
// which the layer reaches the main-thread helper (the preload hooks, the close action and the
// script-to-host command queue). The engine does not know the helper: the host fills the slots
// of Hooks() when it sets the helper up, and a slot left empty makes its member do nothing
// (Count reads 0).
//
//   C# (host API)                                   slot
//   CoroutineHelper.HandleAc()                      handleAc
//   CoroutineHelper.PreLoadP(count)                 preLoadP
//   CoroutineHelper.AddPreLoadFile(name)            addPreLoadFile
//   CoroutineHelper.PreLoadFile(name, fraction)     preLoadFile
//   CoroutineHelper.ScriptToHostQueue.Enqueue(cmd)  enqueueScriptToHost
//   CoroutineHelper.ScriptToHostQueue.Count         scriptToHostCount
//
// What a slot throws reaches the layer's caller as a managed exception with the same message.
// The queue takes commands of at most kMaxCommandLength characters (UTF-8 bytes) and holds at
// most kMaxQueuedCommands: a longer command, or one more while the queue is full, fails in the
// layer with a System.Exception that says so, and the queue keeps what it had.
// Thread rules: main thread only: a call from another thread fails in the layer (the log alone
// may be written from any thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

struct ScriptHostHooks {
  std::function<void()> handleAc;
  std::function<void(int32_t)> preLoadP;
  std::function<void(const std::string&)> addPreLoadFile;
  std::function<void(const std::string&, float)> preLoadFile;
  std::function<void(const std::string&)> enqueueScriptToHost;
  std::function<int32_t()> scriptToHostCount;
};

class ScriptHost {
 public:
  static constexpr size_t kMaxCommandLength = 4096;
  static constexpr int32_t kMaxQueuedCommands = 1024;

  static ScriptHostHooks& Hooks();

  // The native members behind the host API (entries of the native member table).
  // `type` is an engine LogType number; an unknown one fails.
  static void WriteLog(int32_t type, const std::string& message, const std::string& stackTrace);
  static void HandleAc();
  static void PreLoadP(int32_t count);
  static void AddPreLoadFile(const std::string& name);
  static void PreLoadFile(const std::string& name, float fraction);
  static void EnqueueScriptToHost(const std::string& command);
  static int32_t ScriptToHostCount();
};

}  // namespace engine
