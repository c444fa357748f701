#include "engine/assets/ImageDecode.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "engine/SharedLibrary.h"
#include "engine/ui/Texture.h"

namespace engine {

namespace {

// libpng and libjpeg are loaded when the first picture is decoded or written, not linked, so
// that a start that shows none does not load and bind them before main. Each function used
// below is a macro for its loaded entry point (jpeg_create_decompress and
// png_image_write_get_memory_size are the libraries' own macros over them).
#define TAVREL_PNG_FUNCTIONS(X) \
  X(png_image_begin_read_from_memory) \
  X(png_image_finish_read) \
  X(png_image_free) \
  X(png_image_write_to_memory)
#define TAVREL_JPEG_FUNCTIONS(X) \
  X(jpeg_CreateDecompress) \
  X(jpeg_destroy_decompress) \
  X(jpeg_finish_decompress) \
  X(jpeg_mem_src) \
  X(jpeg_read_header) \
  X(jpeg_read_scanlines) \
  X(jpeg_start_decompress) \
  X(jpeg_std_error)

struct PngApi {
  TAVREL_PNG_FUNCTIONS(TAVREL_ENTRY_POINT)
};
struct JpegApi {
  TAVREL_JPEG_FUNCTIONS(TAVREL_ENTRY_POINT)
};

const PngApi& Png() { TAVREL_LOAD_ENTRY_POINTS(PngApi, TAVREL_PNG_FUNCTIONS, "libpng16.so.16"); }
const JpegApi& Jpeg() { TAVREL_LOAD_ENTRY_POINTS(JpegApi, TAVREL_JPEG_FUNCTIONS, "libjpeg.so.62"); }

#define png_image_begin_read_from_memory Png().png_image_begin_read_from_memory
#define png_image_finish_read Png().png_image_finish_read
#define png_image_free Png().png_image_free
#define png_image_write_to_memory Png().png_image_write_to_memory
#define jpeg_CreateDecompress Jpeg().jpeg_CreateDecompress
#define jpeg_destroy_decompress Jpeg().jpeg_destroy_decompress
#define jpeg_finish_decompress Jpeg().jpeg_finish_decompress
#define jpeg_mem_src Jpeg().jpeg_mem_src
#define jpeg_read_header Jpeg().jpeg_read_header
#define jpeg_read_scanlines Jpeg().jpeg_read_scanlines
#define jpeg_start_decompress Jpeg().jpeg_start_decompress
#define jpeg_std_error Jpeg().jpeg_std_error

std::mutex g_limitsMutex;
PictureLimits g_limits;

// A progressive JPEG may hold any number of scans, each costing a pass over the whole picture;
// real files have at most a few dozen.
constexpr int kMaxJpegScans = 500;

[[noreturn]] void Refuse(const std::string& what, const std::string& reason) { throw std::runtime_error("not a picture: " + what + " (" + reason + ")"); }

// Checks a header's size against the limits and the budget before any pixel memory is taken.
size_t PixelBytes(uint64_t width, uint64_t height, const std::string& what, const PictureLimits& limits, uint64_t budgetBytes) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0) Refuse(what, "its header gives the size " + size);
  if (width > static_cast<uint64_t>(limits.maxWidth) || height > static_cast<uint64_t>(limits.maxHeight))
    Refuse(what, size + " is larger than the limit of " + std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight));
  const uint64_t bytes = width * height * 4;  // both sides are below 2^31: no overflow
  if (bytes > budgetBytes)
    Refuse(what, size + " needs " + std::to_string(bytes) + " bytes, more than the " + std::to_string(budgetBytes) + " left of the limit");
  return static_cast<size_t>(bytes);
}

bool IsPng(const uint8_t* data, size_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool IsJpeg(const uint8_t* data, size_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

RgbaImage DecodePng(const uint8_t* data, size_t size, const std::string& what, const PictureLimits& limits, uint64_t budgetBytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) Refuse(what, std::string("PNG: ") + png.message);
  RgbaImage image;
  try {
    image.pixels.resize(PixelBytes(png.width, png.height, what, limits, budgetBytes));
  } catch (...) {
    png_image_free(&png);
    throw;
  }
  png.format = PNG_FORMAT_RGBA;
  // Frees the reader whether it succeeds or not.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) Refuse(what, std::string("PNG: ") + png.message);
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

// libjpeg reports errors through a callback that must not return: it jumps back to the decode
// call. Everything the jump crosses is C; what the decode keeps lives on the heap, so nothing
// changed after setjmp is read from a local afterwards.
struct JpegDecode {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char reason[JMSG_LENGTH_MAX] = "";
  bool created = false;
  RgbaImage image;
  std::string failure;  // a refusal of ours (a limit), thrown after the jump
};

JpegDecode& Owner(j_common_ptr info) { return *static_cast<JpegDecode*>(info->client_data); }

[[noreturn]] void JpegFail(j_common_ptr info) {
  JpegDecode& d = Owner(info);
  info->err->format_message(info, d.reason);
  std::longjmp(d.jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
  // A file that ends early, or whose picture data stops before its last row, is refused
  // rather than padded with grey; other warnings (stray bytes between markers, which cameras
  // write) leave the picture usable.
  if (level == -1 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)) JpegFail(info);
}

void JpegProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) {
    std::snprintf(Owner(info).reason, JMSG_LENGTH_MAX, "JPEG: more than %d scans", kMaxJpegScans);
    std::longjmp(Owner(info).jump, 1);
  }
}

