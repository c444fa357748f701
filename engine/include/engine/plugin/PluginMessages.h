// The platform plugin channel, messages side: the plugin addresses a text to a scene object
// by name, naming one of its callbacks; the message waits in one queue and is delivered on the
// main thread between frames (at the start of the next frame) to the object's PluginReceiver.
//
//   PluginMessages::Post("HandleSDK", "QuendaBatteryDataCallback", "80");   // any thread
//   class HandleSDK : public Behaviour, public PluginReceiver { void OnPluginMessage(...) override; };
//
// The queue belongs to the process, not to an engine, so a plugin thread may post at any
// time; messages wait for an engine with a PluginDelivery system. A text longer than
// kMaxTextBytes is refused with a warning (the band never sends anything near it), and so is a
// message beyond kMaxQueued waiting ones (a stalled main thread loses the newest, never memory).
// Thread rules: Post from any thread; Take, Clear and the delivery on the main thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace engine::plugin {

struct PluginMessage {
  std::string receiver;
  std::string method;
  std::optional<std::string> text;  // none: the plugin sent a null
};

// The messages taken for one delivery: the first `count` of `messages`. The others are storage
// of messages delivered before, kept for the messages that follow.
struct PluginBatch {
  std::vector<PluginMessage> messages;
  size_t count = 0;
};

class PluginMessages {
 public:
  static constexpr size_t kMaxTextBytes = 1 << 20;
  static constexpr size_t kMaxQueued = 100'000;
  static constexpr size_t kKeptCapacity = 4096;  // messages a given-back list may hold to be kept
  static constexpr size_t kKeptTextBytes = 64 * 1024;  // the largest text storage kept for reuse
  static constexpr size_t kKeptBytes = 8 << 20;        // text storage a given-back batch keeps at most
  // Spare capacity past the end of each text the JVM hands over: enough for a JSON reader that
  // reads in blocks to read the text where it is instead of copying it first.
  static constexpr size_t kTextSpare = 64;

  // False (with a warning, at most one a second) when the message is refused.
  static bool Post(std::string receiver, std::string method, std::optional<std::string> text);
  // The same for `message`, which then holds the storage of a message delivered before (its
  // texts' capacity), or is left as it was when refused: a thread that posts a stream of
  // messages through one PluginMessage allocates nothing once the storage is large enough.
  static bool PostReusing(PluginMessage& message);
  // Queues a message written straight into the queue's storage of a message delivered before:
  // `fill(PluginMessage&)` sets its three parts. It runs under the queue's lock, so it must be
  // short and must not post. A thread the host does not own (the JVM's) so keeps no storage of
  // its own, which would outlive it. False (with the warning) when the queue is full: `fill`
  // then writes a message that is dropped.
  template <class Fill>
  static bool PostInto(Fill& fill) {
    return PostInto([](PluginMessage& message, void* f) { (*static_cast<Fill*>(f))(message); }, &fill);
  }
  static bool PostInto(void (*fill)(PluginMessage&, void*), void* context);
  // Reports a message that is not queued (at most one warning a second, with the count held back).
  static void Refuse(const std::string& receiver, const std::string& method, const std::string& why);
  // Every message waiting now, in arrival order.
  static PluginBatch Take();
  // The batch Take gave, once delivered: its storage takes the next messages.
  static void GiveBack(PluginBatch&& delivered);
  // Drops every waiting message and starts the refusal reports afresh (the next one is logged).
  static void Clear();
  static size_t Pending();
};

// A component that takes plugin messages addressed to its scene object.
class PluginReceiver {
 public:
  virtual ~PluginReceiver() = default;
  virtual void OnPluginMessage(const std::string& method, const std::optional<std::string>& text) = 0;
};

// The engine system that delivers the waiting messages at the start of each frame: each goes to
// the PluginReceiver of the active scene object named by its receiver. A message for a missing
// receiver is dropped with a warning; a receiver that throws is logged as an error and the next
// message is delivered as usual. Within one pass a receiver found for a name serves the
// messages to that name that follow as long as it stays alive, active (with its ancestors), in
// a loaded scene and so named; a callback that changes any of that sends the next message to a
// fresh search.
class PluginDelivery : public EngineSystem {
 public:
  void OnInput() override { DeliverPending(); }
  static void DeliverPending();
  // Adds the system to the running engine unless it has one.
  static void EnsureInstalled();
};

}  // namespace engine::plugin
