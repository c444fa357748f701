// Base of everything the engine owns in a scene (scene objects and their components),
// and the handle through which others refer to them without owning them.
// Thread rules: main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Serial number, unique for the life of the process; orders things created earlier first.
  uint64_t InstanceId() const { return id_; }
  // True from the moment the object is marked for destruction.
  bool IsDestroying() const { return destroying_; }

  // Life token shared with every Handle: expires when the object is gone.
  const std::shared_ptr<Object*>& Life() const { return life_; }
  // How many objects were destroyed so far in the process: while it has not moved, every
  // object seen alive still is (the script side reads it in place to skip asking).
  static const std::atomic<uint64_t>& DestroyedCount();

 protected:
  Object();
  bool destroying_ = false;

 private:
  friend class Engine;
  friend class GameObject;
  uint64_t id_;
  std::shared_ptr<Object*> life_;
};

// A non-owning reference to an engine object. A destroyed object reads as gone (null),
// never as a dangling pointer.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {
    if (object) {
      ptr_ = object;
      life_ = object->Life();
    }
  }
  T* Get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& other) const { return Get() == other.Get(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<Object*> life_;
};

}  // namespace engine
