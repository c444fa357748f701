/*
 * Carries plugin calls from C++ to static Java methods over JNI, and messages from Java back into
 * the engine's queue. A backend starts the JVM, joins one already running in the process or takes
 * one it is given, and then binds the native Send to the messenger class. FindClass hands out a
 * JniClass, whose static calls all pass through Invoke: it derives the Java signature from the
 * arguments, converts them and turns a Java exception into a PluginError. EnvFor attaches threads
 * the JVM does not know, and a LocalFrame bounds the local references of each call. Messages
 * arrive on Java threads and are only queued there.
 */
#include "engine/plugin/JniBackend.h"

#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/SharedLibrary.h"
#include "engine/Utf16.h"
#include "engine/plugin/PluginMessages.h"

namespace engine::plugin {

namespace {

// ---- texts: UTF-8 here, UTF-16 in Java; what has no form on the other side becomes U+FFFD ----

std::u16string Utf16(const std::string& text) { return Utf8ToUtf16(text, BadText::Replace); }

// Gives nothing for a Java null, and also when the JVM does not hand out the characters.
std::optional<std::string> Utf8(JNIEnv* env, jstring text) {
  if (!text) return std::nullopt;
  const jsize n = env->GetStringLength(text);
  std::string out;
  // Short ASCII texts (receivers, callback names) are copied out directly: for them the JVM's
  // modified UTF-8 is UTF-8, and the UTF-16 view would cost the JVM a copy of its own.
  if (n <= 64) {
    // Modified UTF-8 takes at most three bytes for a UTF-16 unit, so 64 units need 192, and one
    // more for a terminating zero.
    char ascii[3 * 64 + 1];
    env->GetStringUTFRegion(text, 0, n, ascii);
    bool plain = true;
    for (jsize i = 0; plain && i < n; ++i) plain = ascii[i] > 0;
    // The count n is in UTF-16 units; it is the length in bytes only when each character takes one
    // byte.
    if (plain) return std::string(ascii, static_cast<size_t>(n));
  }
  // Until the release below, JNI allows no other JNI call and no blocking on this thread, so only
  // the conversion stands between the two.
  const jchar* chars = env->GetStringCritical(text, nullptr);
  if (!chars) return std::nullopt;
  out = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(n)), BadText::Replace);
  env->ReleaseStringCritical(text, chars);
  return out;
}

// The length is passed along, so a zero character inside the text does not end it. On failure the
// result is null with a Java exception pending, which Invoke checks.
jstring NewJavaString(JNIEnv* env, const std::string& text) {
  const std::u16string wide = Utf16(text);
  return env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
}

// ---- threads ------------------------------------------------------------------------------

// Detaches a thread this backend attached when the thread ends.
struct AttachedThread {
  // Stays null until an attach has succeeded, so a failed one is not followed by a detach.
  JavaVM* vm = nullptr;
  ~AttachedThread() {
    if (vm) vm->DetachCurrentThread();
  }
};

// A JNIEnv belongs to one thread, so entry points ask for it anew and do not store it in the
// backend or a class. A thread the JVM already knows gets its own environment back and is not
// detached from here; one attached here takes that same short way from its second call on.
JNIEnv* EnvFor(JavaVM* vm) {
  JNIEnv* env = nullptr;
  const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10);
  if (got == JNI_OK) return env;
  if (got != JNI_EDETACHED) throw PluginError("the JVM refuses this thread (GetEnv " + std::to_string(got) + ")");
  thread_local AttachedThread attached;
  JavaVMAttachArgs args{JNI_VERSION_10, const_cast<char*>("tavrel-native"), nullptr};
  // As a daemon, an attached engine thread does not hold up the JVM's shutdown.
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK) throw PluginError("the JVM cannot attach this thread");
  attached.vm = vm;
  return env;
}

// The pending exception's text, cleared; empty when none is pending.
std::string TakeException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return {};
  jthrowable error = env->ExceptionOccurred();
  // Cleared before anything else is asked: with an exception pending, JNI permits only a few
  // calls, and FindClass is not among them. The local reference keeps the throwable for toString.
  env->ExceptionClear();
  std::string text = "a Java exception";
  if (error) {
    jclass object = env->FindClass("java/lang/Object");
    jmethodID toString = object ? env->GetMethodID(object, "toString", "()Ljava/lang/String;") : nullptr;
    jstring described = toString ? static_cast<jstring>(env->CallObjectMethod(error, toString)) : nullptr;
    // The exception's own toString may throw as well; that second exception is dropped and the
    // general text stays.
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
    } else if (auto t = Utf8(env, described)) {
      text = *t;
    }
  }
  return text;
}

