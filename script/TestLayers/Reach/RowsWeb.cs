// The content stream and the helper class's web and asset loaders.
using System;
using System.IO;
using Common;
using Engine;
using Tavrel;

namespace Reach {
  public static class RowsWeb {
    static string Missing(string name) { return UtilityScript.GetPersistentDataFilePath + "/reach-" + name; }

    public static void Add(Table t) {
      string file = UtilityScript.GetPersistentDataPath + "/reach-stream.bin";
      File.WriteAllBytes(file, new byte[] { 1, 2, 3, 4, 5, 6, 7, 8 });
      t.Row("FileStreamEx", "FileStreamEx", "constructor (up, down, maxLength, path, mode, access, share, bufferSize, useAsync)", () => {
        using (var s = new FileStreamEx(2, 2, 8, file, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, false)) {
          if (s.Read(new byte[8], 0, 8) != 8) throw new Exception("the stream did not read the file");
        }
      });
      t.Row("UtilityScript", "AsyncLoadAB", "static operation", () => {
        var s = new FileStreamEx(2, 2, 8, file, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, false);
        CoroutineHelper.Instance.DoCoroutine(UtilityScript.AsyncLoadAB(s, pack => {}));
      });
      t.Row("UtilityScript", "GetTexture", "static operation",
            () => CoroutineHelper.Instance.DoCoroutine(UtilityScript.GetTexture(Missing("picture.png"), (ok, texture) => {})));
      t.Row("UtilityScript", "GetQuendaResURL", "static operation", () => UtilityScript.GetQuendaResURL(url => {}, error => {}));
      t.Row("UtilityScript", "Http_GetInfo", "static operation",
            () => CoroutineHelper.Instance.DoCoroutine(UtilityScript.Http_GetInfo(Missing("api"), "GET", null, null, null, (ok, text) => {})));
    }
  }
}
