// The events of interface controls (a click, a new value, the end of an edit). Two lists of
// listeners, kept apart: persistent ones, set up with the scene, and run-time ones, added by
// code. RemoveAllListeners empties the run-time list only. Invoke calls the persistent
// listeners, then the run-time ones, each in the order added; empty functions are skipped;
// listeners added or removed during an Invoke count from the next one. What a listener throws
// reaches the caller of Invoke (the event system logs it and goes on with the frame).
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = uint64_t;

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId AddListener(Listener listener) { return Add(runtime_, std::move(listener)); }
  void RemoveListener(ListenerId id) { Remove(runtime_, id); }
  void RemoveAllListeners() { runtime_.clear(); }
  int RuntimeListenerCount() const { return static_cast<int>(runtime_.size()); }

  ListenerId AddPersistentListener(Listener listener) { return Add(persistent_, std::move(listener)); }
  void RemovePersistentListener(ListenerId id) { Remove(persistent_, id); }
  int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }

  void Invoke(Args... args) {
    const auto persistent = persistent_;
    const auto runtime = runtime_;
    for (const auto& e : persistent)
      if (e.second) e.second(args...);
    for (const auto& e : runtime)
      if (e.second) e.second(args...);
  }

 private:
  using Entries = std::vector<std::pair<ListenerId, Listener>>;
  ListenerId Add(Entries& list, Listener listener) {
    const ListenerId id = ++nextId_;
    list.emplace_back(id, std::move(listener));
    return id;
  }
  static void Remove(Entries& list, ListenerId id) {
    std::erase_if(list, [id](const auto& e) { return e.first == id; });
  }

  Entries persistent_;
  Entries runtime_;
  ListenerId nextId_ = 0;
};

}  // namespace engine