// Local references of one call, freed when it ends.
class LocalFrame {
 public:
  // A failed push leaves an OutOfMemoryError pending, which is cleared before the C++ exception
  // leaves. The destructor does not run then, so no frame is popped that was not pushed.
  explicit LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
    if (env_->PushLocalFrame(capacity) != 0) {
      TakeException(env_);
      throw PluginError("the JVM is out of local references");
    }
  }
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

// The numbers are positions in PluginArg's variant, so reordering its alternatives would change
// the signatures. A string, an int32_t and a bool with result "V" give "(Ljava/lang/String;IZ)V".
std::string JavaSignature(const PluginArgs& args, const char* result) {
  std::string sig = "(";
  for (const PluginArg& a : args) {
    switch (a.index()) {
      case 0: sig += "Ljava/lang/String;"; break;
      case 1: sig += "I"; break;
      case 2: sig += "J"; break;
      case 3: sig += "F"; break;
      default: sig += "Z"; break;
    }
  }
  return sig + ")" + result;
}

// JNI looks classes up with slashes: "a.b.C" becomes "a/b/C".
std::string SlashName(std::string name) {
  for (char& c : name)
    if (c == '.') c = '/';
  return name;
}

// Owns the global reference it is given and deletes it at the end, from whichever thread that
// happens on.
class JniClass : public PluginClass {
 public:
  JniClass(JavaVM* vm, std::string name, jclass global) : vm_(vm), name_(std::move(name)), class_(global) {}
  ~JniClass() override {
    // EnvFor can throw, and an exception leaving a destructor would end the program.
    try {
      EnvFor(vm_)->DeleteGlobalRef(class_);
    } catch (...) {
    }
  }
  const std::string& Name() const override { return name_; }

  void CallStatic(const std::string& method, const PluginArgs& args) override {
    Invoke(method, args, "V", [](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) { env->CallStaticVoidMethodA(c, m, v); });
  }

  int64_t CallStaticLong(const std::string& method, const PluginArgs& args) override {
    jlong result = 0;
    Invoke(method, args, "J", [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) { result = env->CallStaticLongMethodA(c, m, v); });
    return result;
  }

  std::optional<std::string> CallStaticText(const std::string& method, const PluginArgs& args) override {
    std::optional<std::string> result;
    Invoke(method, args, "Ljava/lang/String;", [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
      auto text = static_cast<jstring>(env->CallStaticObjectMethodA(c, m, v));
      // After a Java exception the returned reference means nothing and the string calls are not
      // allowed. The exception stays pending for Invoke to report; a Java null without one gives
      // nullopt.
      if (!env->ExceptionCheck()) result = Utf8(env, text);
    });
    return result;
  }

  void NewInstance() override {
    JNIEnv* env = EnvFor(vm_);
    LocalFrame frame(env, 4);
    jmethodID constructor = env->GetMethodID(class_, "<init>", "()V");
    if (!constructor) throw PluginError("new " + name_ + "(): " + TakeException(env));
    // The new object is held here by a local reference only, which goes with the frame. It lives
    // on only if the Java side keeps it, for instance from its constructor.
    env->NewObject(class_, constructor);
    if (std::string error = TakeException(env); !error.empty()) throw PluginError("new " + name_ + "() threw " + error);
  }

 private:
  // The single path for the static calls; `result` is the JNI type of the return value and must
  // fit the Call...MethodA function that `call` uses.
  template <class Call>
  void Invoke(const std::string& method, const PluginArgs& args, const char* result, Call&& call) {
    JNIEnv* env = EnvFor(vm_);
    // One reference for each argument at most, and eight to spare for the result and for
    // describing an exception.
    LocalFrame frame(env, static_cast<jint>(args.size()) + 8);
    const std::string signature = JavaSignature(args, result);
    // The signature must match exactly, with no widening: an int32_t argument does not find a
    // method that takes a Java long.
    jmethodID id = env->GetStaticMethodID(class_, method.c_str(), signature.c_str());
    if (!id) throw PluginError(DescribeCall(name_, method, args) + ": no static method " + method + signature + " (" + TakeException(env) + ")");
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      const PluginArg& a = args[i];
      if (const auto* text = std::get_if<std::string>(&a)) {
        values[i].l = NewJavaString(env, *text);
        if (!values[i].l) throw PluginError(DescribeCall(name_, method, args) + ": " + TakeException(env));
      } else if (const auto* i32 = std::get_if<int32_t>(&a)) {
        values[i].i = *i32;
      } else if (const auto* i64 = std::get_if<int64_t>(&a)) {
        values[i].j = *i64;
      } else if (const auto* f = std::get_if<float>(&a)) {
        values[i].f = *f;
      } else {
        values[i].z = std::get<bool>(a) ? JNI_TRUE : JNI_FALSE;
      }
    }
    call(env, class_, id, values.data());
    // Checked before the callers return their result, so a value left by a call that threw does
    // not get out.
    if (std::string error = TakeException(env); !error.empty()) throw PluginError(DescribeCall(name_, method, args) + " threw " + error);
  }

  JavaVM* vm_;
  std::string name_;
  // A global reference, because a local one would be valid only on its thread and until its frame
  // ends.
  jclass class_;
};

