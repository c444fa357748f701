/*
 * Reads a payload into a record, then pairs its two lists by index and calls the target once per
 * accel entry. Init has to come first, since without a target a payload with readings ends in the
 * warning.
 */
#include "device/DeviceDataFormat.h"

#include <stdexcept>
#include <string>

#include "device/DeviceRecords.h"
#include "engine/Log.h"

namespace Common {

void DeviceDataFormat::Init(AxisDataTarget* hotFixMgr) {
  _hotFixMgr = hotFixMgr;
  // The cast gives null for a target that is not a component; such a target is then used without a
  // lifetime check.
  auto* component = dynamic_cast<engine::Component*>(hotFixMgr);
  _targetIsComponent = component != nullptr;
  _hotFixMgrLife = component;
}

void DeviceDataFormat::ToAxisData2(std::string_view json, bool inPlace) {
  // Restores the former value on every way out, so a nested call leaves the flag true for the
  // outer one.
  struct Restore {
    bool& flag;
    bool was;
    ~Restore() { flag = was; }
  } restore{_handingOn, _handingOn};
  Tavrel::QuendaAxisData2 own;
  // A nested call must not overwrite _payload, whose accel list the outer loop still reads by
  // reference.
  Tavrel::QuendaAxisData2* payload = _handingOn ? &own : &_payload;
  _handingOn = true;
  try {
    std::string error;
    if (!Tavrel::json::ReadRecordAgain(json, *payload, &error, "QuendaAxisData2", inPlace)) throw std::runtime_error(error);
    // Comes before the target check, so a payload without readings stays silent even with no
    // target.
    if (!payload->accel || payload->accel->empty()) return;
    AxisDataTarget* target = _targetIsComponent && !_hotFixMgrLife ? nullptr : _hotFixMgr;
    if (!target) throw std::runtime_error("no host controller takes the samples");
    const auto& accel = *payload->accel;
    const size_t gyroCount = payload->gyro ? payload->gyro->size() : 0;
    for (size_t i = 0; i < accel.size(); ++i) {
      const Tavrel::QuendaAxisChildData2& a = accel[i];
      if (i < gyroCount) {
        const Tavrel::QuendaAxisChildData2& g = (*payload->gyro)[i];
        target->ToAxisData(a.timestamp, a.x, a.y, a.z, g.x, g.y, g.z);
      } else {
        target->ToAxisData(a.timestamp, a.x, a.y, a.z, 0, 0, 0);
      }
    }
  } catch (...) {
    engine::Debug::LogWarning("ToAxisData Error：" + engine::Debug::FailureText(std::current_exception()));
  }
}

}  // namespace Common
