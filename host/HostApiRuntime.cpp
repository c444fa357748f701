// What the layer's runtimes need of the host: the message adaptor, through which a scripted
// message type of the layer's own (one with MergeFrom, WriteTo and CalculateSize, whether or
// not it implements the runtime's IMessage) is read and written by the protocol-buffers
// runtime (Protobuf.MessageAdaptor in script/HostApi/ProtobufMessageAdaptor.cs).
#include <string>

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

void MessageMergeFrom(engine::ScriptObject instance, engine::ScriptObject input) {
  Forward([&] {
    engine::Adapt_IMessage::Create(std::move(instance))->MergeFrom(input);
    return 0;
  });
}

void MessageWriteTo(engine::ScriptObject instance, engine::ScriptObject output) {
  Forward([&] {
    engine::Adapt_IMessage::Create(std::move(instance))->WriteTo(output);
    return 0;
  });
}

int32_t MessageCalculateSize(engine::ScriptObject instance) {
  return Forward([&] { return engine::Adapt_IMessage::Create(std::move(instance))->CalculateSize(); });
}

}  // namespace

std::vector<engine::NativeMember> HostApiRuntimeMembers() {
  using engine::Member;
  return {
      Member<&MessageMergeFrom>("Protobuf.MessageAdaptor", "NativeMergeFrom", "instance, input"),
      Member<&MessageWriteTo>("Protobuf.MessageAdaptor", "NativeWriteTo", "instance, output"),
      Member<&MessageCalculateSize>("Protobuf.MessageAdaptor", "NativeCalculateSize", "instance"),
  };
}

}  // namespace Tavrel
