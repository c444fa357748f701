// The bound on a dropdown's options the game layer may hand over (the deployment setting
// widgets.dropdown_max_options), put in force at start-up.
// Thread rules: main thread.
#pragma once

#include <cstdint>

namespace Tavrel {

void SetDropdownOptionLimit(int32_t limit);
int32_t DropdownOptionLimit();

}  // namespace Tavrel
