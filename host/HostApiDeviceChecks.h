// Checks of the texts the game layer hands to the band bridge and the download queue: each
// goes on to the plugin, a URL or a file path, where a text of megabytes is a fault of the
// caller, not a value; it fails in the caller as a System.ArgumentException naming the member
// and the parameter.
// Thread rules: plain functions, usable anywhere.
#pragma once

#include <cstddef>
#include <string>

#include "engine/script/NativeMembers.h"

namespace Tavrel {

// The longest text (in UTF-8 bytes) such a member takes.
inline constexpr size_t kMaxMemberTextBytes = 65536;

inline void CheckTextLength(const char* member, const char* parameter, const std::string& text) {
  if (text.size() <= kMaxMemberTextBytes) return;
  throw engine::MemberFailure("System.ArgumentException", std::string(member) + ": " + parameter + " is " + std::to_string(text.size()) +
                                                              " bytes long; at most " + std::to_string(kMaxMemberTextBytes) + " are taken");
}

}  // namespace Tavrel
