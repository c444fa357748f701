// JSON from outside (the plugin's payloads, the vendor service's answer) read as each record:
// a text reads as the record or is refused with a reason, and what a record writes reads back
// as the same record. A record read again (its lists reused) reads as one read afresh, also
// after a read of another text that failed half way. The quick reader never takes a text the
// full reader refuses, and what it reads is what the full reader reads.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "device/DeviceRecords.h"
#include "device/QuendaResReturn.h"

namespace {

template <class Record>
void RoundTrip(std::string_view json) {
  using namespace Tavrel::json;
  std::string error;
  Record full;
  const bool fullRead = FullRead(json, full, false, &error, "record");
  for (const bool again : {false, true}) {
    Record quick;
    // Read again: into a record that holds part of another text.
    if (again) QuickRead(json.substr(0, json.size() / 2), quick, true);
    if (QuickRead(json, quick, again) && (!fullRead || quick.ToJson() != full.ToJson())) std::abort();
  }
  const std::optional<Record> record = Record::FromJson(json, &error);
  if (record.has_value() != fullRead || (record && record->ToJson() != full.ToJson())) std::abort();
  Record reused;
  std::string reusedError;
  Tavrel::json::ReadRecordAgain(json.substr(0, json.size() / 2), reused, &reusedError, "record");
  const bool readAgain = Tavrel::json::ReadRecordAgain(json, reused, &reusedError, "record");
  if (readAgain != record.has_value() || (record && reused.ToJson() != record->ToJson())) std::abort();
  if (!record) return;
  // What a record writes must read again; from then on the text is fixed. (The first trip may
  // change the text without changing a value: a negative zero is written "-0", which reads back
  // as the integer 0.)
  const std::optional<Record> again = Record::FromJson(record->ToJson(), &error);
  if (!again) std::abort();
  const std::string written = again->ToJson();
  const std::optional<Record> third = Record::FromJson(written, &error);
  if (!third || third->ToJson() != written) std::abort();
}

template <class... Records>
void ReadAs(uint8_t which, std::string_view json) {
  int index = 0;
  const int chosen = which % sizeof...(Records);
  ((index++ == chosen ? RoundTrip<Records>(json) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the record; the rest is the JSON text.
  const std::string_view json(reinterpret_cast<const char*>(data) + 1, size - 1);
  using namespace Tavrel;
  ReadAs<QuendaResReturn, QuendaAxisData2, QuendaAxisChildData2, HealthData, QuendaDeviceInfo, AndroidDeviceInfo, QuendaAccountInfo,
         QuendaDeviceStateData, QuendaAxisData, RealtimeAxisData, RealtimeAxis, BoxingData, BoxingHisChildData, BoxingHisData,
         BoxingResultData, BoxingScanChildResult>(data[0], json);
  return 0;
}
