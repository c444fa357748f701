// Calls a relay's action if one is assigned; an unassigned action is skipped.
// Thread rules: main thread only, like the relays.
#pragma once

#include <functional>
#include <utility>

namespace Tavrel {

template <class... Params, class... Args>
void CallAction(const std::function<void(Params...)>& action, Args&&... args) {
  if (action) action(std::forward<Args>(args)...);
}

}  // namespace Tavrel
