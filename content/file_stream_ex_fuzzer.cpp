// The streaming content reader driven as a pack loader might drive it, with any window sizes,
// length and seeks: every byte read is the plain byte of its position, positions never wrap,
// and bad calls fail with an exception.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "content/ContentSubstitution.h"
#include "content/FileStreamEx.h"
#include "engine/Engine.h"

namespace {

// Reads fixed-size values off the front of the input; zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  template <class T>
  T Take() {
    T value{};
    const size_t n = std::min(sizeof(T), size);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
};

Tavrel::SubstitutionTable Table() {
  Tavrel::SubstitutionTable table;
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 167 + 13);  // odd factor: a permutation
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stream reads the platform code of the running engine: a phone, where windows apply.
  static engine::Engine* engine = [] {
    engine::EngineOptions options;
    options.platform = 1;
    return new engine::Engine(options);
  }();
  (void)engine;
  static const std::string path = [] {
    // In memory where the system has such a folder, as one file is written per input.
    static char name[64];
    for (const char* folder : {"/dev/shm", "/tmp"}) {
      std::snprintf(name, sizeof name, "%s/file_stream_ex_fuzzer.XXXXXX", folder);
      if (const int fd = ::mkstemp(name); fd >= 0) {
        ::close(fd);
        std::atexit([] { ::unlink(name); });
        return std::string(name);
      }
    }
    std::abort();
  }();
  static const Tavrel::SubstitutionTable table = Table();
  Tavrel::FileStreamEx::SetTable(table);

  // up, down, maxLength, buffer size, the file's length, then operations.
  Input in{data, size};
  const auto up = in.Take<int32_t>();
  const auto down = in.Take<int32_t>();
  const auto maxLength = in.Take<int64_t>();
  const auto bufferSize = static_cast<int32_t>(in.Take<uint16_t>() % 8192);
  const size_t fileLength = in.Take<uint16_t>() % 4096;
  std::vector<uint8_t> plain(fileLength);
  for (size_t i = 0; i < fileLength; ++i) plain[i] = static_cast<uint8_t>(i * 31 + 7);
  // Stored as the publisher stores it: through the inverse, by the windows of maxLength.
  std::vector<uint8_t> stored = plain;
  const auto windows = Tavrel::SubstitutionWindows::For(maxLength, up, down);
  Tavrel::SubstituteInPlace(*Tavrel::InvertTable(table), windows, 0, stored);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(stored.data(), 1, stored.size(), f);
    std::fclose(f);
  }

  try {
    Tavrel::FileStreamEx stream(up, down, maxLength, path, Tavrel::FileMode::Open, Tavrel::FileAccess::Read, Tavrel::FileShare::Read, bufferSize);
    std::vector<uint8_t> buffer(512);
    for (int ops = 0; ops < 64 && in.size > 0; ++ops) {
      const auto op = in.Take<uint8_t>();
      try {
        if (op % 3 == 0) {
          const int64_t before = stream.Position();
          const auto offset = static_cast<int32_t>(in.Take<uint16_t>() % 600);
          const auto count = static_cast<int32_t>(in.Take<uint16_t>() % 600);
          const int32_t n = stream.Read(buffer, offset, count);
          for (int32_t k = 0; k < n; ++k) {
            const int64_t at = before + k;
            // Inside maxLength every byte comes back plain; past it, as stored.
            if (at < 0 || static_cast<size_t>(at) >= plain.size()) std::abort();
            if (buffer[offset + k] != plain[at]) std::abort();
          }
          if (stream.Position() != before + n) std::abort();
        } else {
          const auto offset = in.Take<int64_t>();
          const auto origin = static_cast<Tavrel::SeekOrigin>(op % 3 == 1 ? in.Take<uint8_t>() % 3 : 0);
          const int64_t before = stream.Position();
          try {
            if (stream.Seek(offset, origin) < 0) std::abort();
          } catch (const std::invalid_argument&) {
            if (stream.Position() != before) std::abort();  // a refused seek moves nothing
          }
        }
      } catch (const std::out_of_range&) {
      } catch (const std::system_error&) {
      }
    }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
