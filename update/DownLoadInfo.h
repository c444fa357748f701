// One batch of the bulk downloader: source URLs and the files they go to, the bound on
// transfers at a time, and the actions that hear of each completed file and of the whole batch.
// The caller fills the first fields; once added, the record belongs to the downloader, which
// also keeps its own per-file bookkeeping here.
// Thread rules: main thread only; `lock` is held while a completion is counted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Common {

class AnnouncedLength;

struct DownLoadInfo {
  using UpdateAction = std::function<void(float, const std::string&)>;

  std::vector<std::string> srcPath;  // source URLs
  std::vector<std::string> desPath;  // destination files, parallel to srcPath
  // Per file: true while its transfer runs or once it succeeded; set up by AddDownLoad.
  std::vector<bool> downloaded;
  int32_t completeCount = 0;  // files completed successfully, never above their number
  int32_t threadCount = 10;   // transfers at a time
  UpdateAction updateAC;      // (completed fraction, source URL) after each successful file
  std::function<void()> completeAC;  // once, when every file has arrived
  int32_t state = 0;          // the caller's; the downloader does not use it

  // The downloader's bookkeeping, reset by AddDownLoad.
  std::vector<int32_t> failures;     // failed attempts in a row, per file
  // Per file: its length as the first answer announced it, shared with the running transfer.
  std::vector<std::shared_ptr<AnnouncedLength>> lengths;
  std::vector<bool> waitingRetry;    // per file: failed, and waiting out its retry delay
  int32_t running = 0;               // transfers under way
  std::mutex lock;
};

}  // namespace Common
