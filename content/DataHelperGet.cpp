/*
 * Copies a whole stored file and restores the copy in a single pass, with windows computed from
 * the buffer's own length.
 */
#include "content/DataHelperGet.h"

#include <stdexcept>

namespace Tavrel {

namespace {
// A function-local static is built on first use, so SetTable works even when called during static
// initialisation.
std::optional<SubstitutionTable>& ProcessTable() {
  static std::optional<SubstitutionTable> table;
  return table;
}
}  // namespace

DataHelperGet::DataHelperGet(int32_t up, int32_t down) : _upCount(up), _downCount(down) {
  if (!ProcessTable()) throw std::logic_error("DataHelperGet: content table A is not set (DataHelperGet::SetTable at start-up)");
  // The reader keeps its own copy; a later SetTable does not affect it.
  ByteArr = *ProcessTable();
}

DataHelperGet::DataHelperGet(int32_t up, int32_t down, const SubstitutionTable& table) : _upCount(up), _downCount(down), ByteArr(table) {}

std::vector<uint8_t> DataHelperGet::GetData(std::span<const uint8_t> dataArr) const {
  // Constructing from the range copies once, with no zero-filling pass before it.
  std::vector<uint8_t> out(dataArr.begin(), dataArr.end());
  SubstituteInPlace(ByteArr, SubstitutionWindows::For(static_cast<int64_t>(out.size()), _upCount, _downCount), 0, out);
  return out;
}

void DataHelperGet::SetTable(std::optional<SubstitutionTable> table) { ProcessTable() = table; }

}  // namespace Tavrel
