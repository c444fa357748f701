// An event with one text argument: listeners are added one by one and removed all at once;
// invoking it calls every listener in the order added. A listener's failure reaches the
// caller of Invoke, and the listeners after it are not called.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Common {

class StringEvent {
 public:
  using Listener = std::function<void(const std::string&)>;

  // An empty listener is skipped.
  void AddListener(Listener listener) {
    if (listener) listeners_.push_back(std::move(listener));
  }
  void RemoveAllListeners() {
    listeners_.clear();
    ++cleared_;
  }
  size_t ListenerCount() const { return listeners_.size(); }

  // Listeners added while it runs are called from the next Invoke on; removing them all
  // while it runs stops the ones not yet called.
  void Invoke(const std::string& text) {
    const std::vector<Listener> listeners = listeners_;
    const uint64_t cleared = cleared_;
    for (const Listener& listener : listeners) {
      if (cleared_ != cleared) return;
      listener(text);
    }
  }

 private:
  std::vector<Listener> listeners_;
  uint64_t cleared_ = 0;
};

}  // namespace Common
