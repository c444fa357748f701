#include "settings/AppConfig.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "content/LocalFile.h"
#include "engine/Application.h"
#include "settings/DeploymentSettings.h"

namespace Common {

namespace {

namespace fs = std::filesystem;

// The flag file's path under the persistent data root; empty when no root is set, so a flag
// never lands in the file system's root folder.
std::string FlagPath(const char* name) {
  const std::string& root = engine::Application::PersistentDataPath();
  return root.empty() ? std::string() : root + name;
}

// A flag is a file that exists (a folder of that name is not one).
bool ReadFlag(const char* name) {
  const std::string path = FlagPath(name);
  if (path.empty()) return false;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

// True writes "1" (creating the file or replacing it whole, durably, never through a link
// planted in its place); false leaves the file alone.
void WriteFlag(const char* name, bool value) {
  if (!value) return;
  const std::string path = FlagPath(name);
  if (path.empty()) {
    throw std::runtime_error(std::string("cannot write the flag file \"") + name + "\": no persistent data root is set");
  }
  if (const std::string fault = LocalFile::Write(path, "1"); !fault.empty())
    throw std::runtime_error("cannot write the flag file \"" + path + "\": " + fault);
}

constexpr const char* kFirstStart = "/FirstStart.bin";
constexpr const char* kAgreeToPrivacy = "/AgreeToPrivacy.bin";
constexpr const char* kBluePermission = "/BluePermission.bin";
constexpr const char* kLocationPermission = "/LocationPermission.bin";
constexpr const char* kGpsPermission = "/GpsPermission.bin";

}  // namespace

Common::BuildChannel AppConfig::BuildChannel() { return buildChannel_; }
void AppConfig::SetBuildChannel(Common::BuildChannel channel) { buildChannel_ = channel; }
float AppConfig::CanvasWidth() { return canvasWidth_; }
void AppConfig::SetCanvasWidth(float width) { canvasWidth_ = width; }
float AppConfig::CanvasHeight() { return canvasHeight_; }
void AppConfig::SetCanvasHeight(float height) { canvasHeight_ = height; }

std::string AppConfig::ResURL() {
  const DeploymentSettings& settings = DeploymentSettings::Current();
  const int platform = engine::Application::Platform();
  if (platform == 1 || platform == 2) {
    const bool publicServer = ServerIndex == 0 || ServerIndex == 1 || ServerIndex == 2;
    return publicServer ? settings.publicContentServer : settings.internalTestServer;
  }
  return settings.publicContentServer;
}

std::string AppConfig::QuendaMapResURL() { return DeploymentSettings::Current().publicContentServer + "/quenda"; }

bool AppConfig::IsFirstStart() { return ReadFlag(kFirstStart); }
void AppConfig::SetIsFirstStart(bool value) { WriteFlag(kFirstStart, value); }
bool AppConfig::IsAgreeToPrivacy() { return ReadFlag(kAgreeToPrivacy); }
void AppConfig::SetIsAgreeToPrivacy(bool value) { WriteFlag(kAgreeToPrivacy, value); }
bool AppConfig::IsBluePermission() { return ReadFlag(kBluePermission); }
void AppConfig::SetIsBluePermission(bool value) { WriteFlag(kBluePermission, value); }
bool AppConfig::IsLocationPermission() { return ReadFlag(kLocationPermission); }
void AppConfig::SetIsLocationPermission(bool value) { WriteFlag(kLocationPermission, value); }
bool AppConfig::IsGpsPermission() { return buildChannel_ == Common::BuildChannel::QuendaAndroidTV || ReadFlag(kGpsPermission); }
void AppConfig::SetIsGpsPermission(bool value) { WriteFlag(kGpsPermission, value); }

void AppConfig::Reset() {
  const std::string key = DeploymentSettings::Current().secretKey.Reveal();
  IsResDownLoad = true;
  ServerIndex = -1;
  IsRelease = false;
  IsUseQuendaRes = true;
  DateVer.clear();
  ResVer.clear();
  InnerVer.clear();
  ShowVer.clear();
  QuendaVideoVersion.clear();
  IsLog = false;
  BluetoothIsOpen = false;
  secretKey = key;
  buildChannel_ = Common::BuildChannel::QuendaAndroid;
  canvasWidth_ = 0.0f;
  canvasHeight_ = 0.0f;
}

}  // namespace Common
