// What the downloader suites share: an engine with the curl transport and the main-thread
// helper (and so the worker pool and the bulk downloader), frames stepped until a condition
// holds, and batches whose files are checked byte for byte on disk.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/src/web/WebTestContent.h"
#include "engine/web/CurlTransport.h"
#include "scheduling/CoroutineHelper.h"
#include "update/DownLoadHelper.h"
#include "update/DownLoadInfo.h"

namespace tavrel::test::download {

using tavrel::test::web::Sha256;

// The hash of a file's bytes, or "(none)" when there is no such file.
inline std::string FileHash(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path)) return "(none)";
  return Sha256(ReadFile(path));
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::web::InstallCurlTransport();
    object = engine::GameObject::Create("Helpers");
    helper = object->AddComponent<Common::CoroutineHelper>();
    loader = &Common::DownLoadHelper::AttachTo(*helper);
    Common::DownLoadHelper::TestProgressAC = nullptr;
    harness->StepFrames(1, 1.0 / 60);
    ASSERT_EQ(helper->Downloader(), loader) << "the helper keeps the downloader it was given";
  }
  void TearDown() override { Common::DownLoadHelper::TestProgressAC = nullptr; }

  Common::DownLoadHelper& Loader() { return *loader; }
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return tavrel::test::web::StepUntil(harness->Engine(), done, limit);
  }
  // Frames of 1/60 s paced as StepUntil paces them, so the network moves on meanwhile.
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      harness->Engine().Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::string Dest(const std::string& name) const { return (harness->Persistent().Path() / "Android" / "Data" / name).string(); }

  // A batch of these URLs into Dest(names[i]), recording its actions.
  std::shared_ptr<Common::DownLoadInfo> Batch(const std::vector<std::string>& urls, const std::vector<std::string>& names, int32_t threadCount) {
    auto info = std::make_shared<Common::DownLoadInfo>();
    info->srcPath = urls;
    for (const auto& n : names) info->desPath.push_back(Dest(n));
    info->threadCount = threadCount;
    info->updateAC = [this](float fraction, const std::string& url) {
      fractions.push_back(fraction);
      completedUrls.push_back(url);
    };
    info->completeAC = [this] { completions.push_back(static_cast<int>(fractions.size())); };
    return info;
  }

  std::unique_ptr<EngineHarness> harness = std::make_unique<EngineHarness>();
  engine::GameObject* object = nullptr;
  Common::CoroutineHelper* helper = nullptr;
  Common::DownLoadHelper* loader = nullptr;
  std::vector<float> fractions;
  std::vector<std::string> completedUrls;
  std::vector<int> completions;  // for each completeAC call: how many files had been reported
};

}  // namespace tavrel::test::download
