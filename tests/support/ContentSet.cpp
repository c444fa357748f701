/*
 * Fills a folder with files of pseudo-random bytes and returns their relative names and total
 * size. One generator supplies both sizes and contents, so the order of the draws, and of the
 * three groups, decides what every file holds.
 */
#include "ContentSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

namespace tavrel::test {

ContentSet MakeContentSet(const std::filesystem::path& root, int64_t divisor) {
  std::mt19937_64 random(20261223);
  ContentSet set;
  auto add = [&](const char* group, int count, int64_t low, int64_t high) {
    std::uniform_int_distribution<int64_t> size(low, high);
    for (int i = 0; i < count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s/%03d.bin", group, i);
      // At least one byte, however large the divisor: 1024 / 4096 would give 0.
      std::string bytes(static_cast<size_t>(std::max<int64_t>(1, size(random) / divisor)), '\0');
      for (size_t at = 0; at < bytes.size(); at += 8) {
        const uint64_t word = random();
        // The last word may be cut: 13 bytes take 8, then 5.
        std::memcpy(bytes.data() + at, &word, std::min<size_t>(8, bytes.size() - at));
      }
      std::filesystem::create_directories((root / name).parent_path());
      std::ofstream(root / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      set.names.push_back(name);
      set.bytes += static_cast<int64_t>(bytes.size());
    }
  };
  add("small", 300, 1 << 10, 64 << 10);
  add("medium", 90, 64 << 10, 2 << 20);
  add("large", 10, 4 << 20, 16 << 20);
  return set;
}

}  // namespace tavrel::test
