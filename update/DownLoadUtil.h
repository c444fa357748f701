// The download task queue of the scripted game layer: each task fetches one URL into one local
// file while the game runs, writing the bytes straight to the file and resuming a partial file
// with a byte range. At most m_maxDownloadNum (3) tasks run at a time; a task beyond that is
// refused with a log line and stays known, so a later Download of its URL tries again. A
// request that has received loadedBytes (100 MiB) is replaced by a new one that resumes where
// the file ends, so no single request grows without bound.
//
// The file keeps exactly the bytes of its URL: a server that answers the range with the whole
// file has it written from byte 0, and an error page never lands in it. A task succeeds only on
// 200, or 206 for the range asked, and only when the file then holds totalLength bytes: a 304,
// a redirect that was not followed or a body cut short without a length is a failure. A failed
// task is not retried here: DownloadException is called and the caller starts it again,
// resuming after the bytes on disk (a file left longer than totalLength is emptied first). A
// save path that climbs out of its folder ("..") or lies behind a symbolic link inside the
// content folder (UtilityWeb::CheckDestination), or a URL that cannot be sent
// (engine::CheckUrl), is refused (logged, and DownloadException called). Progress is the share
// of the file on disk, so it never passes 1 and never goes back.
//
// Thread rules: main thread only; the routines run on the main-thread helper.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/WebRequest.h"

namespace Common {

class TaskInfo {
 public:
  uint64_t totalLength = 0;  // expected size of the file
  std::string loadPath;      // source URL; the task's key
  std::string savePath;      // destination file
  engine::Coroutine Routine;  // the transfer routine, once started
  std::shared_ptr<engine::WebRequest> Request;  // the GET the routine sends next
  std::function<void(float)> OnProgress;
  std::function<void()> OnCompleted;
  // The file's length when the current request started, and whether replacing requests
  // still helps (not when a server ignores ranges and starts from byte 0 each time).
  uint64_t requestStart = 0;
  bool rotate = true;
  double progress = 0;  // the fraction reported last, which never goes back

  // Stops the task: its routine, its actions and its request; deletes the file when asked.
  void Abort(bool deleteFile);
};

class DownLoadUtil {
 public:
  DownLoadUtil() = delete;

  // Creates the task for loadPath (or keeps the one known, with its first arguments) and starts
  // it unless it is running already.
  static void Download(uint64_t totalLength, const std::string& loadPath, const std::string& savePath, std::function<void(float)> onProgress,
                       std::function<void()> onFinish);
  // True when m_maxDownloadNum tasks run.
  static bool IsOutofBound();
  static bool isDownLoad();
  // True when loadPath is waiting or running.
  static bool isExist(const std::string& loadPath);
  // Asks the server for the size of loadPath with a HEAD: callback(size), or netCallBack when
  // the request fails or the answer has no usable Content-Length (logged).
  static void GetResSize(const std::string& loadPath, std::function<void(uint64_t)> callback, std::function<void()> netCallBack);
  // Aborts the task of url and deletes its file; unknown URLs are ignored.
  static void RemoveTaskHandle(const std::string& url);
  // Aborts every known task, deleting their files when asked.
  static void DisposeAll(bool deleteFile);

  // The shared failure action, called when any task fails.
  static inline std::function<void()> DownloadException;

  static inline std::vector<std::string> m_cacheDownload;  // URLs completed in this run
  static inline std::unordered_map<std::string, std::shared_ptr<TaskInfo>> m_taskCallBack;
  static inline std::vector<std::string> m_waitDownloadTask;
  static inline std::vector<std::string> m_curDownloadTask;  // running, in start order
  static inline double loadedBytes = 104857600.0;
  static inline int32_t m_maxDownloadNum = 3;

 private:
  static void CastTask(const std::shared_ptr<TaskInfo>& taskInfo);
  static engine::Routine RealDownload(std::shared_ptr<TaskInfo> taskInfo, bool replacing);
  static void DownloadEnd(const std::string& url);
  static engine::Routine GetPackageSize(std::string loadPath, std::function<void(uint64_t)> callback, std::function<void()> netCallBack);
};

}  // namespace Common
