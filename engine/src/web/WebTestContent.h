// Shared pieces of the web suites: the content nginx serves (made once per test program,
// stopped at its end), hashes of what arrived, the thread count of the process, and frame
// stepping until a condition holds or a wall-clock deadline passes.
#pragma once

#include <dirent.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FaultServer.h"
#include "NginxServer.h"
#include "TestSupport.h"
#include "engine/CryptoApi.h"

namespace tavrel::test::web {

inline std::string Sha256(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) out += {hex[digest[i] >> 4], hex[digest[i] & 15]};
  return out;
}
inline std::string Sha256(const std::string& bytes) { return Sha256(bytes.data(), bytes.size()); }
inline std::string Sha256(const std::vector<uint8_t>& bytes) { return Sha256(bytes.data(), bytes.size()); }

inline std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xff);
  return out;
}

// Threads of this process now.
inline int ThreadCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') ++count;
    ::closedir(dir);
  }
  return count;
}

// The files nginx serves, over http and https (a self-signed certificate for 127.0.0.1).
struct Content {
  static constexpr int kBatch = 30;
  static constexpr size_t kBigSize = 3 * 1024 * 1024 + 17;
  TempDir dir;  // www/ is served; the certificate lies beside it
  std::string big = RandomBytes(kBigSize, 1);
  std::string small = "hello over http\n";
  std::vector<std::string> batch;
  TlsFiles tls;
  std::unique_ptr<NginxServer> nginx;

  Content() {
    dir.Write("www/big.bin", big);
    dir.Write("www/small.txt", small);
    dir.Write("www/empty.bin", "");
    for (int i = 0; i < kBatch; ++i) {
      batch.push_back(RandomBytes(20000 + 7919 * i, 100 + i));
      dir.Write("www/batch/" + std::to_string(i) + ".bin", batch.back());
    }
    tls = MakeSelfSignedCertificate(dir.Path());
    nginx = std::make_unique<NginxServer>(dir.Path() / "www", tls);
  }
  static Content& Get() {
    static Content content;
    return content;
  }
};

// Steps frames of 1/60 s until `done` holds or `limit` of wall-clock time has passed; paced
// by a millisecond's rest between frames, as a real frame loop would be.
inline bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tavrel::test::web
