// The platform plugin channel, calls side: static methods of named Java classes called with
// typed arguments, through one backend per process.
//
//   std::unique_ptr<PluginClass> wear = Plugin::FindClass("com.morvick.wear.HolmWearAndroid");
//   wear->Call("init", "HandleSDK", 810, false);      // init(String, int, boolean)
//   wear->Call("QuendaStartGame", int64_t{42});       // QuendaStartGame(long)
//
// Arguments map text to String, int32 to int, int64 to long, float to float, bool to boolean;
// the method's signature follows from them, with the result void, long or String.
// Backends are sibling files: JniBackend (a real JVM: the device's, or one embedded on the
// desktop) and RecordingBackend (a fake for unit tests). Every failure of a call (no such
// class or method, an exception thrown on the Java side) is a PluginError naming the call,
// and leaves nothing pending in the backend.
// Thread rules: SetBackend before the first frame; the calls on the main thread (the JNI
// backend itself attaches any thread that calls it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine::plugin {

using PluginArg = std::variant<std::string, int32_t, int64_t, float, bool>;
using PluginArgs = std::vector<PluginArg>;

// "String \"a\"", "int 810", "long 42", "float 1.5", "boolean false": the Java view of one
// argument, as the fake records it and the project's Java classes log what they receive.
std::string DescribeArg(const PluginArg& arg);
// "com.x.Cls.method(int 1, boolean false)".
std::string DescribeCall(const std::string& className, const std::string& method, const PluginArgs& args);

class PluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A handle to one plugin class.
class PluginClass {
 public:
  virtual ~PluginClass() = default;
  virtual const std::string& Name() const = 0;
  virtual void CallStatic(const std::string& method, const PluginArgs& args) = 0;
  virtual int64_t CallStaticLong(const std::string& method, const PluginArgs& args) = 0;
  // None for a Java null.
  virtual std::optional<std::string> CallStaticText(const std::string& method, const PluginArgs& args) = 0;
  // Creates (and drops) one instance with the constructor that takes no arguments.
  virtual void NewInstance() = 0;

  template <class... A>
  void Call(const std::string& method, A&&... args) {
    CallStatic(method, PluginArgs{Arg(std::forward<A>(args))...});
  }

 private:
  static PluginArg Arg(const char* text) { return std::string(text); }
  static PluginArg Arg(std::string text) { return text; }
  static PluginArg Arg(bool value) { return value; }
  static PluginArg Arg(int32_t value) { return value; }
  static PluginArg Arg(int64_t value) { return value; }
  static PluginArg Arg(float value) { return value; }
};

class PluginBackend {
 public:
  virtual ~PluginBackend() = default;
  // Throws PluginError when the class cannot be found.
  virtual std::unique_ptr<PluginClass> FindClass(const std::string& className) = 0;
};

// The process's backend.
class Plugin {
 public:
  static void SetBackend(std::shared_ptr<PluginBackend> backend);
  static std::shared_ptr<PluginBackend> Backend();
  static bool Available() { return Backend() != nullptr; }
  // Throws PluginError when there is no backend or no such class.
  static std::unique_ptr<PluginClass> FindClass(const std::string& className);
};

}  // namespace engine::plugin
