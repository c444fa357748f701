// Cost of restoring content against copying it, measured in one run:
//   DataHelperGet over an 8 MiB buffer against memcpy of the same buffer into a new one (the
//   restore returns a new buffer, so both pay for one);
//   FileStreamEx reading a 64 MiB stored file against plain read() calls of the same size,
//   both from the page cache, with a progress hook set as the host sets one.
// Files are written and flushed before any timing, and removed after it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "content/DataHelperGet.h"
#include "content/FileStreamEx.h"
#include "BenchSupport.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

const size_t kBufferBytes = bench::Sized<size_t>(8u << 20, 1u << 20);
const size_t kFileBytes = bench::Sized<size_t>(64u << 20, 2u << 20);
constexpr size_t kChunk = 64u << 10;
const int kRuns = bench::Sized(11, 1);
const int kBufferRepeats = bench::Sized(100, 1);

// Starts from the identity mapping and shuffles it, so the table stays a permutation with no value
// lost or repeated. The fixed seed gives the same table on every run.
Tavrel::SubstitutionTable Table(uint32_t seed) {
  Tavrel::SubstitutionTable t{};
  std::iota(t.begin(), t.end(), 0);
  std::shuffle(t.begin(), t.end(), std::mt19937(seed));
  return t;
}

std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> b(n);
  std::mt19937_64 rng(3);
  // Each draw fills eight bytes, and the loop stops when fewer than eight remain, so a tail of up
  // to seven bytes stays zero: n = 20 fills bytes 0 to 15 and leaves 16 to 19.
  for (size_t i = 0; i + 8 <= n; i += 8) {
    const uint64_t v = rng();
    std::memcpy(b.data() + i, &v, 8);
  }
  return b;
}

void DataHelperFigure() {
  const std::vector<uint8_t> input = RandomBytes(kBufferBytes);
  // Built once outside the timed lambdas, so making the table is not charged to the restore.
  const Tavrel::DataHelperGet helper(400, 200, Table(1));
  const bench::Paired r = bench::MeasurePaired(
      kRuns,
      [&] {
        return bench::Seconds([&] {
          for (int i = 0; i < kBufferRepeats; ++i) {
            // new[] without an initialiser leaves the bytes unset, so the baseline pays for the
            // allocation and one copy, but not for zeroing first as a sized vector would.
            std::unique_ptr<uint8_t[]> out(new uint8_t[input.size()]);
            std::memcpy(out.get(), input.data(), input.size());
            // Nothing reads the copy, so without these two barriers the compiler could drop the
            // memcpy and the allocation.
            benchmark::DoNotOptimize(out.get());
            benchmark::ClobberMemory();
          }
        });
      },
      [&] {
        return bench::Seconds([&] {
          for (int i = 0; i < kBufferRepeats; ++i) {
            std::vector<uint8_t> out = helper.GetData(input);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
          }
        });
      });
  // Both figures are seconds for a whole run of repeats: 0.5 s over 100 repeats prints as 5 ms.
  std::printf("restore.data_helper: %.3f ms per 8 MiB restore, %.3f ms per 8 MiB memcpy, median of %zu pairs\n",
              r.subject * 1e3 / kBufferRepeats, r.baseline * 1e3 / kBufferRepeats, r.pairs);
  std::printf("restore.data_helper: ratio %.2f against memcpy (goal 1.1)\n", r.ratio);
}

void FileStreamFigure() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tavrel-bench-restore-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "pack.ab").string();
  {
    // Random bytes can stand as the stored file because no restored output is compared, only
    // timed. The block frees this buffer before the measurement starts.
    const std::vector<uint8_t> bytes = RandomBytes(kFileBytes);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A short write counts as failure too, and fsync gets the write-back done before timing, so it
    // does not compete with the reads.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      std::perror("restore: cannot write the test file");
      std::exit(1);
    }
    ::close(fd);
  }

  engine::EngineOptions options;
  options.platform = 1;
  engine::Engine engineForPlatform(options);
  Tavrel::FileStreamEx::SetTable(Table(2));
  uint64_t reports = 0;
  // The hook holds a reference to the local counter, so it must be cleared before this function
  // returns.
  Tavrel::FileStreamEx::ProgressHook = [&](const std::string&, float) { ++reports; };

  std::vector<uint8_t> buffer(kChunk);
  size_t total = 0;
  auto plainRead = [&] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  };
  auto streamRead = [&] {
    // A new stream for every pass puts its construction and destruction inside the timing,
    // matching the open and close in plainRead.
    Tavrel::FileStreamEx stream(400, 200, static_cast<int64_t>(kFileBytes), path);
    for (int32_t n; (n = stream.Read(buffer, 0, static_cast<int32_t>(buffer.size()))) > 0;) total += static_cast<size_t>(n);
    benchmark::DoNotOptimize(buffer.data());
  };
  plainRead();  // into the page cache before timing
  const bench::Paired r = bench::MeasurePaired(kRuns, [&] { return bench::Seconds(plainRead); }, [&] { return bench::Seconds(streamRead); });
  Tavrel::FileStreamEx::ProgressHook = nullptr;
  fs::remove_all(dir);

  // The report count adds up over every pass through the stream, while the times are for one pass.
  std::printf("restore.file_stream: %.2f ms per 64 MiB through FileStreamEx, %.2f ms plain read (64 KiB reads, %llu reports), median of %zu pairs\n",
              r.subject * 1e3, r.baseline * 1e3, static_cast<unsigned long long>(reports), r.pairs);
  std::printf("restore.file_stream: ratio %.2f against plain read (goal 1.1)\n", r.ratio);
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);
  DataHelperFigure();
  FileStreamFigure();
  return 0;
}
