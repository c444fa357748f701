// The records the band, its health app and the platform plugin speak in, and the records
// the game layer shares with the host: plain data with public fields and defaults.
//
// Each record has one JSON mapping (JsonMapping.h): the keys are the field names; keys of
// the plugin's payloads (QuendaAxisData2, HealthData, QuendaDeviceInfo) match without regard
// to letter case, every other record's keys exactly. FromJson reads one record (none, with
// the reason in `error`, when the text does not read as the record); ToJson writes it back.
// Thread rules: plain values and pure functions, usable from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/JsonMapping.h"

namespace Tavrel {

// Declares FromJson and ToJson on a record.
#define TAVREL_JSON_RECORD(Record)                                                              \
  static std::optional<Record> FromJson(std::string_view json, std::string* error = nullptr); \
  std::string ToJson() const

// ---- read by the host ---------------------------------------------------------------------

// One timestamped three-axis reading of the band.
struct QuendaAxisChildData2 {
  int64_t timestamp = 0;
  float x = 0, y = 0, z = 0;
  TAVREL_JSON_RECORD(QuendaAxisChildData2);
};

// One motion payload: accelerometer readings in time order, and gyroscope readings paired
// with them by position (shorter, empty or missing).
struct QuendaAxisData2 {
  std::optional<std::vector<QuendaAxisChildData2>> accel;
  std::optional<std::vector<QuendaAxisChildData2>> gyro;
  TAVREL_JSON_RECORD(QuendaAxisData2);
};

// Health figures of the current workout.
struct HealthData {
  int32_t kcal = 0;
  int32_t heart = 0;
  int32_t dur = 0;
  TAVREL_JSON_RECORD(HealthData);
};

// Identity of the connected band.
struct QuendaDeviceInfo {
  std::string name;
  std::string model;
  std::string did;
  TAVREL_JSON_RECORD(QuendaDeviceInfo);
};

// Identity of the phone or TV, every value in lower case; filled by the bridge.
struct AndroidDeviceInfo {
  std::string MANUFACTURER;
  std::string BRAND;
  std::string BOARD;
  std::string DEVICE;
  std::string MODEL;
  TAVREL_JSON_RECORD(AndroidDeviceInfo);
};

// ---- declared for the game layer ----------------------------------------------------------

struct QuendaAccountInfo {
  std::string sex;
  std::string name;
  std::string account;
  std::string icon;  // picture address
  TAVREL_JSON_RECORD(QuendaAccountInfo);
};

struct QuendaDeviceStateData {
  std::string isWearing;
  bool isConnected = false;
  std::string battery;
  TAVREL_JSON_RECORD(QuendaDeviceStateData);
};

// One motion sample with its sequence number.
struct QuendaAxisData {
  float ax = 0, ay = 0, az = 0;
  float gx = 0, gy = 0, gz = 0;
  float no = 0;
  TAVREL_JSON_RECORD(QuendaAxisData);
};

struct RealtimeAxisData {
  double accelerationX = 0, accelerationY = 0, accelerationZ = 0;
  double angularX = 0, angularY = 0, angularZ = 0;
  TAVREL_JSON_RECORD(RealtimeAxisData);
};

// A batch of real-time samples of one device.
struct RealtimeAxis {
  std::optional<std::vector<RealtimeAxisData>> list;
  std::string macAddress;
  int32_t sortNo = 0;
  TAVREL_JSON_RECORD(RealtimeAxis);
};

// One punch as a boxing sensor reports it.
struct BoxingData {
  std::string macAddress, fistType, fistNumber, fistOutTime, fistInTime, fistPower, fistSpeed, fistDistance, fistDate,
      fistTimeStamps;
  TAVREL_JSON_RECORD(BoxingData);
};

// One punch of a history.
struct BoxingHisChildData {
  std::string fistType, fistOutTime, fistInTime, fistPower, fistSpeed, fistDistance, fistDate;
  TAVREL_JSON_RECORD(BoxingHisChildData);
};

struct BoxingHisData {
  std::optional<std::vector<BoxingHisChildData>> Datas;
  TAVREL_JSON_RECORD(BoxingHisData);
};

struct BoxingResultData {
  std::string data;
  std::string macAddress;
  TAVREL_JSON_RECORD(BoxingResultData);
};

// One Bluetooth scan result. The platform's device handle is an opaque object that only the
// plugin understands; it is carried, never read or written as JSON.
struct BoxingScanChildResult {
  std::shared_ptr<void> bleDevice;
  std::string deviceName;
  int32_t deviceRssi = 0;  // signal strength
  bool isBBODevice = false;
  bool isBindBySystem = false;
  bool isOtaMode = false;
  std::string macAddress;
  std::optional<std::vector<int32_t>> scanByte;  // raw advertisement bytes
  TAVREL_JSON_RECORD(BoxingScanChildResult);
};

#undef TAVREL_JSON_RECORD

// ---- enumerations -------------------------------------------------------------------------

enum class DeviceStatus : int32_t {
  BleTurnOff = 0,
  BleTurningOff = 1,
  BleTurnOn = 2,
  BleTurningOn = 3,
  BleSearching = 4,
  BleConnecting = 5,
  BleConnected = 6,
  Blesynchronizing = 7,
  BleSyncOver = 8,
  BleSyncFailed = 9,
  BleDisconnecting = 10,
  BleDisconnected = 11,
  BleReconnect = 12,
};

enum class DeviceResultType : int32_t {
  None = 0,
  Boxing1, Boxing2, Boxing3, Boxing4, Boxing5, Boxing6, Boxing7, Boxing8,
  Boxing9, Boxing10, Boxing11, Boxing12, Boxing13, Boxing14, Boxing15, Boxing16,
};

// Index of an axis: three acceleration axes, then three angular-rate axes.
enum class BoxingAxisType : int32_t { ax = 0, ay = 1, az = 2, gx = 3, gy = 4, gz = 5 };

// The two supported boxing-sensor makes.
enum class BoxingDeviceType : int32_t { WeiTeDevice = 0, HuiTaiKeDevice = 1 };

}  // namespace Tavrel

namespace Tavrel::json {
template <> inline constexpr bool kMapped<QuendaAxisChildData2> = true;
template <> inline constexpr bool kMapped<QuendaAxisData2> = true;
template <> inline constexpr bool kMapped<HealthData> = true;
template <> inline constexpr bool kMapped<QuendaDeviceInfo> = true;
template <> inline constexpr bool kMapped<AndroidDeviceInfo> = true;
template <> inline constexpr bool kMapped<QuendaAccountInfo> = true;
template <> inline constexpr bool kMapped<QuendaDeviceStateData> = true;
template <> inline constexpr bool kMapped<QuendaAxisData> = true;
template <> inline constexpr bool kMapped<RealtimeAxisData> = true;
template <> inline constexpr bool kMapped<RealtimeAxis> = true;
template <> inline constexpr bool kMapped<BoxingData> = true;
template <> inline constexpr bool kMapped<BoxingHisChildData> = true;
template <> inline constexpr bool kMapped<BoxingHisData> = true;
template <> inline constexpr bool kMapped<BoxingResultData> = true;
template <> inline constexpr bool kMapped<BoxingScanChildResult> = true;
}  // namespace Tavrel::json
