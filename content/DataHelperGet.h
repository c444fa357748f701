// Restores a content file held in memory (the scripted layer's assembly and symbols) from
// its stored form: the head and tail windows go back through table A, the rest is copied.
// Table A is a deployment setting: the host hands it over once at start-up (SetTable), or a
// caller passes its own table to the constructor.
// Thread rules: SetTable runs at start-up, before any reader is made; a reader is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "content/ContentSubstitution.h"

namespace Tavrel {

class DataHelperGet {
 public:
  // Uses the process-wide table A; throws std::logic_error when none was set.
  DataHelperGet(int32_t up, int32_t down);
  DataHelperGet(int32_t up, int32_t down, const SubstitutionTable& table);

  // A new buffer of the same length: every substituted position p holds A[dataArr[p]], every
  // other position is copied. The input is not changed.
  std::vector<uint8_t> GetData(std::span<const uint8_t> dataArr) const;

  // The process-wide table A; none clears it.
  static void SetTable(std::optional<SubstitutionTable> table);

 private:
  int32_t _upCount;
  int32_t _downCount;
  SubstitutionTable ByteArr;
};

}  // namespace Tavrel
