// What the main-thread helper hands its download batches to. The bulk downloader
// (update/DownLoadHelper) implements it; whoever sets the helper up gives it one
// (CoroutineHelper::SetDownloader), so the helper does not depend on the downloader.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Common {

class BatchDownloader {
 public:
  using BatchProgressAction = std::function<void(float, const std::string&)>;

  virtual ~BatchDownloader() = default;

  // Starts a batch: srcPath[i] is downloaded to desPath[i] in transfer mode `mode`, at most
  // `threadCount` at a time; progressAC(completed fraction, URL) after each file, completeAC
  // once at the end. False (with nothing started) when a batch with this key is still
  // running or the batch is refused.
  virtual bool AddBatch(const std::string& key, std::vector<std::string> srcPath, std::vector<std::string> desPath,
                        BatchProgressAction progressAC, std::function<void()> completeAC, int32_t threadCount, int32_t mode) = 0;
};

}  // namespace Common
