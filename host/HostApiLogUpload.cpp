// The log file's upload for the game layer: the collector's file goes to the deployment's
// object storage under the name the layer gives, on a worker of the host's pool, so the frame
// loop never waits for the network; `done` then runs on the main thread. How the put went is
// in the log (object storage reports every outcome there, never to its caller). A name that
// is empty, longer than an object name may be, or holds control characters fails in the
// layer as ArgumentException; with no log collector or no worker pool the call fails as
// InvalidOperationException.
#include <cstdint>
#include <string>

#include "engine/script/ScriptDelegate.h"
#include "host/HostApi.h"
#include "host/HotFixMgr.h"
#include "scheduling/ThreadMgr.h"
#include "services/ObjectStorageAPI.h"

namespace Tavrel {

namespace {

using engine::MemberFailure;

// The longest object name the object-storage service takes.
constexpr size_t kLongestObjectName = 1024;

void CheckObjectName(const std::string& name) {
  if (name.empty() || name.size() > kLongestObjectName) {
    throw MemberFailure("System.ArgumentException", "LogCollector.UploadLog: an object name has 1 to " + std::to_string(kLongestObjectName) +
                                                         " bytes, not " + std::to_string(name.size()));
  }
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) throw MemberFailure("System.ArgumentException", "LogCollector.UploadLog: the object name holds a control character");
  }
}

void UploadLog(std::string objectName, engine::ScriptDelegate done) {
  CheckObjectName(objectName);
  if (!HotFixMgr::logCollector) throw MemberFailure("System.InvalidOperationException", "LogCollector.UploadLog: there is no log collector");
  Common::ThreadMgr* pool = Common::ThreadMgr::Instance();
  if (!pool) throw MemberFailure("System.InvalidOperationException", "LogCollector.UploadLog: there is no worker pool to upload on");
  const std::string file = HotFixMgr::logCollector->filePath();
  auto finished = engine::MakeHostAction<>(std::move(done), "LogCollector.UploadLog done");
  const int32_t id = pool->ThreadFunc(
      [file, objectName] {
        ObjectStorageAPI::AsyncPutObject(file, objectName);
        return true;
      },
      0.0f,
      [finished](int32_t) {
        if (finished) finished();
      },
      false, 0.0f);
  if (id < 0) throw MemberFailure("System.InvalidOperationException", "LogCollector.UploadLog: every worker is busy; try again later");
}

}  // namespace

std::vector<engine::NativeMember> HostApiLogUploadMembers() {
  return {engine::Member<&UploadLog>("Tavrel.LogCollector", "NativeUploadLog", "objectName, done")};
}

}  // namespace Tavrel
