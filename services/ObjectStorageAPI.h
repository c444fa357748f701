// Uploads of a local file (the log file, for one) to the object-storage service over the S3
// protocol, signed with the connection settings of the deployment (endpoint, bucket, access
// key id and secret). The outcome goes to the log, never to the caller:
//
//   ObjectStorageAPI::OnException = [] { ... };                 // after every attempt
//   ObjectStorageAPI::AsyncPutObject(collector.filePath(), "logs/" + user + ".txt");
//
// AsyncPutObject sends the file with the user metadata "mykey1"/"mykey2", cache control
// "No-Cache" and content type "text/txt" through the shared client, and returns when its own
// put has completed; SyncUpload builds a new client and sends the file plainly. Both take a
// snapshot of the file first, so a log that grows meanwhile uploads whole up to that point.
// A put that hangs ends with the time-out (PutTimeouts: connect, stall, total) as a failure.
// The endpoint may carry its scheme ("http://127.0.0.1:4568" for a local peer); without one
// it is https. No setting, signature or secret is ever part of a log line.
//
// Thread rules: any thread may upload, several at once; each call waits for its own put only.
// OnException runs on the thread that finished the put; set it while no upload runs. Settings are read from the deployment
// settings when the shared client is first used (ResetClient makes the next use read them
// again).
#pragma once

#include <functional>
#include <string>

#include "services/SignedPut.h"

namespace Tavrel {

class ObjectStorageAPI {
 public:
  // Region the requests are signed for; S3-style stores commonly accept it.
  static constexpr const char* kRegion = "us-east-1";

  // Run after every upload attempt that got as far as the put, whatever its outcome. Set it
  // while no upload is under way (it is read by the threads that finish puts).
  static inline std::function<void()> OnException;

  static void AsyncPutObject(const std::string& localFilename, const std::string& objectName);
  static void SyncUpload(const std::string& localFilename, const std::string& objectName);

  static void SetTimeouts(PutTimeouts timeouts);
  static PutTimeouts Timeouts();
  // Drops the shared client; the next upload builds it from the settings then in force.
  static void ResetClient();
};

}  // namespace Tavrel
