// The content stream, asset packs, the helper class's web loaders and web requests, for the host
// tests (see Layer.cs).
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Threading;
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public partial class HFHotFixMgr {
    static string file;
    static string pack;
    static Dictionary<string, Action> WebCases() {
      return new Dictionary<string, Action> {
        { "stream of no file", () => new FileStreamEx(1, 1, 10, file + ".missing", FileMode.Open, FileAccess.Read, FileShare.Read, 4096, false) },
        { "stream of no path", () => new FileStreamEx(1, 1, 10, null, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, false) },
        { "stream of no mode", () => new FileStreamEx(1, 1, 10, file, (FileMode)9, FileAccess.Read, FileShare.Read, 4096, false) },
        { "stream of negative windows", () => new FileStreamEx(-1, 1, 10, file, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, false) },
        { "read past the buffer", () => Open().Read(new byte[4], 2, 4) },
        { "read of a negative count", () => Open().Read(new byte[4], 0, -1) },
        { "read into null", () => Open().Read(null, 0, 1) },
        { "read after close", () => { FileStreamEx s = Open(); s.Dispose(); s.Read(new byte[4], 0, 4); } },
        { "seek before the start", () => Open().Seek(-1, SeekOrigin.Begin) },
        { "write", () => Open().Write(new byte[1], 0, 1) },
        { "stream of a made-up number", () => Native(typeof(FileStreamEx), "NativeLength", 123456789012L) },
        { "load of no stream", () => UtilityScript.AsyncLoadAB((FileStreamEx)null, null) },
        { "pack of no path", () => AssetBundle.LoadFromFile(null) },
        { "pack after unload", () => { AssetBundle b = AssetBundle.LoadFromFile(pack); b.Unload(false); b.GetAllAssetNames(); } },
        { "request of no scheme", () => new WebRequest("no-scheme", "GET") },
        { "request with a line break", () => new WebRequest("http://127.0.0.1/a\r\nb", "GET") },
        { "request of no method", () => new WebRequest("file:///x", "GE T") },
        { "header that adds a header", () => WebRequest.Get("file:///x").SetRequestHeader("X-A", "1\r\nX-B: 2") },
        { "body past the bound", () => WebRequest.Get("file:///x").SetBody(new byte[(64 << 20) + 1]) },
        { "sent twice", () => { WebRequest r = WebRequest.Get("file:///x"); r.Send(); r.Send(); } },
        { "request after dispose", () => { WebRequest r = WebRequest.Get("file:///x"); r.Dispose(); r.Send(); } },
        { "request from another thread", () => OnOtherThread(() => WebRequest.Get("file:///x")) },
        { "web call of no url", () => UtilityScript.Http_GetInfo(null, "GET", null, null, null, null) },
        { "texture of no url", () => UtilityScript.GetTexture(null, null) },
        { "routine from another thread", () => { IEnumerator r = UtilityScript.GetTexture("file:///x", null); OnOtherThread(() => r.MoveNext()); } },
      };
    }

    static FileStreamEx Open() { return new FileStreamEx(1, 1, 8, file, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, false); }

    void StartWeb() {
      file = UtilityScript.GetPersistentDataPath + "/eight.bin";
      File.WriteAllBytes(file, new byte[] { 1, 2, 3, 4, 5, 6, 7, 8 });
    }

    // The pack the cases load.
    public string UsePack(string path) {
      pack = path;
      return "using " + path;
    }

    // Reads `firstRead` bytes, then the whole file again from the start in pieces of 4,096.
    public string ReadStream(string path, int up, int down, int maxLength, int firstRead) { return ReadWhole(path, up, down, maxLength, firstRead); }

    static string ReadWhole(string path, int up, int down, int maxLength, int firstRead) {
      using (var s = new FileStreamEx(up, down, maxLength, path, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, false)) {
        s.Read(new byte[firstRead], 0, firstRead);
        s.Position = 0;
        var all = new MemoryStream();
        var piece = new byte[4096];
        int n;
        while ((n = s.Read(piece, 0, piece.Length)) > 0) all.Write(piece, 0, n);
        return Convert.ToBase64String(all.ToArray()) + " length=" + s.Length + " canWrite=" + s.CanWrite;
      }
    }

    // The same, on a thread of the layer's own.
    public string ReadStreamOnThread(string path, int up, int down, int maxLength, int firstRead) {
      string result = null;
      OnOtherThread(() => result = ReadWhole(path, up, down, maxLength, firstRead));
      return result;
    }

    static string Describe(AssetBundle pack) {
      if (pack == null) return "null";
      var texture = pack.LoadAsset("ui/logo") as Texture2D;
      TextAsset text = pack.LoadAsset<TextAsset>("lang/zh");
      return pack.name + " [" + string.Join(",", pack.GetAllAssetNames()) + "] logo=" + texture.width + "x" + texture.height + " text=" + text.text +
             " textAsTexture=" + (pack.LoadAsset<Texture2D>("lang/zh") == null) + " none=" + (pack.LoadAsset("none") == null) + " contains=" + pack.Contains("ui/logo") +
             " textAlive=" + (text != null) + " nullName=" + NullName(pack);
    }

    static string NullName(AssetBundle pack) {
      try {
        pack.LoadAsset(null);
        return "accepted";
      } catch (ArgumentNullException e) {
        return e.ParamName;
      }
    }

    public string LoadStreamPack(string path, int up, int down, int maxLength) {
      var s = new FileStreamEx(up, down, maxLength, path, FileMode.Open, FileAccess.Read, FileShare.Read, 4096, false);
      IEnumerator load = UtilityScript.AsyncLoadAB(s, pack => {
        Debug.Log("rec: pack " + Describe(pack));
        s.Dispose();
      });
      CoroutineHelper.Instance.DoCoroutine(load);
      try {
        s.Read(new byte[4], 0, 4);
        return "read during the load";
      } catch (InvalidOperationException e) {
        return "loading; a read meanwhile: " + e.Message;
      }
    }

    public string LoadPlainPack(string path) {
      var s = new FileStream(path, FileMode.Open, FileAccess.Read);
      CoroutineHelper.Instance.DoCoroutine(UtilityScript.AsyncLoadAB(s, pack => Debug.Log("rec: plain pack " + Describe(pack))));
      return "loading";
    }

    public string PackFromFile(string path) {
      AssetBundle pack = AssetBundle.LoadFromFile(path);
      string described = Describe(pack);
      if (pack != null) pack.Unload(true);
      return described;
    }

    public string PackFromMemory(string path) { return Describe(AssetBundle.LoadFromMemory(File.ReadAllBytes(path))); }

    public string Http(string url, bool throwing) {
      CoroutineHelper.Instance.DoCoroutine(UtilityScript.Http_GetInfo(url, "GET", null, "token", null, (ok, text) => {
        Debug.Log("rec: http " + ok + " " + text);
        if (throwing) throw new InvalidOperationException("http callback failed");
      }));
      return "asked";
    }

    // A routine of the layer's own that yields the loader and goes on after it.
    IEnumerator TextureThen(string url) {
      yield return UtilityScript.GetTexture(url, (ok, texture) => Debug.Log("rec: texture " + ok + " " + (texture == null ? "null" : texture.width + "x" + texture.height)));
      Debug.Log("rec: texture routine went on");
    }

    public string Texture(string url) {
      CoroutineHelper.Instance.DoCoroutine(TextureThen(url));
      return "asked";
    }

    public string Quenda() {
      UtilityScript.GetQuendaResURL(url => Debug.Log("rec: quenda url " + url), error => {
        Debug.Log("rec: quenda error " + error);
        throw new InvalidOperationException("quenda failure action failed");
      });
      return "asked";
    }

    IEnumerator Requested(WebRequest request) {
      yield return request.SendWebRequest();
      Debug.Log("rec: request " + request.responseCode + " error=" + (request.error ?? "none") + " text=" + request.text + " bytes=" + request.data.Length +
                " progress=" + request.downloadProgress + " length=" + (request.GetResponseHeader("content-length") ?? "none"));
      request.Dispose();
    }

    // Every loader of a body at once on one URL: the picture, the web API, the helper's bytes (and
    // an asset pack read from them when they come) and a web request of the layer's own. A text
    // from the web API shows whole when it fails, by its length when it succeeds.
    public string Fetch(string url) {
      CoroutineHelper.Instance.DoCoroutine(UtilityScript.GetTexture(url, (ok, texture) =>
          Debug.Log("rec: fetch texture " + ok + " " + (texture == null ? "null" : texture.width + "x" + texture.height))));
      CoroutineHelper.Instance.DoCoroutine(UtilityScript.Http_GetInfo(url, "GET", null, null, null, (ok, text) =>
          Debug.Log("rec: fetch http " + ok + " " + (ok ? "length=" + text.Length : text))));
      CoroutineHelper.Instance.LoadBytes(url, bytes => {
        Debug.Log("rec: fetch bytes " + bytes.Length);
        CoroutineHelper.Instance.DoCoroutine(UtilityScript.AsyncLoadAB(new MemoryStream(bytes), pack =>
            Debug.Log("rec: fetch pack [" + string.Join(",", pack.GetAllAssetNames()) + "]")));
      });
      CoroutineHelper.Instance.DoCoroutine(Fetched(WebRequest.Get(url)));
      return "fetching";
    }

    IEnumerator Fetched(WebRequest request) {
      using (request) {
        yield return request.SendWebRequest();
        string text = request.text;  // any bytes read as text, none refused
        Debug.Log("rec: fetch request " + request.responseCode + " error=" + (request.error ?? "none") + " bytes=" + request.data.Length +
                  " text=" + text.Length);
      }
    }

    public string Request(string url) {
      var request = WebRequest.Get(url);
      request.timeout = 5;
      request.SetRequestHeader("X-Layer", "1");
      CoroutineHelper.Instance.DoCoroutine(Requested(request));
      return "sent";
    }
  }
}
