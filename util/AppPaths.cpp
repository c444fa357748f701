#include "util/AppPaths.h"

#include "engine/Application.h"

namespace Common {

namespace {

constexpr const char* kContentFolder = "/Android/";

}  // namespace

std::string AppPaths::GetPersistentDataPath() { return engine::Application::PersistentDataPath(); }

std::string AppPaths::GetStreamingAssetsPath() { return engine::Application::StreamingAssetsPath(); }

std::string AppPaths::GetPersistentDataFilePath() {
  const std::string root = GetPersistentDataPath();
  return root.find("file://") != std::string::npos ? root : "file://" + root;
}

std::string AppPaths::ResPath() { return GetPersistentDataPath() + kContentFolder; }

std::string AppPaths::ResURLPath() { return GetPersistentDataFilePath() + kContentFolder; }

std::string AppPaths::GetABPath() { return GetStreamingAssetsPath() + "/../../BuildData/InnerPackages/ab/"; }

int32_t AppPaths::GetCurrentPlatform() { return engine::Application::Platform(); }

}  // namespace Common
