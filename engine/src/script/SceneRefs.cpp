/*
 * Turns engine objects into numbers the game layer can hold, and numbers back into objects. Export
 * records the object's instance id with its pointer and a weak token of its life; Resolve and
 * Alive look the id up and test the token before the pointer is used. The table and its sweep
 * limit are shared by these calls without a lock, so calls must not overlap across threads.
 */
#include "engine/script/SceneRefs.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

// The pointer may be followed only while life has not expired; after that it dangles.
struct Known {
  Object* object;
  std::weak_ptr<Object*> life;
};

// Every reference handed out. Entries of destroyed objects are dropped once the table has
// doubled since the last sweep, so a layer that makes and destroys objects for hours keeps it
// small; a dropped one reads as unknown rather than gone, which fails the same way.
std::unordered_map<int64_t, Known>& Table() {
  static std::unordered_map<int64_t, Known> table;
  return table;
}
size_t g_sweepAt = 1024;

void SweepIfGrown() {
  auto& table = Table();
  if (table.size() < g_sweepAt) return;
  std::erase_if(table, [](const auto& entry) { return entry.second.life.expired(); });
  // The next sweep waits for twice the survivors but never fewer than 1024 entries: 700 left gives
  // 1400, 100 left gives 1024.
  g_sweepAt = std::max<size_t>(1024, table.size() * 2);
}

std::string Describe(const Object& object) {
  std::string text = SceneRefs::KindName(typeid(object));
  if (auto* go = dynamic_cast<const GameObject*>(&object)) return text + " '" + go->Name() + "'";
  if (auto* c = dynamic_cast<const Component*>(&object)) return text + " of '" + c->ObjectName() + "'";
  return text;
}

}  // namespace

int64_t SceneRefs::Export(const Object* object) {
  if (!object) return 0;
  const auto id = static_cast<int64_t>(object->InstanceId());
  // A known id keeps its first entry, which is right only while no second object gets the same
  // instance id.
  auto [it, added] = Table().try_emplace(id, Known{const_cast<Object*>(object), object->Life()});
  if (added) SweepIfGrown();
  return id;
}

Object& SceneRefs::Resolve(int64_t id) {
  const auto& table = Table();
  const auto it = table.find(id);
  // The flag tells the two failures apart: false for an id not in the table, true for an object
  // that has been destroyed.
  if (it == table.end()) throw SceneRefError(false, "the reference " + std::to_string(id) + " names no scene object the host handed out");
  if (it->second.life.expired()) throw SceneRefError(true, "the scene object was destroyed; its reference " + std::to_string(id) + " can no longer be used");
  return *it->second.object;
}

bool SceneRefs::Alive(int64_t id) {
  const auto& table = Table();
  const auto it = table.find(id);
  return it != table.end() && !it->second.life.expired();
}

size_t SceneRefs::LiveCount() {
  size_t live = 0;
  for (const auto& [id, known] : Table()) live += known.life.expired() ? 0 : 1;
  return live;
}

size_t SceneRefs::KnownCount() { return Table().size(); }

std::string SceneRefs::KindName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, so the buffer must go to std::free and not to delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const size_t colon = name.rfind("::");
  // Keeps what follows the last "::", so engine::Transform becomes Transform.
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace {
SceneRefs::KindNamer g_kindNamer = nullptr;
}  // namespace

void SceneRefs::SetKindNamer(KindNamer namer) { g_kindNamer = namer; }

std::string SceneRefs::ManagedKindName(const Object& object) {
  if (g_kindNamer) {
    std::string name = g_kindNamer(object);
    // An empty answer from the namer means it has no name for this object, and the default of
    // "Engine." plus the native kind applies.
    if (!name.empty()) return name;
  }
  return "Engine." + KindName(typeid(object));
}

std::string SceneRefs::KindMismatch(const Object& object, const std::type_info& expected) {
  return "expected a " + KindName(expected) + " but the reference names a " + Describe(object);
}

}  // namespace engine
