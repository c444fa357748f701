// Failures at the boundary with the script domain. A managed exception that reaches native
// code becomes a ScriptError whose text is the exception's own text form: its type, message,
// inner exceptions and managed stack trace, with file and line when the assembly's debug
// symbols were loaded. Failures found on the native side (a missing method, a call with the
// wrong argument types, an unloaded domain) are ScriptErrors too, without managed details.
// Thread rules: plain values, usable anywhere.
#pragma once

#include <string>

#include "engine/Log.h"

namespace engine {

class ScriptError : public TracedError {
 public:
  // A failure found on the native side.
  explicit ScriptError(std::string message);
  // A managed exception: `text` is its full text form (what() returns it).
  ScriptError(std::string text, std::string managedType, std::string managedMessage, std::string managedStackTrace);

  bool IsManaged() const { return !managedType_.empty(); }
  // "System.InvalidOperationException"; empty for native-side failures.
  const std::string& ManagedType() const { return managedType_; }
  const std::string& ManagedMessage() const { return managedMessage_; }
  // The managed frames, one a line ("  at Ns.Type.Method () [0x0000b] in /src/File.cs:12").
  const std::string& ManagedStackTrace() const { return managedStackTrace_; }

 private:
  std::string managedType_;
  std::string managedMessage_;
  std::string managedStackTrace_;
};

// A text that has no form on the other side: a managed string with a lone surrogate, or
// native bytes that are not UTF-8. A native member that meets one fails in the managed caller
// with a System.ArgumentException.
class TextConversionError : public ScriptError {
 public:
  explicit TextConversionError(std::string message);
};

}  // namespace engine
