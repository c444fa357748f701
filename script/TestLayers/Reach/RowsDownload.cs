// The download queue's members. A task is started toward a port nothing listens on and
// removed again at once, so no row leaves a transfer or a file behind.
using System;
using System.IO;
using Common;

namespace Reach {
  public static class RowsDownload {
    const string Url = "http://127.0.0.1:1/reach-probe.bin";

    static string SavePath() { return Path.Combine(Path.GetTempPath(), "tavrel-reach-probe-" + Guid.NewGuid().ToString("N") + ".bin"); }

    static void Op(Table t, string member, Action reach) { t.Row("DownLoadUtil", member, "static operation", reach); }

    // Runs `reach` while the probe task is known, then removes it.
    static void WithTask(Action reach) {
      DownLoadUtil.Download(64, Url, SavePath(), fraction => {}, () => {});
      try {
        reach();
      } finally {
        DownLoadUtil.RemoveTaskHandle(Url);
      }
    }

    public static void Add(Table t) {
      Op(t, "Download", () => WithTask(() => {}));
      Op(t, "isExist", () => WithTask(() => {
        if (!DownLoadUtil.isExist(Url)) throw new Exception("the started task is not known");
      }));
      Op(t, "isDownLoad", () => WithTask(() => {
        if (!DownLoadUtil.isDownLoad()) throw new Exception("no task runs");
      }));
      Op(t, "IsOutofBound", () => DownLoadUtil.IsOutofBound());
      Op(t, "RemoveTaskHandle", () => WithTask(() => {}));
      Op(t, "DisposeAll", () => DownLoadUtil.DisposeAll(true));
      Op(t, "GetResSize", () => DownLoadUtil.GetResSize(Url, size => {}, () => {}));
      t.Row("DownLoadUtil", "DownloadException", "static field (get, set)", () => {
        Action failed = () => {};
        Action before = DownLoadUtil.DownloadException;
        DownLoadUtil.DownloadException = failed;
        if (DownLoadUtil.DownloadException != failed) throw new Exception("DownloadException read back another action");
        DownLoadUtil.DownloadException = before;
      });
    }
  }
}
