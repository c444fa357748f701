// Pictures from their file bytes as RGBA pixels, the top row first, the way the UI toolkit's
// textures hold them, and RGBA pixels encoded as PNG.
//
// Only PNG (libpng) and JPEG (libjpeg-turbo) are read; any other bytes are refused by their
// signature before a decoder sees them. A picture is refused, from its header and before any
// pixel memory is taken, when a side is larger than the limits allow or its pixels would pass
// the caller's memory budget; a truncated file is refused too, never padded.
//
//   engine::PictureLimits::SetCurrent({.maxWidth = 4096, .maxHeight = 4096, .maxPackBytes = 64 << 20});
//   engine::RgbaImage logo = engine::DecodeImage(bytes.data(), bytes.size(), "logo.png");
//
// Thread rules: DecodeImage and EncodePng keep no state and may run on any thread; the limits
// are set on the main thread at start-up, before pictures are read, and read from any thread.
// MakeTexture makes a texture, which then belongs to the main thread. A PictureDecode is made,
// polled and taken on one thread (the main thread, as a rule); it decodes on a worker of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Texture;

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  const uint8_t* At(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// How large the pictures from outside may be: each picture's sides, and the decoded memory of
// one asset pack (its pictures' RGBA pixels and its texts, each counted every time the manifest
// names it).
struct PictureLimits {
  int maxWidth = 8192;
  int maxHeight = 8192;
  uint64_t maxPackBytes = uint64_t{512} << 20;

  static PictureLimits Current();
  static void SetCurrent(const PictureLimits& limits);
};

// Decodes PNG or JPEG bytes within `limits`, taking at most `budgetBytes` of pixel memory
// (width * height * 4). Throws std::runtime_error beginning "not a picture: " and naming
// `what` (a URL, a pack entry) and the reason when the bytes are refused.
RgbaImage DecodeImage(const uint8_t* data, size_t size, const std::string& what, const PictureLimits& limits = PictureLimits::Current(),
                      uint64_t budgetBytes = std::numeric_limits<uint64_t>::max());

// Rows of RGBA pixels, `stride` bytes apart, as a PNG file's bytes. Throws
// std::invalid_argument for a bad image, std::runtime_error when encoding fails.
std::string EncodePng(int width, int height, const uint8_t* rgba, int stride);

// A readable RGBA texture holding the pixels.
std::shared_ptr<Texture> MakeTexture(RgbaImage image, std::string name);

// DecodeImage on a worker thread of its own, within the limits current when it is made, so a
// large picture never holds up a frame.
//
//   auto decode = std::make_shared<engine::PictureDecode>(std::move(bytes), url);
//   engine::WaitUntil decoded([decode] { return decode->IsDone(); });
//   co_await decoded;
//   texture = engine::MakeTexture(decode->Take(), url);   // throws what DecodeImage threw
//
// Destroying an unfinished decode waits for its worker.
class PictureDecode {
 public:
  PictureDecode(std::vector<uint8_t> bytes, std::string what);
  ~PictureDecode();
  PictureDecode(const PictureDecode&) = delete;
  PictureDecode& operator=(const PictureDecode&) = delete;

  bool IsDone() const;
  // Once done: the pixels, moved out (call it once), or DecodeImage's std::runtime_error.
  RgbaImage Take();
  // Decodes of the process whose worker has not finished yet (any thread): a stepped run waits
  // for them before its next frame.
  static int32_t Running() { return running_.load(std::memory_order_acquire); }

 private:
  static inline std::atomic<int32_t> running_{0};
  mutable std::mutex mutex_;
  bool done_ = false;
  RgbaImage image_;
  std::string error_;
  std::thread worker_;
};

}  // namespace engine
