// The game-like content set the download benchmarks and the update's kill test share: 300 files
// of 1 to 64 KiB, 90 of 64 KiB to 2 MiB and 10 of 4 to 16 MiB, random bytes from a fixed seed,
// in the folders small/, medium/ and large/. `divisor` shrinks every size by that factor (the
// same names and count), for runs that must stay short.
// Thread rules: none shared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::test {

struct ContentSet {
  std::vector<std::string> names;  // relative paths, "/" separated
  int64_t bytes = 0;
};

ContentSet MakeContentSet(const std::filesystem::path& root, int64_t divisor = 1);

}  // namespace tavrel::test
