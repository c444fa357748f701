// What the layer's runtimes need of the host: the message adaptor, through which a scripted
// message type of the layer's own (one with MergeFrom, WriteTo and CalculateSize, whether or
// not it implements the runtime's IMessage) is read and written by the protocol-buffers
// runtime (Protobuf.MessageAdaptor in script/HostApi/ProtobufMessageAdaptor.cs).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/script/Adapt_IMessage.h"
#include "engine/script/ScriptError.h"
#include "host/HostApi.h"

namespace Tavrel {

namespace {

// Core-library exceptions a scripted message's failure keeps its type as; any other type (the
// runtime's InvalidProtocolBufferException among them) reaches the caller as System.Exception
// with "TYPE: MESSAGE", which the C# adaptor turns back into the runtime's own exception.
const char* KeptType(const std::string& type) {
  for (const char* kept : {"System.ArgumentException", "System.ArgumentNullException", "System.ArgumentOutOfRangeException",
                           "System.InvalidOperationException", "System.NotSupportedException", "System.NullReferenceException",
                           "System.IndexOutOfRangeException", "System.FormatException", "System.OverflowException",
                           "System.ObjectDisposedException", "System.IO.IOException", "System.IO.EndOfStreamException"})
    if (type == kept) return kept;
  return nullptr;
}

// Runs one forwarded call; a failure of the scripted method fails the caller with its type
// and message, a method the scripted type lacks with AdaptHelper's lookup message.
template <class F>
auto Forward(F&& call) {
  try {
    return call();
  } catch (const engine::ScriptError& e) {
    if (!e.IsManaged()) throw engine::MemberFailure("System.MissingMethodException", e.what());
    if (const char* kept = KeptType(e.ManagedType())) throw engine::MemberFailure(kept, e.ManagedMessage());
    throw engine::MemberFailure("System.Exception", e.ManagedType() + ": " + e.ManagedMessage());
  }
}

// The host's adaptors of the layer's MessageAdaptor objects, by handle: each looks its
// scripted methods up once. A C# adaptor's finalizer releases its handle from the collector's
// thread, so releases wait in a list of their own until the main thread next opens one; the
// host lets go of them all before the layer's domain unloads (ReleaseHostApiObjects), and the
// adaptors of a domain unloaded otherwise (their instance reads as empty) are swept. Kept for
// the life of the process, so nothing of it is destroyed after the runtime.
struct Adaptors {
  std::unordered_map<int64_t, std::unique_ptr<engine::Adapt_IMessage>> live;
  int64_t last = 0;
  size_t sweepAt = 1024;
  std::mutex releasedMutex;
  std::vector<int64_t> released;
};
Adaptors& Table() {
  static Adaptors& table = *new Adaptors;
  return table;
}

int64_t MessageOpen(engine::ScriptObject instance) {
  Adaptors& t = Table();
  {
    std::lock_guard<std::mutex> lock(t.releasedMutex);
    for (int64_t id : t.released) t.live.erase(id);
    t.released.clear();
  }
  if (t.live.size() >= t.sweepAt) {
    std::erase_if(t.live, [](const auto& entry) { return !entry.second->Instance(); });
    t.sweepAt = std::max<size_t>(1024, t.live.size() * 2);
  }
  t.live.emplace(++t.last, engine::Adapt_IMessage::Create(std::move(instance)));
  return t.last;
}

void MessageRelease(int64_t handle) {
  Adaptors& t = Table();
  std::lock_guard<std::mutex> lock(t.releasedMutex);
  t.released.push_back(handle);
}

engine::Adapt_IMessage& Adaptor(int64_t handle) {
  const auto found = Table().live.find(handle);
  if (found == Table().live.end()) throw engine::MemberFailure("System.ObjectDisposedException", "the message adaptor was released");
  return *found->second;
}

void MessageMergeFrom(int64_t handle, engine::ScriptObject input) {
  Forward([&] {
    Adaptor(handle).MergeFrom(input);
    return 0;
  });
}

void MessageWriteTo(int64_t handle, engine::ScriptObject output) {
  Forward([&] {
    Adaptor(handle).WriteTo(output);
    return 0;
  });
}

int32_t MessageCalculateSize(int64_t handle) {
  return Forward([&] { return Adaptor(handle).CalculateSize(); });
}

}  // namespace

void ReleaseHostApiRuntimeObjects() {
  Adaptors& t = Table();
  t.live.clear();
  std::lock_guard<std::mutex> lock(t.releasedMutex);
  t.released.clear();
}

std::vector<engine::NativeMember> HostApiRuntimeMembers() {
  using engine::Member;
  return {
      Member<&MessageOpen>("Protobuf.MessageAdaptor", "NativeOpen", "instance"),
      Member<&MessageRelease, engine::MemberThreads::Any>("Protobuf.MessageAdaptor", "NativeRelease", "handle"),
      Member<&MessageMergeFrom>("Protobuf.MessageAdaptor", "NativeMergeFrom", "handle, input"),
      Member<&MessageWriteTo>("Protobuf.MessageAdaptor", "NativeWriteTo", "handle, output"),
      Member<&MessageCalculateSize>("Protobuf.MessageAdaptor", "NativeCalculateSize", "handle"),
  };
}

}  // namespace Tavrel
