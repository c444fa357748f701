/*
 * Passes requests from the script layer to callbacks that the host installs in one shared hooks
 * structure. A hook that is not set is skipped, and log messages go straight to Debug.
 */
#include "engine/script/ScriptHost.h"

#include <stdexcept>

#include "engine/Log.h"

namespace engine {

ScriptHostHooks& ScriptHost::Hooks() {
  static ScriptHostHooks hooks;
  return hooks;
}

void ScriptHost::WriteLog(int32_t type, const std::string& message, const std::string& stackTrace) {
  // Checked before the cast, which would turn any number into a LogType without complaint.
  if (type < static_cast<int32_t>(LogType::Error) || type > static_cast<int32_t>(LogType::Exception)) {
    throw std::invalid_argument("Debug: unknown log type " + std::to_string(type));
  }
  Debug::Write(static_cast<LogType>(type), message, stackTrace);
}

void ScriptHost::HandleAc() {
  if (auto& f = Hooks().handleAc) f();
}

void ScriptHost::PreLoadP(int32_t count) {
  if (auto& f = Hooks().preLoadP) f(count);
}

void ScriptHost::AddPreLoadFile(const std::string& name) {
  if (auto& f = Hooks().addPreLoadFile) f(name);
}

void ScriptHost::PreLoadFile(const std::string& name, float fraction) {
  if (auto& f = Hooks().preLoadFile) f(name, fraction);
}

void ScriptHost::EnqueueScriptToHost(const std::string& command) {
  if (command.size() > kMaxCommandLength) {
    throw std::length_error("a script-to-host command of " + std::to_string(command.size()) + " bytes is refused: the host takes at most " +
                            std::to_string(kMaxCommandLength));
  }
  // Compared with >= because this command would be one more: at the limit the queue is already
  // full.
  if (ScriptToHostCount() >= kMaxQueuedCommands) {
    throw std::length_error("the script-to-host queue is full (" + std::to_string(kMaxQueuedCommands) +
                            " commands wait; the host handles one a frame): the command is refused");
  }
  if (auto& f = Hooks().enqueueScriptToHost) f(command);
}

int32_t ScriptHost::ScriptToHostCount() {
  auto& f = Hooks().scriptToHostCount;
  // Zero without a hook, which EnqueueScriptToHost reads as an empty queue.
  return f ? f() : 0;
}

}  // namespace engine
