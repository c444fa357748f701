// The token encoder: JSON web tokens signed with HMAC-SHA-256 (the runtime's own
// cryptography). A token is base64url (no padding) of the header {"alg":"HS256","typ":"JWT"},
// a dot, base64url of the claims as JSON (through the serializer, CustomJsonSerializer by
// default), a dot, and base64url of the signature over the first two parts, keyed with the
// UTF-8 bytes of the key: AppConfig.secretKey unless another is given. An empty key is refused,
// since anyone could sign with it. Decode checks the header and the signature (in constant
// time) before it reads the claims. No state beyond the serializer; any thread, but the
// overloads that read AppConfig.secretKey on the main thread only (the key is the host's).
using System;
using System.Security.Cryptography;
using System.Text;

namespace Common {
  public interface ITokenEncoder {
    string Encode(object claims, string key);
  }

  public sealed class TokenEncoder : ITokenEncoder {
    const string Header = "{\"alg\":\"HS256\",\"typ\":\"JWT\"}";
    static readonly string EncodedHeader = Base64Url.Encode(Encoding.UTF8.GetBytes(Header));
    readonly IJsonSerializer serializer;

    public TokenEncoder() : this(new CustomJsonSerializer()) {}

    public TokenEncoder(IJsonSerializer serializer) {
      if (serializer == null) throw new ArgumentNullException("serializer");
      this.serializer = serializer;
    }

    // Signed with AppConfig.secretKey.
    public string Encode(object claims) { return Encode(claims, AppConfig.secretKey); }

    public string Encode(object claims, string key) {
      if (claims == null) throw new ArgumentNullException("claims");
      return EncodeJson(serializer.Serialize(claims), key);
    }

    // A token over claims that are JSON text already.
    public string EncodeJson(string claimsJson, string key) {
      if (claimsJson == null) throw new ArgumentNullException("claimsJson");
      string unsigned = EncodedHeader + "." + Base64Url.Encode(Encoding.UTF8.GetBytes(claimsJson));
      return unsigned + "." + Base64Url.Encode(Sign(unsigned, key));
    }

    // The claims of a token this encoder's kind signed with `key`, as JSON text.
    public string DecodeJson(string token, string key) {
      if (token == null) throw new ArgumentNullException("token");
      string[] parts = token.Split('.');
      if (parts.Length != 3) throw new FormatException("a token has three parts separated by dots, not " + parts.Length);
      string header = Encoding.UTF8.GetString(Base64Url.Decode(parts[0]));
      if (header.Replace(" ", "") != Header) throw new FormatException("the token's header is not HS256: " + header);
      byte[] expected = Sign(parts[0] + "." + parts[1], key);
      if (!SameBytes(expected, Base64Url.Decode(parts[2]))) throw new CryptographicException("the token's signature does not match");
      return Encoding.UTF8.GetString(Base64Url.Decode(parts[1]));
    }

    public T Decode<T>(string token) { return Decode<T>(token, AppConfig.secretKey); }

    public T Decode<T>(string token, string key) { return serializer.Deserialize<T>(DecodeJson(token, key)); }

    static byte[] Sign(string unsigned, string key) {
      if (string.IsNullOrEmpty(key)) throw new ArgumentException("a token is signed with a key that is not empty (AppConfig.secretKey when none is given)", "key");
      using (var hmac = new HMACSHA256(Encoding.UTF8.GetBytes(key))) {
        return hmac.ComputeHash(Encoding.ASCII.GetBytes(unsigned));
      }
    }

    static bool SameBytes(byte[] a, byte[] b) {
      if (a.Length != b.Length) return false;
      int diff = 0;
      for (int i = 0; i < a.Length; ++i) diff |= a[i] ^ b[i];
      return diff == 0;
    }
  }

  // Base64 with '-' and '_' for '+' and '/', and no '=' padding.
  public static class Base64Url {
    public static string Encode(byte[] data) {
      if (data == null) throw new ArgumentNullException("data");
      return Convert.ToBase64String(data).TrimEnd('=').Replace('+', '-').Replace('/', '_');
    }

    public static byte[] Decode(string text) {
      if (text == null) throw new ArgumentNullException("text");
      if (text.IndexOfAny(new[] { '+', '/', '=' }) >= 0 || text.Length % 4 == 1) throw new FormatException("not base64url without padding: " + text);
      string padded = text.Replace('-', '+').Replace('_', '/');
      return Convert.FromBase64String(padded + new string('=', (4 - padded.Length % 4) % 4));
    }
  }
}
