// The motion converter: one band payload (QuendaAxisData2) becomes single samples, each handed
// in order to the host controller's ToAxisData: the accelerometer reading's time stamp and
// values, with the gyroscope reading at the same position, or zero angular rates past the end
// of a shorter gyro list. Values pass unchanged. Any failure (text that is not the record, the
// host controller missing or failing) ends that payload with the warning "ToAxisData Error："
// and the reason; samples already handed on stay delivered. No state between payloads.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "device/DeviceRecords.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace Common {

// What receives the samples: the host controller.
class AxisDataTarget {
 public:
  virtual ~AxisDataTarget() = default;
  virtual void ToAxisData(int64_t timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) = 0;
};

class DeviceDataFormat : public engine::Behaviour {
 public:
  // Links the host controller; a target that is also a component is dropped when destroyed.
  void Init(AxisDataTarget* hotFixMgr);
  // `inPlace`: the text's memory goes on past its end far enough to be parsed where it is
  // (json::ReadsInPlace); else it is copied first.
  void ToAxisData2(std::string_view json, bool inPlace = false);

 private:
  AxisDataTarget* _hotFixMgr = nullptr;
  engine::Handle<engine::Component> _hotFixMgrLife;
  bool _targetIsComponent = false;
  // The last payload read: the next is read into its lists, so a stream of payloads allocates
  // nothing. A payload that arrives while one is handed on (the target sending one more) is read
  // into a record of its own.
  Tavrel::QuendaAxisData2 _payload;
  bool _handingOn = false;
};

}  // namespace Common
