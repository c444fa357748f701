// The JSON reader and writer's redirections for the host's value types. The library would
// write a vector or a colour by every public property, and a vector's Normalized is a vector
// again, so writing one would never end; these converters write each as an object of its
// components ({"x":1,"y":2,"z":3}; {"r":..,"g":..,"b":..,"a":..}; a Rect's x, y, width and
// height) and read it back from one
// (names in any case, a missing component 0, unknown names skipped). The host registers them as
// the library's default settings when it initialises the layer's domain, so JsonConvert and
// CustomJsonSerializer use them without being told. A component that is not a number, or a
// value that is not an object, fails with the reader's JsonSerializationException and its path.
using System;
using System.Collections.Generic;
using System.Globalization;
using Engine;
using Newtonsoft.Json;

namespace Common {
  public static class JsonRedirections {
    static readonly JsonConverter[] converters = {
        new ComponentConverter<Vector2>(new[] { "x", "y" }, v => new double[] { v.x, v.y }, c => new Vector2((float)c[0], (float)c[1])),
        new ComponentConverter<Vector3>(new[] { "x", "y", "z" }, v => new double[] { v.x, v.y, v.z },
                                        c => new Vector3((float)c[0], (float)c[1], (float)c[2])),
        new ComponentConverter<Quaternion>(new[] { "x", "y", "z", "w" }, q => new double[] { q.x, q.y, q.z, q.w },
                                           c => new Quaternion((float)c[0], (float)c[1], (float)c[2], (float)c[3])),
        new ComponentConverter<Color>(new[] { "r", "g", "b", "a" }, k => new double[] { k.r, k.g, k.b, k.a },
                                      c => new Color((float)c[0], (float)c[1], (float)c[2], (float)c[3])),
        new ComponentConverter<Rect>(new[] { "x", "y", "width", "height" }, r => new double[] { r.x, r.y, r.width, r.height },
                                     c => new Rect((float)c[0], (float)c[1], (float)c[2], (float)c[3])),
        new ComponentConverter<Color32>(new[] { "r", "g", "b", "a" }, k => new double[] { k.r, k.g, k.b, k.a },
                                        c => new Color32(Byte(c[0]), Byte(c[1]), Byte(c[2]), Byte(c[3])), 0, 255),
    };

    // The converters, for settings of the layer's own.
    public static IList<JsonConverter> Converters { get { return Array.AsReadOnly(converters); } }

    // New settings with the converters (what the default settings give).
    public static JsonSerializerSettings NewSettings() {
      return new JsonSerializerSettings { Converters = new List<JsonConverter>(converters) };
    }

    // Makes them the library's defaults. The host calls it when the domain initialises.
    public static void Register() { JsonConvert.DefaultSettings = NewSettings; }

    static byte Byte(double v) { return (byte)v; }
  }

  sealed class ComponentConverter<T> : JsonConverter where T : struct {
    readonly string[] names;
    readonly Func<T, double[]> split;
    readonly Func<double[], T> join;
    readonly double min, max;

    internal ComponentConverter(string[] names, Func<T, double[]> split, Func<double[], T> join, double min = double.NegativeInfinity,
                                double max = double.PositiveInfinity) {
      this.names = names;
      this.split = split;
      this.join = join;
      this.min = min;
      this.max = max;
    }

    public override bool CanConvert(Type objectType) { return objectType == typeof(T) || objectType == typeof(T?); }

    public override void WriteJson(JsonWriter writer, object value, JsonSerializer serializer) {
      double[] components = split((T)value);
      writer.WriteStartObject();
      for (int i = 0; i < names.Length; ++i) {
        writer.WritePropertyName(names[i]);
        if (typeof(T) == typeof(Color32)) {
          writer.WriteValue((int)components[i]);
        } else {
          writer.WriteValue((float)components[i]);
        }
      }
      writer.WriteEndObject();
    }

    public override object ReadJson(JsonReader reader, Type objectType, object existingValue, JsonSerializer serializer) {
      if (reader.TokenType == JsonToken.Null) {
        if (objectType == typeof(T?)) return null;
        throw Failure(reader, "null is not a " + typeof(T).Name);
      }
      if (reader.TokenType != JsonToken.StartObject) throw Failure(reader, "a " + typeof(T).Name + " is an object of its components, not " + reader.TokenType);
      double[] components = new double[names.Length];
      while (reader.Read() && reader.TokenType != JsonToken.EndObject) {
        if (reader.TokenType == JsonToken.Comment) continue;
        string name = (string)reader.Value;
        int index = Array.FindIndex(names, n => string.Equals(n, name, StringComparison.OrdinalIgnoreCase));
        if (!reader.Read()) break;
        if (index < 0) {
          reader.Skip();
          continue;
        }
        components[index] = Component(reader, name);
      }
      if (reader.TokenType != JsonToken.EndObject) throw Failure(reader, "the " + typeof(T).Name + " object is not closed");
      return join(components);
    }

    double Component(JsonReader reader, string name) {
      double value;
      switch (reader.TokenType) {
        case JsonToken.Integer:
        case JsonToken.Float: value = Convert.ToDouble(reader.Value, CultureInfo.InvariantCulture); break;
        // What the writer gives for NaN and the infinities.
        case JsonToken.String:
          if (!double.TryParse((string)reader.Value, NumberStyles.Float, CultureInfo.InvariantCulture, out value))
            throw Failure(reader, "the component " + name + " of a " + typeof(T).Name + " is not a number: \"" + reader.Value + "\"");
          break;
        default: throw Failure(reader, "the component " + name + " of a " + typeof(T).Name + " is not a number but " + reader.TokenType);
      }
      if (value < min || value > max || (double.IsNaN(value) && !double.IsInfinity(min)))
        throw Failure(reader, "the component " + name + " of a " + typeof(T).Name + " is " + min + " to " + max + ", not " + value.ToString(CultureInfo.InvariantCulture));
      return value;
    }

    static JsonSerializationException Failure(JsonReader reader, string what) {
      return new JsonSerializationException(what + " (path '" + reader.Path + "')");
    }
  }
}
