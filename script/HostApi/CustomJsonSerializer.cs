// The JSON side of the token encoder: how a token's header and claims become JSON text and
// back. CustomJsonSerializer does it with the layer's JSON reader and writer, with that
// library's default settings (public fields and properties, by their names); it keeps no state.
// Text that is not JSON, or not of the asked type, throws the reader's exception to the caller.
using Newtonsoft.Json;

namespace Common {
  public interface IJsonSerializer {
    string Serialize(object obj);
    T Deserialize<T>(string json);
  }

  public sealed class CustomJsonSerializer : IJsonSerializer {
    public string Serialize(object obj) { return JsonConvert.SerializeObject(obj); }

    public T Deserialize<T>(string json) { return JsonConvert.DeserializeObject<T>(json); }
  }
}
