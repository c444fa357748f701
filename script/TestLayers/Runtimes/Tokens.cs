// The token encoder for the runtime tests: tokens over given claims and keys, a record signed
// with AppConfig.secretKey, and decoding, each as a text ("TYPE: MESSAGE" for a failure).
using System;
using Common;

namespace Runtimes {
  public class Claims {
    public string sub;
    public long iat;
    public int[] rounds;
  }

  public static class TokenProbe {
    static readonly TokenEncoder encoder = new TokenEncoder();

    static string Failure(Exception e) { return e.GetType().FullName + ": " + e.Message; }

    public static string EncodeJson(string claims, string key) {
      try {
        return encoder.EncodeJson(claims, key);
      } catch (Exception e) {
        return Failure(e);
      }
    }

    // A record signed with the configured key, and what decoding it with that key reads.
    public static string EncodeWithConfiguredKey() {
      try {
        string token = encoder.Encode(new Claims { sub = "boxer-7", iat = 1766534400, rounds = new[] { 3, 1 } });
        Claims back = encoder.Decode<Claims>(token);
        return token + "|" + back.sub + " " + back.iat + " " + string.Join(",", back.rounds);
      } catch (Exception e) {
        return Failure(e);
      }
    }

    public static string Decode(string token, string key) {
      try {
        return "ok " + encoder.DecodeJson(token, key);
      } catch (Exception e) {
        return Failure(e);
      }
    }
  }
}