// ---- the way back -------------------------------------------------------------------------

// One message from the plugin's Java side: its receiver, callback and text one after the other
// in a char array that the Java side reuses, each with its length (-1 for a null). The array
// is read in place, under a critical section that only converts the three into the queue.
void JNICALL Send(JNIEnv* env, jclass, jcharArray chars, jint receiverLength, jint methodLength, jint textLength) {
  // Runs on a Java thread: no engine state is touched here, the message is only queued.
  try {
    const jsize capacity = chars ? env->GetArrayLength(chars) : 0;
    // Three lengths near the top of a jint would overflow 32 bits and could slip past the capacity
    // check.
    int64_t total = 0;
    // A null part counts as zero characters: lengths 3, 4 and -1 need an array of at least 7.
    for (const jint length : {receiverLength, methodLength, textLength}) total += std::max<jint>(length, 0);
    if (receiverLength < -1 || methodLength < -1 || textLength < -1 || total > capacity) {
      PluginMessages::Refuse("(unknown)", "(unknown)",
                             "the message's parts (" + std::to_string(receiverLength) + ", " + std::to_string(methodLength) + " and " +
                                 std::to_string(textLength) + " characters) do not fit its array of " + std::to_string(capacity));
      return;
    }
    // Every character is at least one byte: a text longer than the queue takes is not converted.
    const bool tooLong = static_cast<size_t>(std::max<jint>(textLength, 0)) > PluginMessages::kMaxTextBytes;
    // A null text is not refused: such a message is queued without a text. A null receiver or
    // callback name is.
    const bool refused = receiverLength < 0 || methodLength < 0 || tooLong;
    // Releases the array on each way out, an exception included. JNI_ABORT skips copying back, as
    // the characters were only read.
    struct Critical {
      JNIEnv* env;
      jcharArray array;
      void* chars;
      ~Critical() {
        if (chars) env->ReleasePrimitiveArrayCritical(array, chars, JNI_ABORT);
      }
    } critical{env, chars, chars && total > 0 ? env->GetPrimitiveArrayCritical(chars, nullptr) : nullptr};
    if (total > 0 && !critical.chars) {
      PluginMessages::Refuse("(unknown)", "(unknown)", "the JVM does not hand out the message (" + TakeException(env) + ")");
      return;
    }
    // The parts are converted straight into the queue's storage of a message delivered before:
    // a stream of payloads allocates nothing, and this thread (the JVM's) keeps nothing.
    auto fill = [&](PluginMessage& message) {
      const auto* at = static_cast<const char16_t*>(critical.chars);
      // Moves `at` past each part it converts, so the calls must follow the array's order:
      // receiver, method, text. A null part moves nothing.
      auto part = [&](jint length, std::string& into, size_t spare) {
        if (length < 0) return;
        Utf16ToUtf8(std::u16string_view(at, static_cast<size_t>(length)), BadText::Replace, into, spare);
        at += length;
      };
      part(receiverLength, message.receiver, 0);
      part(methodLength, message.method, 0);
      if (textLength < 0 || refused) {
        message.text.reset();
      } else {
        // Keeps a string that is already there, so that its storage is used again.
        if (!message.text) message.text.emplace();
        part(textLength, *message.text, PluginMessages::kTextSpare);
      }
    };
    if (!refused) {
      PluginMessages::PostInto(fill);
      return;
    }
    // A refused message is built here and not in the queue, just to name its receiver and callback
    // in the report; its text is not converted.
    PluginMessage message;
    fill(message);
    if (tooLong) {
      PluginMessages::Refuse(message.receiver, message.method,
                             "a message of " + std::to_string(textLength) + " characters is larger than any the plugin sends (at most " +
                                 std::to_string(PluginMessages::kMaxTextBytes) + " bytes)");
    } else {
      PluginMessages::Refuse(receiverLength < 0 ? "(null)" : message.receiver, methodLength < 0 ? "(null)" : message.method,
                             "the receiver or the callback name is null");
    }
  } catch (...) {
    // Nothing may unwind into the JVM.
  }
}

