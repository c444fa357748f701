// The JSON reader and writer with the host's redirections, for the runtime tests: a record of
// the host's value types written and read back with the library's default settings (which the
// test registers as the host does), and texts read as such a record.
using System;
using Common;
using Engine;
using Newtonsoft.Json;

namespace Runtimes {
  public class Pose {
    public Vector2 anchor;
    public Vector3 position;
    public Quaternion rotation;
    public Color tint;
    public Color32 badge;
    public Rect area;
    public Vector3? target;
    public Vector3[] path;
  }

  public static class JsonProbe {
    public static string Write() {
      var pose = new Pose {
        anchor = new Vector2(0.5f, -1f), position = new Vector3(1f, 2.5f, -3f), rotation = new Quaternion(0f, 0f, 0.7071068f, 0.7071068f),
        tint = new Color(1f, 0.5f, 0f, 0.25f), badge = new Color32(255, 128, 0, 1), area = new Rect(-1f, 2f, 30f, 0.5f), target = null, path = new[] { Vector3.Up, new Vector3(float.NaN, 0f, 0f) },
      };
      return JsonConvert.SerializeObject(pose);
    }

    // Reads the text as a Pose and writes it again through the token encoder's serializer.
    public static string Read(string json) {
      try {
        var serializer = new CustomJsonSerializer();
        return "ok " + serializer.Serialize(serializer.Deserialize<Pose>(json));
      } catch (Exception e) {
        return e.GetType().FullName + ": " + e.Message;
      }
    }
  }
}
