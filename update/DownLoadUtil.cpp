#include "update/DownLoadUtil.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/Log.h"
#include "scheduling/CoroutineHelper.h"
#include "util/UtilityWeb.h"

namespace Common {

using engine::Debug;

namespace {


void Forget(std::vector<std::string>& list, const std::string& url) { std::erase(list, url); }

// Starts a routine on the main-thread helper; false (logged) when there is none.
bool StartOnHelper(engine::Routine routine, engine::Coroutine* handle, const std::string& what) {
  CoroutineHelper* helper = CoroutineHelper::Instance();
  if (!helper) {
    Debug::LogError("download queue: no main-thread helper to run " + what + " on");
    return false;
  }
  try {
    engine::Coroutine started = helper->DoCoroutine2(std::move(routine));
    if (handle) *handle = started;
    return true;
  } catch (const std::exception& e) {
    Debug::LogError("download queue: " + what + " could not start: " + e.what());
    return false;
  }
}

}  // namespace

void TaskInfo::Abort(bool deleteFile) {
  if (CoroutineHelper* helper = CoroutineHelper::Instance(); helper && !Routine.IsDone()) helper->StopCoroutine(Routine);
  Routine = {};
  OnProgress = nullptr;
  OnCompleted = nullptr;
  if (Request) Request->Abort();
  Request.reset();
  if (deleteFile && UtilityWeb::FileSize(savePath) >= 0) ::unlink(savePath.c_str());
}

void DownLoadUtil::Download(uint64_t totalLength, const std::string& loadPath, const std::string& savePath, std::function<void(float)> onProgress,
                            std::function<void()> onFinish) {
  std::shared_ptr<TaskInfo> task;
  if (auto it = m_taskCallBack.find(loadPath); it != m_taskCallBack.end()) {
    task = it->second;
  } else {
    std::string refused = UtilityWeb::CheckDestination(savePath);
    if (refused.empty()) refused = engine::CheckUrl(loadPath);
    if (!refused.empty()) {
      Debug::LogError("download refused: " + refused);
      if (DownloadException) DownloadException();
      return;
    }
    task = std::make_shared<TaskInfo>();
    task->totalLength = totalLength;
    task->loadPath = loadPath;
    task->savePath = savePath;
    task->Request = engine::WebRequest::Get(loadPath);
    task->OnProgress = std::move(onProgress);
    task->OnCompleted = std::move(onFinish);
    m_taskCallBack.emplace(loadPath, task);
  }
  if (!isExist(loadPath)) CastTask(task);
}

void DownLoadUtil::CastTask(const std::shared_ptr<TaskInfo>& taskInfo) {
  if (IsOutofBound()) {
    Debug::Log("并发下载数大于3了：" + taskInfo->loadPath);
    return;
  }
  m_curDownloadTask.push_back(taskInfo->loadPath);
  Debug::Log("当前任务数量：" + std::to_string(m_curDownloadTask.size()) + "，\n下载路径：" + taskInfo->loadPath);
  if (!taskInfo->Request || taskInfo->Request->IsSent()) taskInfo->Request = engine::WebRequest::Get(taskInfo->loadPath);
  if (!StartOnHelper(RealDownload(taskInfo, false), &taskInfo->Routine, "the download of " + taskInfo->loadPath))
    Forget(m_curDownloadTask, taskInfo->loadPath);
}

engine::Routine DownLoadUtil::RealDownload(std::shared_ptr<TaskInfo> task, bool replacing) {
  // A replaced request lets go of the file on the network thread; give it that frame.
  if (replacing) co_await engine::NextFrame{};
  const std::shared_ptr<engine::WebRequest> request = task->Request;
  const int64_t length = UtilityWeb::FileSize(task->savePath);
  const uint64_t had = length > 0 ? static_cast<uint64_t>(length) : 0;
  // A replacement that finds no more on disk than its predecessor started from faces a server
  // that ignores ranges: let the request run to its end instead.
  if (replacing && had <= task->requestStart) task->rotate = false;
  task->requestStart = had;
  std::string error;
  int64_t announced = -1;  // the whole file's length as the answer gave it
  if (had < task->totalLength) {
    UtilityWeb::MakeFolderOf(task->savePath);
    try {
      request->SetRange(static_cast<int64_t>(had));
      request->SetDownloadFile(task->savePath, static_cast<int64_t>(had));
      request->SetExpectedLength(static_cast<int64_t>(std::min<uint64_t>(task->totalLength, INT64_MAX)));
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (error.empty()) error = UtilityWeb::SendRequest(request);
    while (error.empty() && !request->IsDone()) {
      const int64_t received = request->DownloadedBytes();
      // Counted from where the answer's bytes actually go (a range answered with the whole file
      // starts again at 0), never above 1 and never back.
      const int64_t onDisk = std::max<int64_t>(UtilityWeb::FileSize(task->savePath), 0);
      // A range that was honoured keeps the bytes it started from, so the file is never
      // shorter than those plus what arrived (read first); a server that ignores ranges
      // rewrites the file from its start, and replacing its request would gain nothing.
      if (had > 0 && onDisk < static_cast<int64_t>(had) + received) task->rotate = false;
      task->progress = std::max(task->progress, std::min(1.0, static_cast<double>(onDisk) / static_cast<double>(task->totalLength)));
      if (task->OnProgress) task->OnProgress(static_cast<float>(task->progress));
      if (task->rotate && static_cast<double>(received) >= loadedBytes && m_taskCallBack.count(task->loadPath)) {
        request->Abort();
        task->Request = engine::WebRequest::Get(task->loadPath);
        if (StartOnHelper(RealDownload(task, true), &task->Routine, "the download of " + task->loadPath)) co_return;
        error = "the download of " + task->loadPath + " could not go on";
        break;
      }
      co_await engine::NextFrame{};
    }
    if (error.empty()) error = request->Error();
    announced = AnnouncedLength::Of(request->ResponseCode(), request->ResponseHeaders());
  }
  task->Request.reset();
  // The task ends before its caller hears of it, so an action may start the URL again (a
  // failed one resumes), start another in the freed place, or remove tasks, safely.
  DownloadEnd(task->loadPath);
  if (error.empty()) {
    if (std::find(m_cacheDownload.begin(), m_cacheDownload.end(), task->loadPath) == m_cacheDownload.end())
      m_cacheDownload.push_back(task->loadPath);
    if (const std::function<void()> done = std::move(task->OnCompleted)) done();
  } else {
    // Bytes beyond the file's length, or of an answer about another file, cannot be the file's:
    // they go, and a later Download starts over.
    const int64_t size = UtilityWeb::FileSize(task->savePath);
    std::string why;
    if (size >= 0 && static_cast<uint64_t>(size) > task->totalLength)
      why = task->savePath + " held " + std::to_string(size) + " bytes, more than the " + std::to_string(task->totalLength) + " of the file";
    else if (size > 0 && announced >= 0 && static_cast<uint64_t>(announced) != task->totalLength)
      why = "the server gives " + std::to_string(announced) + " bytes as the file's length, not " + std::to_string(task->totalLength);
    if (!why.empty()) {
      error += " (" + why + "; it starts over)";
      if (::truncate(task->savePath.c_str(), 0) != 0) error += "; " + task->savePath + " cannot be emptied (" + std::strerror(errno) + ")";
    }
    Debug::LogError("download failed:" + error);
    if (const std::function<void()> failed = DownloadException) failed();
  }
}

void DownLoadUtil::DownloadEnd(const std::string& url) {
  m_taskCallBack.erase(url);
  Forget(m_curDownloadTask, url);
}

bool DownLoadUtil::IsOutofBound() { return static_cast<int64_t>(m_curDownloadTask.size()) >= m_maxDownloadNum; }

bool DownLoadUtil::isDownLoad() { return !m_curDownloadTask.empty(); }

bool DownLoadUtil::isExist(const std::string& loadPath) {
  return std::find(m_waitDownloadTask.begin(), m_waitDownloadTask.end(), loadPath) != m_waitDownloadTask.end() ||
         std::find(m_curDownloadTask.begin(), m_curDownloadTask.end(), loadPath) != m_curDownloadTask.end();
}

void DownLoadUtil::GetResSize(const std::string& loadPath, std::function<void(uint64_t)> callback, std::function<void()> netCallBack) {
  StartOnHelper(GetPackageSize(loadPath, std::move(callback), netCallBack), nullptr, "the size request of " + loadPath);
}

engine::Routine DownLoadUtil::GetPackageSize(std::string loadPath, std::function<void(uint64_t)> callback, std::function<void()> netCallBack) {
  auto head = std::make_shared<engine::WebRequest>("HEAD", loadPath);
  std::string error = UtilityWeb::SendRequest(head);
  if (error.empty()) {
    co_await engine::WaitForRequest(head);
    error = head->Error();
  }
  if (!error.empty()) {
    if (netCallBack) netCallBack();
    co_return;
  }
  const std::string text = head->GetResponseHeader("Content-Length");
  const int64_t size = engine::ParseContentLength(text);
  if (head->ResponseCode() != 200 || size < 0) {
    Debug::LogWarning("size of " + loadPath + " unknown: the answer " + std::to_string(head->ResponseCode()) +
                      (head->ResponseCode() != 200 ? " is no 200" : " has no usable Content-Length (\"" + text + "\")"));
    if (netCallBack) netCallBack();
    co_return;
  }
  if (callback) callback(static_cast<uint64_t>(size));
}

void DownLoadUtil::RemoveTaskHandle(const std::string& url) {
  auto it = m_taskCallBack.find(url);
  if (it == m_taskCallBack.end()) return;
  const std::shared_ptr<TaskInfo> task = it->second;
  m_taskCallBack.erase(it);
  task->Abort(true);
  Forget(m_waitDownloadTask, url);
  Forget(m_curDownloadTask, url);
}

void DownLoadUtil::DisposeAll(bool deleteFile) {
  auto tasks = std::move(m_taskCallBack);
  m_taskCallBack.clear();
  for (auto& [url, task] : tasks) task->Abort(deleteFile);
  m_waitDownloadTask.clear();
  m_curDownloadTask.clear();
}

}  // namespace Common
