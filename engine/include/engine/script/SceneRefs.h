// How scene objects and components cross to managed code: as a reference, a long that is the
// object's instance id. The host hands a reference out (Export) before managed code may use it;
// a reference managed code passes back is looked up among those handed out (Get), so a made-up
// number never reaches an engine object. A destroyed object's reference stays known and reads
// as gone, which a native member turns into System.ObjectDisposedException in the caller; a
// reference of another kind than the member expects is a System.ArgumentException.
// Thread rules: main thread only (the native member table checks it before a member runs).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/Object.h"

namespace engine {

// A reference argument that may be null (a member that takes "none" as a value).
template <class T>
struct OrNull {
  T* object = nullptr;
};

class SceneRefError : public std::runtime_error {
 public:
  SceneRefError(bool gone, const std::string& message) : std::runtime_error(message), gone_(gone) {}
  // True for a destroyed object; false for an unknown reference or one of another kind.
  bool Gone() const { return gone_; }

 private:
  bool gone_;
};

class SceneRefs {
 public:
  // The reference of `object` (0 for null), known from now on.
  static int64_t Export(const Object* object);
  // The object behind a reference handed out; throws SceneRefError when it is unknown or gone.
  static Object& Resolve(int64_t id);
  // The same, as the kind T; throws SceneRefError when the object is of another kind.
  template <class T>
  static T& Get(int64_t id) {
    Object& object = Resolve(id);
    if (T* typed = dynamic_cast<T*>(&object)) return *typed;
    throw SceneRefError(false, KindMismatch(object, typeid(T)));
  }
  // Whether the reference names an object still alive (false for 0 and unknown ones).
  static bool Alive(int64_t id);
  // A readable name of an engine type ("Image" for engine::Image), for messages.
  static std::string KindName(const std::type_info& type);
  // The managed class of an object's kind ("Engine.Image"), so managed code wraps a reference
  // as its kind: what the namer set by the host gives, else "Engine." and the KindName.
  static std::string ManagedKindName(const Object& object);
  // The host's namer of the kinds it knows (an empty result falls back); null clears it.
  using KindNamer = std::string (*)(const Object& object);
  static void SetKindNamer(KindNamer namer);
  // References handed out whose objects are still alive (for tests and leak checks).
  static size_t LiveCount();
  // References the table holds now, those of destroyed objects not yet swept among them.
  static size_t KnownCount();

 private:
  static std::string KindMismatch(const Object& object, const std::type_info& expected);
};

}  // namespace engine
