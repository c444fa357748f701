// A managed object that native code keeps: held by a pinned GC handle, so the collector
// neither frees nor moves it while the holder lives. Every holder is counted (LiveCount) so
// tests can show that loading and unloading leaves none behind.
//
// A holder belongs to the script domain its object lives in. When that domain is unloaded
// its remaining holders are released and read as empty from then on, never as a dangling
// object. Copying a holder takes a second handle on the same object.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <mono/metadata/object-forward.h>

#include <mono/utils/mono-forward.h>

namespace engine {

class ScriptClass;

namespace detail {
// What the inline call paths read of a domain; the rest of its state lives in the facility.
struct DomainCore {
  MonoDomain* domain = nullptr;
  bool alive = false;
};
struct DomainState;
}  // namespace detail

class ScriptObject {
 public:
  ScriptObject() = default;
  // Holds `object` (may be null, giving an empty holder) of the domain `domain`.
  ScriptObject(std::shared_ptr<detail::DomainState> domain, MonoObject* object);
  ScriptObject(const ScriptObject& other);
  ScriptObject(ScriptObject&& other) noexcept;
  ScriptObject& operator=(const ScriptObject& other);
  ScriptObject& operator=(ScriptObject&& other) noexcept;
  ~ScriptObject();

  explicit operator bool() const { return object_ != nullptr; }
  MonoObject* Raw() const { return object_; }
  const std::shared_ptr<detail::DomainState>& Domain() const { return domain_; }
  ScriptClass Class() const;
  // Releases the handle; the holder reads as empty.
  void Reset();

  // The value of an instance field of a primitive type (bool, int32_t, int64_t, float,
  // double) or a string field (std::string). Throws ScriptError for a missing field or a
  // field of another type.
  template <class T>
  T Field(std::string_view name) const;
  // The value a boxed primitive holds (bool, int32_t, int64_t, float, double). Throws
  // ScriptError when the holder is empty or boxes another type.
  template <class T>
  T Unbox() const;

  // Holders alive in the process.
  static int LiveCount();

 private:
  friend struct detail::DomainState;
  void Attach(std::shared_ptr<detail::DomainState> domain, MonoObject* object);
  void Detach();

  std::shared_ptr<detail::DomainState> domain_;
  MonoObject* object_ = nullptr;
  uint32_t handle_ = 0;
  // The domain's list of its holders, for release at unload.
  ScriptObject* prev_ = nullptr;
  ScriptObject* next_ = nullptr;
};

// Defined for these types only.
extern template bool ScriptObject::Field<bool>(std::string_view) const;
extern template int32_t ScriptObject::Field<int32_t>(std::string_view) const;
extern template int64_t ScriptObject::Field<int64_t>(std::string_view) const;
extern template float ScriptObject::Field<float>(std::string_view) const;
extern template double ScriptObject::Field<double>(std::string_view) const;
extern template std::string ScriptObject::Field<std::string>(std::string_view) const;
extern template bool ScriptObject::Unbox<bool>() const;
extern template int32_t ScriptObject::Unbox<int32_t>() const;
extern template int64_t ScriptObject::Unbox<int64_t>() const;
extern template float ScriptObject::Unbox<float>() const;
extern template double ScriptObject::Unbox<double>() const;

}  // namespace engine
