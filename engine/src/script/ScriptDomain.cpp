/*
 * Loads script assemblies from memory into a Mono app domain, finds classes in them and unloads
 * the domain again. The domain and the classes and objects it hands out are given one shared
 * DomainState, which can outlive the unload, so late callers test its `alive` flag. That state
 * also keeps a linked list of native object holders, which Unload empties before the runtime
 * domain goes. The script runtime must be started before a domain is made.
 */
#include "engine/script/ScriptDomain.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include "DomainState.h"
#include "LayerProcessGuards.h"
#include "engine/Log.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptRuntime.h"
#include "engine/script/ScriptWatchdog.h"

namespace engine {

namespace detail {

// The last dot splits: "System.Collections.IEnumerator" gives "System.Collections" and
// "IEnumerator", and a name without a dot gets an empty namespace.
std::pair<std::string, std::string> SplitFullName(std::string_view fullName) {
  const size_t dot = fullName.rfind('.');
  if (dot == std::string_view::npos) return {std::string(), std::string(fullName)};
  return {std::string(fullName.substr(0, dot)), std::string(fullName.substr(dot + 1))};
}

std::string ClassFullName(MonoClass* klass) {
  if (!klass) return {};
  std::string name = mono_class_get_name(klass);
  // Nested types: "Outer/Inner" as the runtime writes them.
  for (MonoClass* outer = mono_class_get_nesting_type(klass); outer; outer = mono_class_get_nesting_type(outer)) {
    name = std::string(mono_class_get_name(outer)) + "/" + name;
    // Ends on the outermost type, because metadata gives a nested type no namespace of its own.
    klass = outer;
  }
  const std::string ns = mono_class_get_namespace(klass);
  return ns.empty() ? name : ns + "." + name;
}

// Searches the assemblies in load order and takes the first match. The core library comes last,
// which is how System types are found.
MonoClass* DomainState::FindClass(std::string_view fullName) const {
  const auto [ns, name] = SplitFullName(fullName);
  for (const Assembly& a : assemblies) {
    if (MonoClass* k = mono_class_from_name(a.image, ns.c_str(), name.c_str())) return k;
  }
  return mono_class_from_name(mono_get_corlib(), ns.c_str(), name.c_str());
}

MonoClass* DomainState::ValueClass(AbiKind kind) {
  int index;
  const char* fullName;
  switch (kind) {
    case AbiKind::Vector2: index = 0, fullName = "Engine.Vector2"; break;
    case AbiKind::Vector3: index = 1, fullName = "Engine.Vector3"; break;
    case AbiKind::Quaternion: index = 2, fullName = "Engine.Quaternion"; break;
    default: throw ScriptError(std::string("no script value class for ") + AbiKindName(kind));
  }
  // Looked up on first use and kept until Unload clears the slot. A failed lookup stays null, so a
  // host assembly loaded afterwards is still found.
  if (!valueClasses[index]) {
    valueClasses[index] = HostClass(fullName);
    if (!valueClasses[index]) {
      throw ScriptError(std::string("script domain \"") + this->name + "\" has no " + fullName +
                        ": the host API assembly is not loaded");
    }
  }
  return valueClasses[index];
}

MonoClass* DomainState::HostClass(std::string_view fullName) const {
  const auto [ns, name] = SplitFullName(fullName);
  MonoClass* found = nullptr;
  for (const Assembly& a : assemblies) {
    if (a.role != ScriptAssemblyRole::Host) continue;
    // No early return: when several host assemblies declare the name, the one loaded last wins,
    // unlike in FindClass.
    if (MonoClass* k = mono_class_from_name(a.image, ns.c_str(), name.c_str())) found = k;
  }
  return found;
}

const DomainState::YieldClasses& DomainState::Yields() {
  if (!yieldClassesFound) {
    // A class that is not found is stored as null and not searched for again until LoadAssembly
    // clears the flag.
    yieldClasses = {HostClass("Engine.WaitForSeconds"), HostClass("Engine.WaitForSecondsRealtime"),
                    HostClass("Engine.WaitForEndOfFrame"), FindClass("System.Collections.IEnumerator")};
    yieldClassesFound = true;
  }
  return yieldClasses;
}

// Decides by the image the class lives in. A core library class is in none of the listed
// assemblies and so counts as not scripted.
bool DomainState::IsScripted(MonoClass* klass) const {
  MonoImage* image = mono_class_get_image(klass);
  for (const Assembly& a : assemblies) {
    if (a.image == image) return a.role == ScriptAssemblyRole::Layer;
  }
  return false;
}

// Adds at the head of the list. The holder must not be linked already, or its old neighbours would
// keep pointing at it.
void DomainState::Link(ScriptObject* holder) {
  holder->prev_ = nullptr;
  holder->next_ = holders;
  if (holders) holders->prev_ = holder;
  holders = holder;
  ++holderCount;
}

// Works from the holder's own links without a search, so the cost does not grow with the number of
// objects held.
void DomainState::Unlink(ScriptObject* holder) {
  if (holder->prev_) {
    holder->prev_->next_ = holder->next_;
  } else if (holders == holder) {
    holders = holder->next_;
  }
  if (holder->next_) holder->next_->prev_ = holder->prev_;
  holder->prev_ = holder->next_ = nullptr;
  --holderCount;
}

int DomainState::ReleaseHolders() {
  int released = 0;
  // Reads the head afresh each round, since the loop relies on Detach to take the holder off the
  // list.
  while (holders) {
    holders->Detach();
    ++released;
  }
  return released;
}

}  // namespace detail

namespace {
std::atomic<uint64_t> g_serial{0};
std::atomic<double> g_unloadLimit{ScriptDomain::kDefaultUnloadLimitSeconds};

// Ends the process when the unload it guards has not returned within the limit.
class UnloadGuard {
 public:
  explicit UnloadGuard(const std::string& name) : thread_([this, name] { Watch(name); }) {}
  ~UnloadGuard() {
    {
      // Set under the mutex, so the change cannot fall between the watcher's test of the flag and
      // its wait.
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    // The thread uses this object's members, so it has to end before they are destroyed.
    thread_.join();
  }

 private:
  void Watch(const std::string& name) {
    // Read once as the watch starts, so a changed limit applies from the next unload on.
    const double limit = g_unloadLimit.load();
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers both a spurious wake-up and an unload that finished before this wait
    // began.
    if (changed_.wait_for(lock, std::chrono::duration<double>(limit), [this] { return done_; })) return;
    const std::string finaliser = detail::StuckFinaliser();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", limit);
    Debug::Write(LogType::Error,
                 "script domain \"" + name + "\" did not unload within " + seconds + " s" +
                     (finaliser.empty() ? std::string(": a thread of the game layer does not end") : ": " + finaliser) +
                     "; the runtime cannot unload it, so the host ends",
                 {});
    // _exit flushes no streams and runs no exit handlers, so buffered output would be lost without
    // this.
    std::fflush(nullptr);
    ::_exit(kLayerFailFastExitCode);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  // Declared last, so the mutex, the condition and the flag exist before the thread starts to use
  // them.
  std::thread thread_;
};

// Every domain made, so a native member can tell which one its managed caller runs in.
std::vector<std::weak_ptr<detail::DomainState>>& Domains() {
  static std::vector<std::weak_ptr<detail::DomainState>> domains;
  return domains;
}
}  // namespace

std::shared_ptr<detail::DomainState> detail::CurrentDomainState() {
  MonoDomain* current = mono_domain_get();
  auto& domains = Domains();
  // Drops states that nobody holds any more, so the list does not grow with every reload.
  std::erase_if(domains, [](const std::weak_ptr<DomainState>& d) { return d.expired(); });
  for (const auto& weak : domains) {
    std::shared_ptr<DomainState> state = weak.lock();
    // The flag matters as well as the pointer: a state may outlive its domain, whose address can
    // then be used again.
    if (state && state->alive && state->domain == current) return state;
  }
  return nullptr;
}

ScriptDomain::ScriptDomain(std::string name) : state_(std::make_shared<detail::DomainState>()) {
  if (!ScriptRuntime::Current()) throw ScriptError("script domain \"" + name + "\" created before the script runtime started");
  state_->name = std::move(name);
  // Makes image names unique: if the third domain made is called "layer", its "a.dll" is loaded as
  // "layer-3/a.dll".
  state_->serial = ++g_serial;
  state_->domain = mono_domain_create_appdomain(const_cast<char*>(state_->name.c_str()), nullptr);
  if (!state_->domain) throw ScriptError("script domain \"" + state_->name + "\" could not be created");
  state_->alive = true;
  // Listed and made current only once creation has succeeded, so a failed constructor leaves
  // neither behind.
  Domains().push_back(state_);
  detail::SwitchDomain(state_->domain);
}

ScriptDomain::~ScriptDomain() {
  // An exception leaving a destructor would end the process, so a failed unload is logged here.
  // Call Unload directly to receive it.
  try {
    Unload();
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
  }
}

const std::string& ScriptDomain::Name() const { return state_->name; }

bool ScriptDomain::IsLoaded() const { return state_->alive; }

void ScriptDomain::LoadAssembly(std::string_view fileName, std::span<const uint8_t> assembly, std::span<const uint8_t> symbols,
                                ScriptAssemblyRole role) {
  const std::string file(fileName);
  if (!state_->alive) throw ScriptError("assembly \"" + file + "\" loaded into the unloaded script domain \"" + state_->name + "\"");
  if (assembly.empty()) throw ScriptError("assembly \"" + file + "\" could not be loaded: it is empty");
  // Assemblies load into the thread's current domain, which may have changed since this one was
  // made.
  detail::EnterDomain(state_->domain);
  // The runtime keeps images by name for the whole process; a name of this load alone keeps
  // a later domain from being handed the image of an earlier load.
  const std::string imageName = state_->name + "-" + std::to_string(state_->serial) + "/" + file;
  MonoImageOpenStatus status = MONO_IMAGE_OK;
  // The runtime copies the bytes, so the caller's span need only last for this call.
  MonoImage* image = mono_image_open_from_data_with_name(
      reinterpret_cast<char*>(const_cast<uint8_t*>(assembly.data())), static_cast<uint32_t>(assembly.size()),
      /*need_copy=*/true, &status, /*refonly=*/false, imageName.c_str());
  if (!image || status != MONO_IMAGE_OK) {
    throw ScriptError("assembly \"" + file + "\" could not be loaded: " + mono_image_strerror(status));
  }
  if (!symbols.empty()) {
    // Before the assembly is loaded, so its methods are known with their lines from the start.
    mono_debug_open_image_from_memory(image, symbols.data(), static_cast<int>(symbols.size()));
    MonoDebugHandle* handle = mono_debug_get_handle(image);
    // The open call reports no result, so the handle is inspected instead. Bad symbols cost the
    // line numbers, not the load.
    if (!handle || (!handle->symfile && !handle->ppdb)) {
      Debug::LogWarning("debug symbols of assembly \"" + file + "\" are not usable; its stack traces carry no file and line");
    }
  }
  MonoAssembly* loaded = mono_assembly_load_from_full(image, imageName.c_str(), &status, false);
  // Comes before the check, so a failed load gives up this reference too.
  mono_image_close(image);  // the assembly holds its own reference
  if (!loaded || status != MONO_IMAGE_OK) {
    throw ScriptError("assembly \"" + file + "\" could not be loaded: " + mono_image_strerror(status));
  }
  state_->assemblies.push_back({file, mono_assembly_get_image(loaded), role});
  state_->yieldClassesFound = false;  // the new assembly may change what they are
}

ScriptClass ScriptDomain::FindClass(std::string_view fullName) const {
  // A lookup after the unload gives an empty class, whereas NewString throws.
  if (!state_->alive) return {};
  detail::EnterDomain(state_->domain);
  return ScriptClass(state_, state_->FindClass(fullName));
}

ScriptObject ScriptDomain::NewString(std::string_view text) const {
  if (!state_->alive) throw ScriptError("text made in the unloaded script domain \"" + state_->name + "\"");
  detail::EnterDomain(state_->domain);
  return ScriptObject(state_, reinterpret_cast<MonoObject*>(detail::NewString(state_->domain, text)));
}

void ScriptDomain::SetUnloadLimit(double seconds) { g_unloadLimit.store(seconds); }
double ScriptDomain::UnloadLimit() { return g_unloadLimit.load(); }

int ScriptDomain::LiveObjects() const { return state_->holderCount; }

void ScriptDomain::Unload() {
  // Makes a second call harmless, as when the destructor follows an explicit Unload.
  if (!state_->alive) return;
  // Holders are detached while the domain still exists, so none is left pointing at an object that
  // has gone with it.
  const int released = state_->ReleaseHolders();
  if (released > 0) {
    Debug::LogWarning("script domain \"" + state_->name + "\" unloaded while native code still held " + std::to_string(released) +
                      " of its objects; they now read as empty");
  }
  state_->alive = false;
  MonoDomain* domain = state_->domain;
  // The thread steps out first; otherwise it would be running in the very domain it asks to
  // unload.
  detail::SwitchDomain(mono_get_root_domain());
  MonoObject* failure = nullptr;
  detail::LockWatchdogReads();
  {
    // The block bounds the guard: its destructor stops the watcher as soon as the unload returns.
    const UnloadGuard guard(state_->name);
    mono_domain_try_unload(domain, &failure);
  }
  detail::UnlockWatchdogReads();
  // Forgotten even if the unload reported a failure, because `alive` is already false and nothing
  // may use these pointers again.
  state_->assemblies.clear();
  for (MonoClass*& k : state_->valueClasses) k = nullptr;
  state_->yieldClassesFound = false;
  if (failure) {
    throw ScriptError("script domain \"" + state_->name + "\" could not be unloaded: " + detail::DescribeManaged(failure).text);
  }
}

}  // namespace engine
