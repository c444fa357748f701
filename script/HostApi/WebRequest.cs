// Web requests as the engine has them (engine/WebRequest.h): any method, request headers and
// body, a time-out, then Send; the result becomes visible on the main thread in a later frame.
// Error is empty on success and names what failed otherwise (an answer of 400 or more ends with
// one too, its code, headers and body still readable; a body that did not arrive whole, or that
// passed the host's limit for a body in memory, ends with one and leaves data empty). text reads
// the body as UTF-8, bytes that are not UTF-8 as U+FFFD. Yield SendWebRequest() from a routine to
// send and wait. Dispose aborts a request still running. A URL that cannot be sent, a header that
// would add headers of its own, or a body past 64 MiB throws ArgumentException (or
// ArgumentOutOfRangeException); a second Send throws InvalidOperationException. Main thread only.
using System;
using System.Collections;

namespace Engine {
  public sealed partial class WebRequest : IDisposable {
    long id;

    public WebRequest(string url, string method) {
      if (url == null) throw new ArgumentNullException("url");
      if (method == null) throw new ArgumentNullException("method");
      id = NativeCreate(method, url);
    }
    ~WebRequest() {
      if (id != 0) NativeRelease(id);
    }

    public static WebRequest Get(string url) { return new WebRequest(url, "GET"); }
    public static WebRequest Post(string url, string body) {
      var request = new WebRequest(url, "POST");
      request.SetBody(System.Text.Encoding.UTF8.GetBytes(body ?? ""));
      return request;
    }

    long Handle {
      get {
        if (id == 0) throw new ObjectDisposedException("WebRequest");
        return id;
      }
    }

    public void SetRequestHeader(string name, string value) {
      if (name == null) throw new ArgumentNullException("name");
      if (value == null) throw new ArgumentNullException("value");
      NativeSetHeader(Handle, name, value);
    }
    public void SetBody(byte[] body) {
      if (body == null) throw new ArgumentNullException("body");
      NativeSetBody(Handle, body);
    }
    // Seconds the request may take; 0 is no limit of its own. The host ends any request whose body
    // it keeps in memory at its load time limit (300 s unless its settings say otherwise) as a
    // time-out too, whichever comes first.
    public double timeout { set { NativeSetTimeout(Handle, value); } }

    public void Send() { NativeSend(Handle); }
    // Sends the request and waits until it is done; one that ends with an error leaves a warning
    // with its text (which names the URL).
    public IEnumerator SendWebRequest() {
      Send();
      while (!isDone) yield return null;
      string failure = error;
      if (failure != null) Debug.LogWarning("WebRequest: " + failure);
    }

    public bool isDone { get { return NativeIsDone(Handle); } }
    public string error { get { string e = NativeError(Handle); return e.Length == 0 ? null : e; } }
    public long responseCode { get { return NativeResponseCode(Handle); } }
    public string text { get { return NativeText(Handle); } }
    public byte[] data { get { return NativeBody(Handle); } }
    public float downloadProgress { get { return NativeProgress(Handle); } }
    // The first answer header of this name (compared without case); null when absent.
    public string GetResponseHeader(string name) {
      if (name == null) throw new ArgumentNullException("name");
      string value = NativeResponseHeader(Handle, name);
      return value.Length == 0 ? null : value;
    }
    public void Abort() { NativeAbort(Handle); }

    public void Dispose() {
      if (id == 0) return;
      NativeDispose(id);
      id = 0;
      GC.SuppressFinalize(this);
    }
  }
}
