// The app's process-wide configuration: the content server the build talks to, the build
// channel and flavour switches, the version texts learnt by the update check, the reference
// canvas size, the token signing key, and five yes/no settings that survive restarts as flag
// files in the persistent data root (a flag is true when its file exists).
// Values live for the whole process; only the flag files are kept between runs.
// Thread rules: main thread only. The flag properties and the derived URLs need a running
// engine (for the data root and the platform code) and read it on every call.
#pragma once

#include <cstdint>
#include <string>

namespace Common {

enum class BuildChannel : int32_t { QuendaAndroid = 0, QuendaAndroidTV = 1, QuendaIOS = 2 };

class AppConfig {
 public:
  static inline bool IsResDownLoad = true;
  static inline int32_t ServerIndex = -1;
  static inline bool IsRelease = false;
  static inline bool IsUseQuendaRes = true;
  static inline std::string DateVer, ResVer, InnerVer, ShowVer, QuendaVideoVersion;  // empty = none
  static inline bool IsLog = false;
  static inline bool BluetoothIsOpen = false;
  static inline std::string secretKey;  // from the deployment settings (see Reset)

  static Common::BuildChannel BuildChannel();
  static void SetBuildChannel(Common::BuildChannel channel);
  static float CanvasWidth();
  static void SetCanvasWidth(float width);
  static float CanvasHeight();
  static void SetCanvasHeight(float height);

  // Content server base URL, without a trailing "/": on Android and iOS (platform codes 1
  // and 2) the public server for server indexes 0, 1 and 2 and the internal test server for
  // any other index; on every other platform the public server.
  static std::string ResURL();
  // The vendor edition's map-resource area: the public content server + "/quenda".
  static std::string QuendaMapResURL();

  // Flag files. Setting true writes "1" into the file (throwing std::runtime_error naming the
  // file and the reason when it cannot); setting false leaves the file as it is.
  static bool IsFirstStart();
  static void SetIsFirstStart(bool value);
  static bool IsAgreeToPrivacy();
  static void SetIsAgreeToPrivacy(bool value);
  static bool IsBluePermission();
  static void SetIsBluePermission(bool value);
  static bool IsLocationPermission();
  static void SetIsLocationPermission(bool value);
  // Always true on the television channel.
  static bool IsGpsPermission();
  static void SetIsGpsPermission(bool value);

  // Back to the start-of-process defaults; secretKey from the current deployment settings
  // (throws std::logic_error when none are set).
  static void Reset();

 private:
  static inline Common::BuildChannel buildChannel_ = Common::BuildChannel::QuendaAndroid;
  static inline float canvasWidth_ = 0.0f;
  static inline float canvasHeight_ = 0.0f;
};

}  // namespace Common
