// The plugin backend over JNI: a real JVM, the device's own or (on the desktop) one embedded
// in this process and running the project's plugin classes.
//
//   engine::ScriptRuntime::Start(...);                       // Mono first: it installs its
//   auto jvm = JniBackend::StartEmbedded({.classPath = jar}); // signal handlers, the JVM chains
//   Plugin::SetBackend(jvm);
//
// The messenger class's static native method sendChars(char[] chars, int receiverLength, int
// methodLength, int textLength) is the plugin's one way back: its Java side copies the
// receiver's name, the callback's name and the text one after the other into a char array it
// keeps per thread (a length of -1 for a null), so a message costs no new Java object and one
// native call. It runs on Java threads, reads the array in place (NUL and characters beyond the
// basic plane included; a lone surrogate becomes U+FFFD), refuses lengths that do not fit the
// array, and only posts the message to PluginMessages. Calls from native code check for a
// pending Java exception after every step,
// clear it and throw PluginError with the exception's text; each call frees its local
// references. One JVM per process: a JVM cannot be started again after it was destroyed, so
// the embedded one lives until the process ends.
// Thread rules: any thread may call; a thread the JVM does not know is attached as a daemon
// and detached when it ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/plugin/PluginChannel.h"

struct JavaVM_;

// For the address sanitizer's leak check in a program that embeds the JVM (each program puts
// these into its __lsan_default_options and __lsan_default_suppressions): the check's tracer
// faults when it reads the JVM threads' thread-local storage, so that is left out of its scan
// (stacks, registers and globals are still scanned); and what the JVM, its libraries and the
// loader that maps them keep for the life of the process is theirs, not a leak. With the
// thread-local storage unscanned, the caches that the video player's libraries keep there
// (GLib, SRT) read as leaks too: they are named as well.
#define TAVREL_JVM_LSAN_OPTIONS "use_tls=0:print_suppressions=0"
#define TAVREL_JVM_LSAN_SUPPRESSIONS \
  "leak:libjvm.so\nleak:libjava.so\nleak:libjimage.so\nleak:libzip.so\nleak:libnio.so\nleak:libnet.so\nleak:add_to_global_resize\nleak:_dl_map_object_deps\nleak:_dl_resize_dtv\nleak:_dl_allocate_tls\n" \
  "leak:libglib-2.0.so\nleak:libsrt-gnutls.so\n"

namespace engine::plugin {

struct JniOptions {
  std::string classPath;                 // the plugin's jar(s), ":"-separated
  std::vector<std::string> extraOptions = {};  // further JVM options ("-Xmx64m")
  // The class whose static native method sendChars(char[], int, int, int) carries messages back.
  std::string messengerClass = "tavrel.plugin.HostMessenger";
};

class JniBackend : public PluginBackend {
 public:
  // Starts the process's JVM, or takes the one already running (whose class path then holds).
  // Throws PluginError when the JVM cannot start or the messenger class is missing.
  static std::shared_ptr<JniBackend> StartEmbedded(const JniOptions& options);
  // A JVM that runs already (the app's own on Android).
  static std::shared_ptr<JniBackend> Attach(JavaVM_* vm, const std::string& messengerClass);

  std::unique_ptr<PluginClass> FindClass(const std::string& className) override;
  JavaVM_* Vm() const { return vm_; }

 private:
  explicit JniBackend(JavaVM_* vm) : vm_(vm) {}
  void RegisterMessenger(const std::string& className);
  JavaVM_* vm_;
};

}  // namespace engine::plugin
