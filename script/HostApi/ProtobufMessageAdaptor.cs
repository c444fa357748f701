// A message of the layer's own making as the protocol-buffers runtime sees it: any object with
// the three message methods (MergeFrom(CodedInputStream), WriteTo(CodedOutputStream),
// CalculateSize()), whether or not its type implements IMessage, driven through the host's
// message adaptor, which finds each method on the object's type once. A type that lacks one fails
// at its first call with a MissingMethodException naming the type and the method; a failure
// inside the scripted method reaches the caller with its type (the runtime's
// InvalidProtocolBufferException, or a core-library exception) and message. Main thread only,
// as the host's adaptor is: from another thread each call throws InvalidOperationException.
//
// The containers over the adaptor are the runtime's own generic types: a List or
// RepeatedField of MessageAdaptor, the parser of ParserOver (and FieldCodec.ForMessage over
// it, for a repeated field of such messages), and an Action<MessageAdaptor>.
using System;

namespace Protobuf {
  public sealed partial class MessageAdaptor : IMessage {
    const string InvalidInput = "Protobuf.InvalidProtocolBufferException: ";
    readonly object instance;
    // The host's adaptor of the instance, made at the first call; it finds each of the three
    // methods once.
    long handle;

    public MessageAdaptor(object instance) {
      if (instance == null) throw new ArgumentNullException("instance");
      this.instance = instance;
    }

    ~MessageAdaptor() {
      if (handle != 0) NativeRelease(handle);
    }

    long Handle {
      get {
        if (handle == 0) handle = NativeOpen(instance);
        return handle;
      }
    }

    // The scripted message.
    public object Instance { get { return instance; } }

    public void MergeFrom(CodedInputStream input) {
      if (input == null) throw new ArgumentNullException("input");
      try {
        NativeMergeFrom(Handle, input);
      } catch (Exception e) when (e.GetType() == typeof(Exception) && e.Message.StartsWith(InvalidInput, StringComparison.Ordinal)) {
        throw new InvalidProtocolBufferException(e.Message.Substring(InvalidInput.Length), e);
      }
    }

    public void WriteTo(CodedOutputStream output) {
      if (output == null) throw new ArgumentNullException("output");
      NativeWriteTo(Handle, output);
    }

    public int CalculateSize() { return NativeCalculateSize(Handle); }

    // Parses into adaptors over new scripted messages from `factory`.
    public static MessageParser<MessageAdaptor> ParserOver(Func<object> factory) {
      if (factory == null) throw new ArgumentNullException("factory");
      return new MessageParser<MessageAdaptor>(() => new MessageAdaptor(factory()));
    }
  }
}
