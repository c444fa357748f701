/*
 * Runs the game layer inside a script domain and turns the host's calls on a LayerEntry into calls
 * of managed methods. The constructor makes sure a runtime exists and then creates the domain;
 * assemblies are loaded into it, and MakeEntry finds the entry type there, so loading has to come
 * first. The entry it returns holds the managed object and one method handle for each
 * LayerEntryMethod, looked up and checked once. Unload drops the host API's objects, then the
 * domain, then collects garbage.
 */
#include "host/MonoLayerDomain.h"

#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptRuntime.h"
#include "host/HostApi.h"
#include "util/AppPaths.h"

namespace Tavrel {

using engine::Debug;
using engine::ScriptMethod;

namespace {

// Whether a found method takes the types the host calls it with.
template <class... A>
bool Accepts(const ScriptMethod& m, std::string* why) {
  // The host's calls pass no result back, so void is the return type checked for; wrapping the
  // check gives every argument list the same function type, which the table below needs.
  return m.Accepts<void, A...>(why);
}
using AcceptsFn = bool (*)(const ScriptMethod&, std::string*);
// By LayerEntryMethod.
constexpr AcceptsFn kAccepts[] = {
    &Accepts<>,      &Accepts<bool>, &Accepts<float>, &Accepts<float>, &Accepts<float>, &Accepts<>,
    &Accepts<>,      &Accepts<>,     &Accepts<>,      &Accepts<>,      &Accepts<std::string>,
    &Accepts<int64_t, float, float, float, float, float, float>,
};
// The table's length, 12, also sizes the handle array, and the rows are picked by enum value. A
// new LayerEntryMethod needs its row at the same position, or Of reads the wrong handle or runs
// past the end.
constexpr int kMethodCount = static_cast<int>(std::size(kAccepts));

class MonoLayerEntry final : public LayerEntry {
 public:
  MonoLayerEntry(const engine::ScriptClass& type, engine::ScriptObject object) : object_(std::move(object)) {
    // A method that is missing, or takes other types than the host calls it with, is reported
    // here once; calling it still fails at each call, as a missing method does.
    for (int i = 0; i < kMethodCount; ++i) {
      const LayerEntryMethodInfo& m = EntryMethodInfo(static_cast<LayerEntryMethod>(i));
      ScriptMethod& handle = methods_[i];
      handle = type.FindMethod(m.name, m.paramCount);
      std::string why;
      // Neither outcome throws: the entry is still made, and its other methods stay usable. The
      // argument check runs only on a method that was found.
      if (!handle) {
        Debug::LogWarning("the game layer's entry type " + type.FullName() + " has no method " + m.signature + "; the host's calls of it fail");
      } else if (!kAccepts[i](handle, &why)) {
        Debug::LogError("the game layer's entry method " + handle.Describe() + why + "; it must be declared " + m.signature +
                        ", and the host's calls of it fail");
      }
    }
  }

  void Start() override { Of(LayerEntryMethod::Start).Call(object_); }
  void OnApplicationPause(bool paused) override { Of(LayerEntryMethod::OnApplicationPause).Call(object_, paused); }
  // The phase only chooses which managed method runs; the script receives the frame time alone.
  // The flag given to PhaseMethod separates frame phases from step phases.
  void Update(int phase, float deltaTime) override { Of(PhaseMethod(phase, false)).Call(object_, deltaTime); }
  void FixUpdate(int phase) override { Of(PhaseMethod(phase, true)).Call(object_); }
  void OnApplicationQuit() override { Of(LayerEntryMethod::OnApplicationQuit).Call(object_); }
  void Destroy() override { Of(LayerEntryMethod::Destroy).Call(object_); }
  void HandleCMD(const std::string& cmd) override { Of(LayerEntryMethod::HandleCMD).Call(object_, cmd); }
  void ToAxisData(int64_t timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) override {
    Of(LayerEntryMethod::ToAxisData).Call(object_, timeStamp, accX, accY, accZ, gyroX, gyroY, gyroZ);
  }

  const engine::ScriptObject& Object() const { return object_; }

 private:
  const ScriptMethod& Of(LayerEntryMethod method) const { return methods_[static_cast<int>(method)]; }

  engine::ScriptObject object_;
  ScriptMethod methods_[kMethodCount];
};

}  // namespace

MonoLayerDomain::MonoLayerDomain(std::string name) {
  // The runner starts the runtime; anywhere else it starts here.
  if (!engine::ScriptRuntime::Current()) {
    engine::ScriptRuntimeOptions options;
    // The way of execution is part of the start options, so it is chosen before Start.
    options.execution = engine::ScriptRuntime::ExecutionForPlatform(Common::AppPaths::GetCurrentPlatform());
    engine::ScriptRuntime::Start(options);
  }
  // Made only once a runtime is sure to be running.
  domain_ = std::make_unique<engine::ScriptDomain>(std::move(name));
}

// Does not go through Unload, so releasing the host API's objects and collecting the heap are left
// to a caller who unloads first.
MonoLayerDomain::~MonoLayerDomain() = default;

void MonoLayerDomain::LoadAssembly(std::string_view fileName, std::span<const uint8_t> assembly, std::span<const uint8_t> symbols,
                                   engine::ScriptAssemblyRole role) {
  domain_->LoadAssembly(fileName, assembly, symbols, role);
}

std::unique_ptr<LayerEntry> MonoLayerDomain::MakeEntry(const std::string& entryType) {
  const engine::ScriptClass type = domain_->FindClass(entryType);
  // An unknown type gives null rather than an exception, so the caller must test the result;
  // RunHostSetup, by contrast, throws for one.
  if (!type) return nullptr;
  return std::make_unique<MonoLayerEntry>(type, type.New());
}

void MonoLayerDomain::RunHostSetup(const std::string& type, const std::string& method) {
  const engine::ScriptClass setup = domain_->FindClass(type);
  if (!setup) throw engine::ScriptError("the host API has no type " + type);
  // The lookup asks for a method without parameters, and it is called without an object, so the
  // setup method has to be static.
  setup.FindMethod(method, 0).CallStatic();
}

void MonoLayerDomain::Unload() {
  // The host API's objects are let go while the domain they are used with still exists.
  ReleaseHostApiObjects();
  domain_->Unload();
  // The engine keeps no cache of unreferenced assets to release; the managed heap is collected.
  if (engine::ScriptRuntime* runtime = engine::ScriptRuntime::Current()) runtime->CollectGarbage();
}

const engine::ScriptObject& MonoLayerDomain::ObjectOf(const LayerEntry& entry) {
  const auto* mono = dynamic_cast<const MonoLayerEntry*>(&entry);
  if (!mono) throw std::logic_error("not an entry of the script runtime's domain");
  return mono->Object();
}

}  // namespace Tavrel
