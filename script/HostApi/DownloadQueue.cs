// The download queue as the game layer sees it: each task fetches one URL into one file in
// the background, resuming a partial file, at most three at a time (a fourth is refused with a
// log line; IsOutofBound tells beforehand). A task is known by its URL until it completes,
// fails or is removed; RemoveTaskHandle aborts it and deletes its file. The progress action
// receives the share of the file on disk (never going back), the finish action runs once the
// file is whole, and DownloadException runs when any task fails. Actions run on the main
// thread; one that throws is logged with its managed trace and the queue goes on. A URL or
// path longer than 65,536 bytes throws ArgumentException, a null one ArgumentNullException.
// Main thread only (InvalidOperationException from other threads).
using System;

namespace Common {
  public static partial class DownLoadUtil {
    // Starts the task for loadPath unless it is known already (then its first arguments stay).
    public static void Download(ulong totalLength, string loadPath, string savePath, Action<float> onProgress, Action onFinish) {
      NativeDownload(totalLength, loadPath, savePath, onProgress, onFinish);
    }
    public static bool IsOutofBound() { return NativeIsOutofBound(); }
    public static bool isDownLoad() { return NativeIsDownLoad(); }
    // Whether loadPath is waiting or running.
    public static bool isExist(string loadPath) { return NativeIsExist(loadPath); }
    // Asks the server for the file's size: callback(size), or netCallBack when it cannot tell.
    public static void GetResSize(string loadPath, Action<ulong> callback, Action netCallBack) {
      Action<long> sized = null;
      if (callback != null) sized = size => callback((ulong)size);
      NativeGetResSize(loadPath, sized, netCallBack);
    }
    // Aborts the task of url and deletes its file; an unknown URL is ignored.
    public static void RemoveTaskHandle(string url) { NativeRemoveTaskHandle(url); }
    // Aborts every known task, deleting their files when asked.
    public static void DisposeAll(bool deleteFile) { NativeDisposeAll(deleteFile); }

    // Run when any task fails.
    public static Action DownloadException {
      get { return NativeGetDownloadException(); }
      set { NativeSetDownloadException(value); }
    }
  }
}
