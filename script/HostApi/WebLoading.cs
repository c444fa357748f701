// The helper class's web and asset loaders. AsyncLoadAB, GetTexture and Http_GetInfo build a
// routine and return it unstarted: hand it to CoroutineHelper.Instance.DoCoroutine (or yield it
// from a routine of your own); the host's work starts when it is first stepped, and the routine
// ends when that work is done. GetQuendaResURL starts its work itself. Callbacks run on the main
// thread; one that throws is logged with its trace. Main thread only.
using System;
using System.Collections;
using System.IO;

namespace Common {
  // A routine the host built: stepping it starts the host's work on the main-thread helper, and
  // it ends when that work ends.
  sealed partial class HostRoutine : IEnumerator {
    readonly long id;
    bool started;

    internal HostRoutine(long id) { this.id = id; }
    ~HostRoutine() { NativeRelease(id); }

    public object Current { get { return null; } }
    public bool MoveNext() {
      if (!started) {
        started = true;
        NativeStart(id);
      }
      return !NativeDone(id);
    }
    public void Reset() {}
  }

  public static partial class UtilityScript {
    // Loads an asset pack from the content stream on the engine's pack loader and hands it to
    // `ac`. A pack that cannot be loaded is logged and `ac` is not called. The stream stays open
    // (and refuses reads of its own) until the load ends.
    public static IEnumerator AsyncLoadAB(Tavrel.FileStreamEx fileStream, Action<Engine.AssetBundle> ac) {
      if (fileStream == null) throw new ArgumentNullException("fileStream");
      return new HostRoutine(NativeAsyncLoadAB(fileStream.Handle, Pack(ac)));
    }

    // The same for a plain stream. A file stream's file (its name names the pack) is read by the
    // host from the stream's position when the routine starts, on the pack loader's worker and
    // within the host's pack limit; any other stream is read whole when the call is made.
    public static IEnumerator AsyncLoadAB(Stream fileStream, Action<Engine.AssetBundle> ac) {
      if (fileStream == null) throw new ArgumentNullException("fileStream");
      Tavrel.FileStreamEx content = fileStream as Tavrel.FileStreamEx;
      if (content != null) return AsyncLoadAB(content, ac);
      FileStream file = fileStream as FileStream;
      if (file != null) return new HostRoutine(NativeAsyncLoadABFile(file.Name, file.Position, Pack(ac)));
      var copy = new MemoryStream();
      fileStream.CopyTo(copy);
      return new HostRoutine(NativeAsyncLoadABBytes(copy.ToArray(), "a stream", Pack(ac)));
    }

    static Action<long> Pack(Action<Engine.AssetBundle> ac) {
      if (ac == null) return null;
      return id => ac(Engine.AssetBundle.Wrap(id));
    }

    // One request to the app's web API (headers of the app, a time-out of 10 s): code 200 with a
    // whole body that is UTF-8 text gives callback(true, body), anything else callback(false, the
    // error text) (a body cut short, stalled, past the host's body limit or not text among them).
    public static IEnumerator Http_GetInfo(string url, string method, string data, string token, string channel, Action<bool, string> callback) {
      if (url == null) throw new ArgumentNullException("url");
      if (method == null) throw new ArgumentNullException("method");
      return new HostRoutine(NativeHttpGetInfo(url, method, data ?? "", token ?? "", channel ?? "", callback));
    }

    // GETs a picture: code 200 with a body that decodes gives callback(true, a readable
    // texture); anything else callback(false, null).
    public static IEnumerator GetTexture(string sp_url, Action<bool, Engine.Texture2D> callback) {
      if (sp_url == null) throw new ArgumentNullException("sp_url");
      Action<bool, long> wrapped = null;
      if (callback != null) wrapped = (ok, id) => callback(ok, Engine.Object.AsKind<Engine.Texture2D>(id));
      return new HostRoutine(NativeGetTexture(sp_url, wrapped));
    }

    // Asks the vendor resource service where the app's content lives: urlReturnAC gets the
    // location, errAC the web time's error text or "network err".
    public static void GetQuendaResURL(Action<string> urlReturnAC, Action<string> errAC) { NativeGetQuendaResURL(urlReturnAC, errAC); }
  }
}
