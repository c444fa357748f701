#include "util/AppPaths.h"

#include <cctype>

#include "engine/Application.h"

namespace Common {

namespace {

constexpr const char* kContentFolder = "/Android/";

}  // namespace

std::string AppPaths::GetPersistentDataPath() { return engine::Application::PersistentDataPath(); }

std::string AppPaths::GetStreamingAssetsPath() { return engine::Application::StreamingAssetsPath(); }

std::string AppPaths::GetPersistentDataFilePath() {
  const std::string root = GetPersistentDataPath();
  if (root.find("file://") != std::string::npos) return root;
  // A root is a path: in its URL a "%", "#", "?", blank or any byte beyond the plain ones is
  // escaped, so the URL names that same folder again when it is read (a root holding "%41"
  // named another folder, and the game layer was never found).
  std::string url = "file://";
  for (const unsigned char c : root) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::string AppPaths::ResPath() { return GetPersistentDataPath() + kContentFolder; }

std::string AppPaths::ResURLPath() { return GetPersistentDataFilePath() + kContentFolder; }

std::string AppPaths::GetABPath() { return GetStreamingAssetsPath() + "/../../BuildData/InnerPackages/ab/"; }

int32_t AppPaths::GetCurrentPlatform() { return engine::Application::Platform(); }

}  // namespace Common
