// Runs a call into a component on behalf of the toolkit: a failure is logged with the
// component's object name and what was being done, and the caller goes on.
#pragma once

#include <exception>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"

namespace engine::ui_detail {

template <class F>
void Guarded(const Component& c, const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Debug::LogError(std::string(what) + " of \"" + c.ObjectName() + "\" failed: " + e.what());
  } catch (...) {
    Debug::LogError(std::string(what) + " of \"" + c.ObjectName() + "\" failed: unknown failure");
  }
}

}  // namespace engine::ui_detail
