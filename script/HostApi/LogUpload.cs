// The log file's upload: the collector's file goes to the deployment's object storage under
// `objectName`, on a worker of the host, so the game never waits for the network; `done`
// (may be null) then runs on the main thread. How the upload went is written to the log. An
// empty name, one past 1,024 bytes or with control characters throws ArgumentException; with
// every worker busy InvalidOperationException. Main thread only.
using System;

namespace Tavrel {
  public sealed partial class LogCollector {
    public void UploadLog(string objectName, Action done) {
      if (objectName == null) throw new ArgumentNullException("objectName");
      NativeUploadLog(objectName, done);
    }
  }
}
