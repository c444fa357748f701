#include "engine/plugin/PluginMessages.h"

#include <chrono>
#include <mutex>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/Log.h"

namespace engine::plugin {

namespace {

struct Queue {
  std::mutex mutex;
  // The first `count` wait; the others are storage of messages delivered before, which a post
  // swaps its message with (PostReusing) or is written into (PostInto).
  std::vector<PluginMessage> messages;
  size_t count = 0;
  // The storage of the last messages delivered: the next messages are queued into it instead of
  // growing a new list for each frame.
  std::vector<PluginMessage> spare;
  // Refusals are reported at most once a second, with the count held back.
  std::chrono::steady_clock::time_point lastRefusal{};
  bool refusedBefore = false;
  size_t refusedSince = 0;
};

// Never destroyed: plugin threads may still post while the process exits.
Queue& TheQueue() {
  static Queue* queue = new Queue;
  return *queue;
}

// The receiver found for a name, kept for the messages to that name that follow in the same
// delivery pass: the band's motion comes as runs of messages to one receiver, and a search of
// the scenes per message can cost more than the message. Before each use it must still be what
// the search would find: alive and not being destroyed, active together with every ancestor,
// and so named; else it is searched again.
class FoundReceiver {
 public:
  PluginReceiver* For(const std::string& name) {
    if (PluginReceiver* kept = Kept(name)) return kept;
    receiver_ = nullptr;
    GameObject* target = GameObject::Find(name);
    PluginReceiver* receiver = target ? target->GetComponent<PluginReceiver>() : nullptr;
    auto* component = dynamic_cast<Component*>(receiver);
    if (!component) return receiver;
    name_ = name;
    object_ = target;
    component_ = component;
    receiver_ = receiver;
    return receiver;
  }

 private:
  PluginReceiver* Kept(const std::string& name) const {
    if (!receiver_ || name != name_) return nullptr;
    GameObject* object = object_.Get();
    Component* component = component_.Get();
    if (!object || !component || component->IsDestroying() || object->Name() != name) return nullptr;
    if (!object->GetScene() || !object->GetScene()->IsLoaded()) return nullptr;
    for (const Transform* t = &object->GetTransform(); t; t = t->Parent()) {
      const GameObject& up = t->GetGameObject();
      if (!up.ActiveSelf() || up.IsDestroying()) return nullptr;
    }
    return receiver_;
  }

  std::string name_;
  Handle<GameObject> object_;
  Handle<Component> component_;
  PluginReceiver* receiver_ = nullptr;
};

std::string QueueFull() {
  return std::to_string(PluginMessages::kMaxQueued) + " messages wait already: the main thread does not take them";
}

}  // namespace

bool PluginMessages::Post(std::string receiver, std::string method, std::optional<std::string> text) {
  PluginMessage message{std::move(receiver), std::move(method), std::move(text)};
  return PostReusing(message);
}

bool PluginMessages::PostReusing(PluginMessage& message) {
  Queue& q = TheQueue();
  const bool tooLarge = message.text && message.text->size() > kMaxTextBytes;
  if (!tooLarge) {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.count < kMaxQueued) {
      if (q.count < q.messages.size()) {
        std::swap(q.messages[q.count], message);
      } else {
        q.messages.push_back(std::move(message));
        message = PluginMessage{};
      }
      ++q.count;
      return true;
    }
  }
  if (tooLarge) {
    Refuse(message.receiver, message.method,
           "a message of " + std::to_string(message.text->size()) + " bytes is larger than any the plugin sends (at most " +
               std::to_string(kMaxTextBytes) + ")");
  } else {
    Refuse(message.receiver, message.method, QueueFull());
  }
  return false;
}

bool PluginMessages::PostInto(void (*fill)(PluginMessage&, void*), void* context) {
  Queue& q = TheQueue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.count < kMaxQueued) {
      if (q.count == q.messages.size()) q.messages.emplace_back();
      // A fill that throws leaves the slot as storage, not as a message.
      fill(q.messages[q.count], context);
      ++q.count;
      return true;
    }
  }
  PluginMessage dropped;
  fill(dropped, context);
  Refuse(dropped.receiver, dropped.method, QueueFull());
  return false;
}

void PluginMessages::Refuse(const std::string& receiver, const std::string& method, const std::string& why) {
  Queue& q = TheQueue();
  std::string line = "plugin message " + receiver + "." + method + " refused: " + why;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    const auto now = std::chrono::steady_clock::now();
    if (q.refusedBefore && now - q.lastRefusal < std::chrono::seconds(1)) {
      ++q.refusedSince;
      return;
    }
    if (q.refusedSince) line += " (" + std::to_string(q.refusedSince) + " more refused since the last report)";
    q.refusedBefore = true;
    q.lastRefusal = now;
    q.refusedSince = 0;
  }
  Debug::LogWarning(line);
}

PluginBatch PluginMessages::Take() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  PluginBatch batch;
  batch.messages.swap(q.messages);
  batch.count = q.count;
  q.messages.swap(q.spare);
  q.count = 0;
  return batch;
}

void PluginMessages::GiveBack(PluginBatch&& delivered) {
  // A list that grew for a stalled main thread is not kept, nor are texts far larger than the
  // band's payloads or beyond what a stream of them needs.
  if (delivered.messages.capacity() > kKeptCapacity) return;
  size_t kept = 0;
  for (PluginMessage& m : delivered.messages) {
    if (!m.text) continue;
    kept += m.text->capacity();
    if (m.text->capacity() > kKeptTextBytes || kept > kKeptBytes) m.text.reset();
  }
  delivered.count = 0;
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  // When nothing was posted since, the next messages go into the storage just delivered (read
  // last, so the likeliest in the cache) rather than the older one.
  if (q.count == 0 && delivered.messages.size() > q.messages.size()) q.messages.swap(delivered.messages);
  if (delivered.messages.size() > q.spare.size()) q.spare.swap(delivered.messages);
}

void PluginMessages::Clear() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.count = 0;
  q.refusedBefore = false;
  q.refusedSince = 0;
}

size_t PluginMessages::Pending() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.count;
}

void PluginDelivery::DeliverPending() {
  PluginBatch batch = PluginMessages::Take();
  FoundReceiver found;
  for (size_t i = 0; i < batch.count; ++i) {
    const PluginMessage& m = batch.messages[i];
    PluginReceiver* receiver = found.For(m.receiver);
    if (!receiver) {
      Debug::LogWarning("plugin message " + m.receiver + "." + m.method + " dropped: no active scene object \"" + m.receiver +
                        "\" takes plugin messages");
      continue;
    }
    try {
      receiver->OnPluginMessage(m.method, m.text);
    } catch (...) {
      Debug::LogError("plugin message " + m.receiver + "." + m.method + " failed: " + Debug::FailureText(std::current_exception()));
    }
  }
  PluginMessages::GiveBack(std::move(batch));
}

void PluginDelivery::EnsureInstalled() {
  Engine* engine = Engine::CurrentOrNull();
  if (engine && !engine->GetSystem<PluginDelivery>()) engine->AddSystem(std::make_unique<PluginDelivery>());
}

}  // namespace engine::plugin
