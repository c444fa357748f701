// The keys of this frame as the game layer reads them (the engine's Input: a window run's
// keyboard, or keys a test feeds): held, pressed in this frame, released in this frame. A
// key code the engine does not know fails as ArgumentOutOfRangeException; with no interface
// running yet no key reads as held.
#include <cstdint>
#include <string>

#include "engine/ui/InputSource.h"
#include "engine/ui/UISystem.h"
#include "host/HostApi.h"

namespace Tavrel {

namespace {

using engine::KeyCode;

static_assert(static_cast<int>(KeyCode::Alpha9) == 55 && static_cast<int>(KeyCode::Count) == 56,
              "script/HostApi/Input.cs numbers the keys as the engine does");

KeyCode Key(int32_t code) {
  if (code < 0 || code >= static_cast<int32_t>(KeyCode::Count)) {
    throw engine::MemberFailure("System.ArgumentOutOfRangeException", "Input: " + std::to_string(code) + " is no key code the engine knows");
  }
  return static_cast<KeyCode>(code);
}

template <bool (engine::InputSource::*Query)(KeyCode) const>
bool Ask(int32_t code) {
  const KeyCode key = Key(code);
  engine::UISystem* ui = engine::UISystem::Find();
  return key != KeyCode::None && ui && (ui->Input().*Query)(key);
}

}  // namespace

std::vector<engine::NativeMember> HostApiInputMembers() {
  using engine::Member;
  return {
      Member<&Ask<&engine::InputSource::GetKey>>("Engine.Input", "NativeGetKey", "key"),
      Member<&Ask<&engine::InputSource::GetKeyDown>>("Engine.Input", "NativeGetKeyDown", "key"),
      Member<&Ask<&engine::InputSource::GetKeyUp>>("Engine.Input", "NativeGetKeyUp", "key"),
  };
}

}  // namespace Tavrel
