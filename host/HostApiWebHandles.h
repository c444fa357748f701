// Host objects the game layer holds by a number: content streams, asset packs, web requests and
// the routines the host builds for the layer. Each kind has a table of its own; a number is
// never given twice in a process, so a number of another kind, a made-up one or one whose object
// was let go is refused with a clear error instead of reaching an object. Each table is bounded
// (the layer cannot pile up objects without end) and locked, so the layer's finalizer thread can
// let go of what its wrappers held.
//
//   HostHandles<engine::WebRequest> requests("WebRequest", 1024);
//   int64_t id = requests.Add(request);        // the number the C# wrapper keeps
//   requests.Get(id)->Send();
//   requests.Remove(id);                       // any thread
//
// Thread rules: any thread; the objects themselves keep their own rules.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/script/NativeMembers.h"

namespace Tavrel {

namespace detail {
inline std::atomic<int64_t> g_nextHandle{1};
}

template <class T>
class HostHandles {
 public:
  HostHandles(const char* kind, size_t limit) : kind_(kind), limit_(limit) {}

  // The number of `item` from now on; refused (InvalidOperationException) when the table is full.
  int64_t Add(std::shared_ptr<T> item) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.size() >= limit_) {
      throw engine::MemberFailure("System.InvalidOperationException", std::string(kind_) + ": the game layer holds " + std::to_string(limit_) +
                                                                        " of them already; let some go (Dispose) first");
    }
    const int64_t id = detail::g_nextHandle.fetch_add(1);
    items_.emplace(id, std::move(item));
    return id;
  }
  // The object of a number; a number this table does not hold is refused (ObjectDisposedException
  // for one that was let go, ArgumentException for any other).
  std::shared_ptr<T> Get(int64_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = items_.find(id);
    if (it != items_.end()) return it->second;
    if (id > 0 && id < detail::g_nextHandle.load()) {
      throw engine::MemberFailure("System.ObjectDisposedException", std::string(kind_) + " " + std::to_string(id) + " was let go or is of another kind");
    }
    throw engine::MemberFailure("System.ArgumentException", std::string(kind_) + ": " + std::to_string(id) + " is no number the host handed out");
  }
  // Lets go of a number (nothing for one not held); the object goes when its last holder does.
  std::shared_ptr<T> Remove(int64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = items_.find(id);
    if (it == items_.end()) return nullptr;
    std::shared_ptr<T> item = std::move(it->second);
    items_.erase(it);
    return item;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
  }

 private:
  const char* kind_;
  const size_t limit_;
  mutable std::mutex mutex_;
  std::unordered_map<int64_t, std::shared_ptr<T>> items_;
};

}  // namespace Tavrel
