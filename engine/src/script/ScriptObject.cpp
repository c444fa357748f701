/*
 * Keeps managed objects reachable from native code through garbage-collector handles, and reads
 * their fields and boxed values. A non-empty holder owns one handle, has a place in its domain's
 * list and counts once in a process-wide total; Attach sets up all three and Detach undoes them.
 * Copies get a handle of their own, while a move passes the existing one on. Reads compare the
 * runtime's type code with the one Stored gives for the C++ type, so a mismatch throws ScriptError
 * before any value is copied.
 */
#include "engine/script/ScriptObject.h"

#include <atomic>
#include <cstring>

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "DomainState.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptError.h"

namespace engine {

namespace {

// Counts holders, not distinct objects: two copies of one ScriptObject add 2. No other data is
// published through it, so relaxed order is enough.
std::atomic<int> g_live{0};

// How each readable C++ type is stored by the runtime.
template <class T>
struct Stored;
// Read as a byte and compared with zero, so no byte value is ever copied straight into a C++ bool.
template <>
struct Stored<bool> {
  using type = uint8_t;
  static constexpr int kind = MONO_TYPE_BOOLEAN;
  static constexpr const char* name = "bool";
  static bool From(type v) { return v != 0; }
};
template <class T, int Kind>
struct SameStored {
  using type = T;
  static constexpr int kind = Kind;
  static T From(type v) { return v; }
};
template <>
struct Stored<int32_t> : SameStored<int32_t, MONO_TYPE_I4> {
  static constexpr const char* name = "int";
};
template <>
struct Stored<int64_t> : SameStored<int64_t, MONO_TYPE_I8> {
  static constexpr const char* name = "long";
};
template <>
struct Stored<float> : SameStored<float, MONO_TYPE_R4> {
  static constexpr const char* name = "float";
};
template <>
struct Stored<double> : SameStored<double, MONO_TYPE_R8> {
  static constexpr const char* name = "double";
};
// The field holds a reference; From turns it into a std::string of its own, independent of the
// managed object.
template <>
struct Stored<std::string> {
  using type = MonoString*;
  static constexpr int kind = MONO_TYPE_STRING;
  static constexpr const char* name = "string";
  static std::string From(type v) { return detail::StringToUtf8(v); }
};

// The type must match exactly, with no widening: reading an int field as int64_t throws.
template <class T>
T ReadField(MonoObject* object, std::string_view name) {
  using S = Stored<T>;
  if (!object) throw ScriptError("field \"" + std::string(name) + "\" read from an empty script object");
  MonoClass* klass = mono_object_get_class(object);
  // A string_view need not end in a NUL, which the C lookup below requires.
  const std::string fieldName(name);
  MonoClassField* field = mono_class_get_field_from_name(klass, fieldName.c_str());
  if (!field || (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)) {
    throw ScriptError("script type " + detail::ClassFullName(klass) + " has no instance field \"" + fieldName + "\"");
  }
  // Must come before the read, because the runtime writes as many bytes as the field has: a long
  // would put 8 bytes into a 4-byte int.
  if (mono_type_get_type(mono_field_get_type(field)) != S::kind) {
    throw ScriptError("field " + detail::ClassFullName(klass) + "." + fieldName + " is not of type " + S::name);
  }
  typename S::type value{};
  mono_field_get_value(object, field, &value);
  return S::From(value);
}

template <class T>
T ReadBoxed(MonoObject* object) {
  using S = Stored<T>;
  if (!object) throw ScriptError(std::string("an empty script object read as ") + S::name);
  MonoClass* klass = mono_object_get_class(object);
  if (mono_type_get_type(mono_class_get_type(klass)) != S::kind) {
    throw ScriptError("a boxed " + detail::ClassFullName(klass) + " read as " + S::name);
  }
  typename S::type value{};
  // Unboxing yields a pointer to the value inside the object. The type check above ensures that
  // the object is a box holding exactly this many bytes.
  std::memcpy(&value, mono_object_unbox(object), sizeof value);
  return S::From(value);
}

}  // namespace

ScriptObject::ScriptObject(std::shared_ptr<detail::DomainState> domain, MonoObject* object) {
  Attach(std::move(domain), object);
}

ScriptObject::ScriptObject(const ScriptObject& other) { Attach(other.domain_, other.object_); }

ScriptObject::ScriptObject(ScriptObject&& other) noexcept { *this = std::move(other); }

ScriptObject& ScriptObject::operator=(const ScriptObject& other) {
  // On self-assignment Detach would clear the object before Attach could read it. In other cases
  // the old object is released first, so if Attach throws this holder is left empty.
  if (this != &other) {
    Detach();
    Attach(other.domain_, other.object_);
  }
  return *this;
}

// Makes no new handle and does not go through Attach, so it cannot fail on an unloaded domain. The
// total stays right because the moved handle was already counted.
ScriptObject& ScriptObject::operator=(ScriptObject&& other) noexcept {
  if (this == &other) return *this;
  Detach();
  domain_ = std::move(other.domain_);
  if (other.handle_) {
    // Take over the handle and the other holder's place in the domain's list.
    domain_->Unlink(&other);
    object_ = other.object_;
    handle_ = other.handle_;
    // The source has lost its domain pointer by now; a zero handle makes its later Detach return
    // before using it.
    other.object_ = nullptr;
    other.handle_ = 0;
    domain_->Link(this);
  }
  return *this;
}

ScriptObject::~ScriptObject() { Detach(); }

// Expects an empty holder, since it overwrites the handle without freeing it. A null object stores
// just the domain. The check for a live domain precedes the handle, so a throw leaves nothing to
// undo.
void ScriptObject::Attach(std::shared_ptr<detail::DomainState> domain, MonoObject* object) {
  domain_ = std::move(domain);
  if (!object) return;
  if (!domain_ || !domain_->alive) throw ScriptError("a script object kept after its script domain was unloaded");
  // Pinned: the object keeps its address, so the raw pointer stays valid while held.
  handle_ = mono_gchandle_new(object, true);
  object_ = object;
  domain_->Link(this);
  g_live.fetch_add(1, std::memory_order_relaxed);
}

void ScriptObject::Detach() {
  // A zero handle marks an empty holder, so Reset followed by the destructor frees only once.
  if (!handle_) return;
  mono_gchandle_free(handle_);
  domain_->Unlink(this);
  handle_ = 0;
  object_ = nullptr;
  g_live.fetch_sub(1, std::memory_order_relaxed);
}

// The domain pointer is kept, so the shared state stays referenced until this holder is reassigned
// or destroyed.
void ScriptObject::Reset() { Detach(); }

// Gives the object's actual class, which may derive from the type a method declared; an empty
// holder gives an empty class.
ScriptClass ScriptObject::Class() const {
  if (!object_) return {};
  return ScriptClass(domain_, mono_object_get_class(object_));
}

int ScriptObject::LiveCount() { return g_live.load(std::memory_order_relaxed); }

template <class T>
T ScriptObject::Field(std::string_view name) const {
  return ReadField<T>(object_, name);
}

template <class T>
T ScriptObject::Unbox() const {
  return ReadBoxed<T>(object_);
}

// The template bodies are visible only here, so other files can link just these types. A new one
// needs a Stored specialisation and a line in this list.
template bool ScriptObject::Field<bool>(std::string_view) const;
template int32_t ScriptObject::Field<int32_t>(std::string_view) const;
template int64_t ScriptObject::Field<int64_t>(std::string_view) const;
template float ScriptObject::Field<float>(std::string_view) const;
template double ScriptObject::Field<double>(std::string_view) const;
template std::string ScriptObject::Field<std::string>(std::string_view) const;
// There is no string version: a managed string is a reference object, not a boxed value to copy
// out.
template bool ScriptObject::Unbox<bool>() const;
template int32_t ScriptObject::Unbox<int32_t>() const;
template int64_t ScriptObject::Unbox<int64_t>() const;
template float ScriptObject::Unbox<float>() const;
template double ScriptObject::Unbox<double>() const;

}  // namespace engine