// Returns false with d.reason or d.failure set. No C++ object is made between setjmp and a
// jump; the pixel buffer is d.image's, made before the rows are read.
bool RunJpeg(JpegDecode& d, const uint8_t* data, size_t size, const std::string& what, const PictureLimits& limits, uint64_t budgetBytes) {
  d.info.err = jpeg_std_error(&d.errors);
  d.errors.error_exit = JpegFail;
  d.errors.emit_message = JpegMessage;
  d.info.client_data = &d;
  if (setjmp(d.jump)) return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  d.progress.progress_monitor = JpegProgress;
  d.info.progress = &d.progress;
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.info, TRUE);
  if (d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK) {
    std::snprintf(d.reason, JMSG_LENGTH_MAX, "JPEG: CMYK pictures are not read");
    return false;
  }
  try {
    d.image.pixels.resize(PixelBytes(d.info.image_width, d.info.image_height, what, limits, budgetBytes));
  } catch (const std::exception& e) {
    d.failure = e.what();
    return false;
  }
  d.info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&d.info);
  const size_t stride = static_cast<size_t>(d.info.output_width) * 4;
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = d.image.pixels.data() + static_cast<size_t>(d.info.output_scanline) * stride;
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  d.image.width = static_cast<int>(d.info.output_width);
  d.image.height = static_cast<int>(d.info.output_height);
  return true;
}

RgbaImage DecodeJpeg(const uint8_t* data, size_t size, const std::string& what, const PictureLimits& limits, uint64_t budgetBytes) {
  auto d = std::make_unique<JpegDecode>();
  const bool ok = RunJpeg(*d, data, size, what, limits, budgetBytes);
  if (d->created) jpeg_destroy_decompress(&d->info);
  if (!d->failure.empty()) throw std::runtime_error(d->failure);
  if (!ok) Refuse(what, std::string(std::strncmp(d->reason, "JPEG", 4) == 0 ? "" : "JPEG: ") + d->reason);
  return std::move(d->image);
}

}  // namespace

PictureLimits PictureLimits::Current() {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  return g_limits;
}

void PictureLimits::SetCurrent(const PictureLimits& limits) {
  if (limits.maxWidth < 1 || limits.maxHeight < 1) throw std::invalid_argument("picture limits: each side must allow at least 1 pixel");
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  g_limits = limits;
}

RgbaImage DecodeImage(const uint8_t* data, size_t size, const std::string& what, const PictureLimits& limits, uint64_t budgetBytes) {
  if (!data || size == 0) throw std::runtime_error("not a picture: " + what + " is empty");
  if (IsPng(data, size)) return DecodePng(data, size, what, limits, budgetBytes);
  if (IsJpeg(data, size)) return DecodeJpeg(data, size, what, limits, budgetBytes);
  Refuse(what, "neither PNG nor JPEG");
}

std::string EncodePng(int width, int height, const uint8_t* rgba, int stride) {
  if (width < 1 || height < 1 || !rgba || stride < width * 4)
    throw std::invalid_argument("cannot encode PNG: bad image of " + std::to_string(width) + "x" + std::to_string(height));
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGBA;
  const std::string failure = "cannot encode PNG of " + std::to_string(width) + "x" + std::to_string(height);
  png_alloc_size_t bytes = 0;
  if (!png_image_write_get_memory_size(png, bytes, 0, rgba, stride, nullptr)) throw std::runtime_error(failure + ": " + png.message);
  std::string out(bytes, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &bytes, 0, rgba, stride, nullptr)) throw std::runtime_error(failure + ": " + png.message);
  out.resize(bytes);
  return out;
}

PictureDecode::PictureDecode(std::vector<uint8_t> bytes, std::string what) {
  running_.fetch_add(1, std::memory_order_acq_rel);
  worker_ = std::thread([this, bytes = std::move(bytes), what = std::move(what), limits = PictureLimits::Current()] {
    RgbaImage image;
    std::string error;
    try {
      image = DecodeImage(bytes.data(), bytes.size(), what, limits);
    } catch (const std::exception& e) {
      error = e.what();
    }
    {
      std::lock_guard<std::mutex> g(mutex_);
      image_ = std::move(image);
      error_ = std::move(error);
      done_ = true;
    }
    running_.fetch_sub(1, std::memory_order_acq_rel);
  });
}

PictureDecode::~PictureDecode() {
  if (worker_.joinable()) worker_.join();
}

bool PictureDecode::IsDone() const {
  std::lock_guard<std::mutex> g(mutex_);
  return done_;
}

RgbaImage PictureDecode::Take() {
  std::lock_guard<std::mutex> g(mutex_);
  if (!done_) throw std::logic_error("the picture is still being decoded");
  if (!error_.empty()) throw std::runtime_error(error_);
  return std::move(image_);
}

std::shared_ptr<Texture> MakeTexture(RgbaImage image, std::string name) {
  auto texture = std::make_shared<Texture>(image.width, image.height, TextureFormat::RGBA32);
  texture->MutablePixels() = std::move(image.pixels);
  texture->name = std::move(name);
  texture->MarkChanged();
  return texture;
}

}  // namespace engine
