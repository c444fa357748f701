// Round trips through the token encoder's JSON serializer, for the tests of the host API's
// JSON side: each method gives a text the test compares.
using System;
using System.Collections.Generic;
using Common;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public void Start() {}
  }

  public class Claims {
    public string sub;
    public long exp;
    public List<int> rounds;
    public Dictionary<string, string> extra;
  }

  public static class JsonProbe {
    static readonly IJsonSerializer serializer = new CustomJsonSerializer();

    // A record written out and read back, and the text in between.
    public static string RoundTrip() {
      var claims = new Claims {
        sub = "boxer \"7\"\u00e9\u62f3",
        exp = 4102444800L,
        rounds = new List<int> { 3, 1, 2 },
        extra = new Dictionary<string, string> { { "band", "left" } },
      };
      string json = serializer.Serialize(claims);
      Claims back = serializer.Deserialize<Claims>(json);
      return json + "|" + back.sub + "," + back.exp + "," + string.Join(":", back.rounds) + "," + back.extra["band"];
    }

    // Reading a text: the value, or the kind of exception the caller gets.
    public static string Read(string json) {
      try {
        Claims c = serializer.Deserialize<Claims>(json);
        return c == null ? "null" : "sub=" + c.sub;
      } catch (Exception e) {
        return e.GetType().Name;
      }
    }
  }
}
