// The download queue's members as the game layer reaches them: its seven operations and the
// shared failure action. A task's progress and completion actions and the size request's two
// actions are the layer's delegates, held as host actions: they run on the main thread, and
// one that throws is logged with its managed trace while the queue goes on.
#include <cstdint>
#include <string>

#include "host/HostApi.h"
#include "host/HostApiDeviceChecks.h"
#include "update/DownLoadUtil.h"

namespace Tavrel {

namespace {

using Common::DownLoadUtil;
using engine::ScriptAction;
using engine::ScriptDelegate;

void DisposeAll(bool deleteFile) { DownLoadUtil::DisposeAll(deleteFile); }
void RemoveTaskHandle(const std::string& url) {
  CheckTextLength("DownLoadUtil.RemoveTaskHandle", "url", url);
  DownLoadUtil::RemoveTaskHandle(url);
}
void Download(uint64_t totalLength, const std::string& loadPath, const std::string& savePath, ScriptAction<float> onProgress,
              ScriptDelegate onFinish) {
  CheckTextLength("DownLoadUtil.Download", "loadPath", loadPath);
  CheckTextLength("DownLoadUtil.Download", "savePath", savePath);
  DownLoadUtil::Download(totalLength, loadPath, savePath,
                         engine::MakeHostAction<float>(std::move(onProgress), "DownLoadUtil.Download onProgress"),
                         engine::MakeHostAction<>(std::move(onFinish), "DownLoadUtil.Download onFinish"));
}
bool IsExist(const std::string& loadPath) {
  CheckTextLength("DownLoadUtil.isExist", "loadPath", loadPath);
  return DownLoadUtil::isExist(loadPath);
}
bool IsOutofBound() { return DownLoadUtil::IsOutofBound(); }
bool IsDownLoad() { return DownLoadUtil::isDownLoad(); }
// The size reaches the layer as a long that its wrapper reads back as the ulong it is.
void GetResSize(const std::string& loadPath, ScriptAction<int64_t> callback, ScriptDelegate netCallBack) {
  CheckTextLength("DownLoadUtil.GetResSize", "loadPath", loadPath);
  std::function<void(uint64_t)> sized;
  if (auto action = engine::MakeHostAction<int64_t>(std::move(callback), "DownLoadUtil.GetResSize callback")) {
    sized = [action = std::move(action)](uint64_t size) { action(static_cast<int64_t>(size)); };
  }
  DownLoadUtil::GetResSize(loadPath, std::move(sized),
                           engine::MakeHostAction<>(std::move(netCallBack), "DownLoadUtil.GetResSize netCallBack"));
}
ScriptDelegate GetDownloadException() { return engine::DelegateOf(DownLoadUtil::DownloadException); }
void SetDownloadException(ScriptDelegate action) {
  DownLoadUtil::DownloadException = engine::MakeHostAction<>(std::move(action), "DownLoadUtil.DownloadException");
}

}  // namespace

std::vector<engine::NativeMember> HostApiDownloadMembers() {
  using engine::Member;
  const std::string util = "Common.DownLoadUtil";
  return {
      Member<&DisposeAll>(util, "NativeDisposeAll", "deleteFile"),
      Member<&RemoveTaskHandle>(util, "NativeRemoveTaskHandle", "url"),
      Member<&Download>(util, "NativeDownload", "totalLength, loadPath, savePath, onProgress, onFinish"),
      Member<&IsExist>(util, "NativeIsExist", "loadPath"),
      Member<&IsOutofBound>(util, "NativeIsOutofBound", ""),
      Member<&IsDownLoad>(util, "NativeIsDownLoad", ""),
      Member<&GetResSize>(util, "NativeGetResSize", "loadPath, callback, netCallBack"),
      Member<&GetDownloadException>(util, "NativeGetDownloadException", ""),
      Member<&SetDownloadException>(util, "NativeSetDownloadException", "value"),
  };
}

}  // namespace Tavrel
