// The text form of a wrapped scripted object: its type's own ToString when a scripted class
// of it defines one, else the type's full name. The lookup runs once per wrapper.
// Thread rules: main thread only.
#pragma once

#include <string>

#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptObject.h"

namespace engine::detail {

std::string ScriptedTextForm(const ScriptObject& instance, ScriptMethod& cached, bool& looked);

}  // namespace engine::detail
