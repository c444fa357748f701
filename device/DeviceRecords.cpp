/*
 * Expands one macro line per record into three definitions: the MappingFor specialization with the
 * record's key table, and FromJson and ToJson, which hand the work to the json functions. The
 * table is built on the first call and kept; the language guards that step when several threads
 * arrive at once. A field missing from its line takes no part in the JSON, as with bleDevice. A
 * record held in another's list has its line first, because a specialization must be declared
 * before a use that would instantiate the template.
 */
#include "device/DeviceRecords.h"

namespace Tavrel {

using json::KeyMatch;
using json::Mapping;

// The mappings, one per record: the keys are the field names.
#define TAVREL_MAPPING(Record, match, fields)                          \
  template <>                                                          \
  const Mapping<Record>& json::MappingFor<Record>() {                  \
    using R = Record;                                                  \
    static const Mapping<R> mapping = Mapping<R>(match) fields;        \
    return mapping;                                                    \
  }                                                                    \
  std::optional<Record> Record::FromJson(std::string_view text, std::string* error) { \
    return json::ReadRecord<Record>(text, error, #Record);             \
  }                                                                    \
  std::string Record::ToJson() const { return json::WriteRecord(*this); }

// One argument gives both the key and the member: F(kcal) becomes .Field("kcal", &R::kcal).
// Renaming a field therefore changes its JSON key as well. R is the alias inside MappingFor, so F
// works only within a TAVREL_MAPPING line.
#define F(name) .Field(#name, &R::name)

// The plugin's payloads: keys match without regard to letter case.
TAVREL_MAPPING(QuendaAxisChildData2, KeyMatch::IgnoreCase, F(timestamp) F(x) F(y) F(z))
TAVREL_MAPPING(QuendaAxisData2, KeyMatch::IgnoreCase, F(accel) F(gyro))
TAVREL_MAPPING(HealthData, KeyMatch::IgnoreCase, F(kcal) F(heart) F(dur))
TAVREL_MAPPING(QuendaDeviceInfo, KeyMatch::IgnoreCase, F(name) F(model) F(did))

TAVREL_MAPPING(AndroidDeviceInfo, KeyMatch::Exact, F(MANUFACTURER) F(BRAND) F(BOARD) F(DEVICE) F(MODEL))
TAVREL_MAPPING(QuendaAccountInfo, KeyMatch::Exact, F(sex) F(name) F(account) F(icon))
TAVREL_MAPPING(QuendaDeviceStateData, KeyMatch::Exact, F(isWearing) F(isConnected) F(battery))
TAVREL_MAPPING(QuendaAxisData, KeyMatch::Exact, F(ax) F(ay) F(az) F(gx) F(gy) F(gz) F(no))
TAVREL_MAPPING(RealtimeAxisData, KeyMatch::Exact,
               F(accelerationX) F(accelerationY) F(accelerationZ) F(angularX) F(angularY) F(angularZ))
TAVREL_MAPPING(RealtimeAxis, KeyMatch::Exact, F(list) F(macAddress) F(sortNo))
TAVREL_MAPPING(BoxingData, KeyMatch::Exact,
               F(macAddress) F(fistType) F(fistNumber) F(fistOutTime) F(fistInTime) F(fistPower) F(fistSpeed)
                   F(fistDistance) F(fistDate) F(fistTimeStamps))
TAVREL_MAPPING(BoxingHisChildData, KeyMatch::Exact,
               F(fistType) F(fistOutTime) F(fistInTime) F(fistPower) F(fistSpeed) F(fistDistance) F(fistDate))
TAVREL_MAPPING(BoxingHisData, KeyMatch::Exact, F(Datas))
TAVREL_MAPPING(BoxingResultData, KeyMatch::Exact, F(data) F(macAddress))
TAVREL_MAPPING(BoxingScanChildResult, KeyMatch::Exact,
               F(deviceName) F(deviceRssi) F(isBBODevice) F(isBindBySystem) F(isOtaMode) F(macAddress) F(scanByte))

#undef F
#undef TAVREL_MAPPING

}  // namespace Tavrel
