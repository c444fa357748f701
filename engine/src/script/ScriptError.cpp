/*
 * Builds script errors: the one-string form leaves the managed type, message and stack trace
 * unset, while the other fills them beside the full text.
 */
#include "engine/script/ScriptError.h"

#include <utility>

namespace engine {

ScriptError::ScriptError(std::string message) : TracedError(std::move(message)) {}

ScriptError::ScriptError(std::string text, std::string managedType, std::string managedMessage,
                         std::string managedStackTrace)
    : TracedError(std::move(text)),
      managedType_(std::move(managedType)),
      managedMessage_(std::move(managedMessage)),
      managedStackTrace_(std::move(managedStackTrace)) {}

}  // namespace engine