// Held from the search for a running JVM until the messenger is registered; otherwise two threads
// could both find none and both try to create one.
std::mutex g_startMutex;

// The JVM's two entry points, from its library loaded when a JVM is first wanted: a program
// that links this backend but runs without the plugin never maps the JVM, which costs every
// start a couple of milliseconds.
struct JvmEntryPoints {
  decltype(&JNI_GetCreatedJavaVMs) getCreatedJavaVMs = nullptr;
  decltype(&JNI_CreateJavaVM) createJavaVM = nullptr;
};

const JvmEntryPoints& Jvm() {
  // Runs once even with several threads calling. If loading throws, the static stays unset and the
  // next call tries again.
  static const JvmEntryPoints entry = [] {
    try {
      // Static, so the library stays loaded as long as the entry points into it are in use.
      static const SharedLibrary library(TAVREL_JVM_LIBRARY);
      return JvmEntryPoints{library.Function<decltype(&JNI_GetCreatedJavaVMs)>("JNI_GetCreatedJavaVMs"),
                            library.Function<decltype(&JNI_CreateJavaVM)>("JNI_CreateJavaVM")};
    } catch (const std::runtime_error& e) {
      throw PluginError(std::string("the JVM cannot be loaded: ") + e.what());
    }
  }();
  return entry;
}

}  // namespace

std::shared_ptr<JniBackend> JniBackend::StartEmbedded(const JniOptions& options) {
  std::lock_guard<std::mutex> lock(g_startMutex);
  JavaVM* vm = nullptr;
  jsize count = 0;
  // A JVM already in the process is used as it is: the class path and extra options then have no
  // effect, and only the messenger class is read from the options.
  if (Jvm().getCreatedJavaVMs(&vm, 1, &count) != JNI_OK || count == 0) {
    std::vector<std::string> texts = {"-Djava.class.path=" + options.classPath};
    texts.insert(texts.end(), options.extraOptions.begin(), options.extraOptions.end());
    std::vector<JavaVMOption> jvmOptions(texts.size());
    // These pointers lead into `texts`, which must neither change nor go away before the JVM has
    // been created.
    for (size_t i = 0; i < texts.size(); ++i) jvmOptions[i].optionString = texts[i].data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(jvmOptions.size());
    args.options = jvmOptions.data();
    // An option the JVM does not know fails the start instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (const jint rc = Jvm().createJavaVM(&vm, reinterpret_cast<void**>(&env), &args); rc != JNI_OK) {
      throw PluginError("the JVM did not start (JNI_CreateJavaVM " + std::to_string(rc) + ")");
    }
  }
  std::shared_ptr<JniBackend> backend(new JniBackend(vm));
  backend->RegisterMessenger(options.messengerClass);
  return backend;
}

std::shared_ptr<JniBackend> JniBackend::Attach(JavaVM_* vm, const std::string& messengerClass) {
  std::shared_ptr<JniBackend> backend(new JniBackend(vm));
  backend->RegisterMessenger(messengerClass);
  return backend;
}

void JniBackend::RegisterMessenger(const std::string& className) {
  JNIEnv* env = EnvFor(vm_);
  LocalFrame frame(env, 4);
  jclass messenger = env->FindClass(SlashName(className).c_str());
  if (!messenger) throw PluginError("the plugin's messenger class " + className + " is missing: " + TakeException(env));
  // "([CIII)V" stands for a char array, three ints and no result. It has to match both the Java
  // declaration and the parameters of Send after the environment and the class.
  JNINativeMethod send{const_cast<char*>("sendChars"), const_cast<char*>("([CIII)V"), reinterpret_cast<void*>(&Send)};
  if (env->RegisterNatives(messenger, &send, 1) != 0) {
    throw PluginError("the plugin's messenger class " + className + " has no native sendChars(char[], int, int, int): " + TakeException(env));
  }
}

std::unique_ptr<PluginClass> JniBackend::FindClass(const std::string& className) {
  JNIEnv* env = EnvFor(vm_);
  LocalFrame frame(env, 4);
  jclass local = env->FindClass(SlashName(className).c_str());
  if (!local) throw PluginError("plugin class " + className + " not found: " + TakeException(env));
  // The local reference ends with this frame, while the JniClass outlives it and may be used from
  // other threads.
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  if (!global) throw PluginError("plugin class " + className + ": " + TakeException(env));
  return std::make_unique<JniClass>(vm_, className, global);
}

}  // namespace engine::plugin
