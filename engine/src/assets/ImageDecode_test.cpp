// The picture decoder against crafted files: bomb headers that would take gigabytes, files
// cut short, other formats and stray bytes, and the limits and budget it must keep.
#include "engine/assets/ImageDecode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PictureTestSupport.h"

using engine::DecodeImage;
using engine::PictureLimits;
using engine::RgbaImage;
using tavrel::test::EncodeJpegPicture;
using tavrel::test::EncodePngPicture;
using tavrel::test::Solid;

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian32(Bytes& b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A real PNG whose header claims another size, with the header's checksum made good again, so
// only the size is wrong.
Bytes PngClaiming(uint32_t width, uint32_t height) {
  Bytes png = EncodePngPicture(4, 4, Solid(4, 4, 90));
  // signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), 5 more, then the CRC.
  PutBigEndian32(png, 16, width);
  PutBigEndian32(png, 20, height);
  PutBigEndian32(png, 29, Crc32(png.data() + 12, 17));
  return png;
}

// A real JPEG whose frame header claims another size.
Bytes JpegClaiming(uint16_t width, uint16_t height) {
  Bytes jpeg = EncodeJpegPicture(16, 16, Solid(16, 16, 90));
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // baseline frame: length (2), precision (1), height, width
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "the encoder wrote no baseline frame header";
  return jpeg;
}

// A progressive JPEG whose last scan is repeated `times` times: each repeat costs the decoder a
// pass over the picture, so a small file could keep it busy for ever.
Bytes JpegWithRepeatedScan(int times) {
  const Bytes jpeg = EncodeJpegPicture(16, 16, Solid(16, 16, 90), true);
  size_t lastScan = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i;
  const Bytes scan(jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan), jpeg.end() - 2);  // up to the end marker
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan));
  for (int i = 0; i < times; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

Bytes Cut(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Refusal(const Bytes& bytes, const PictureLimits& limits = {}, uint64_t budget = UINT64_MAX) {
  try {
    DecodeImage(bytes.data(), bytes.size(), "pic.bin", limits, budget);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

struct Crafted {
  const char* name;
  Bytes bytes;
  std::string reason;
};

class ImageDecodeRefuses : public ::testing::TestWithParam<Crafted> {};

}  // namespace

TEST_P(ImageDecodeRefuses, CraftedFilesWithOneLineNamingThePictureAndTheReason) {
  const Crafted& c = GetParam();
  const std::string error = Refusal(c.bytes);
  ASSERT_FALSE(error.empty()) << "decoded";
  EXPECT_EQ(error.rfind("not a picture: pic.bin", 0), 0u) << error;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageDecodeRefuses,
    ::testing::Values(
        // Nineteen bytes of another format's header that ask for 2.7 GB of pixels.
        Crafted{"PortablePixmapBomb", Text("P6\n30000 30000\n255\n"), "neither PNG nor JPEG"},
        Crafted{"Gif", Text("GIF89a\x01\x00\x01\x00\x00\x00\x00;"), "neither PNG nor JPEG"},
        Crafted{"HtmlErrorPage", Text("<html>404 Not Found</html>"), "neither PNG nor JPEG"},
        Crafted{"PngSignatureOnly", Cut(EncodePngPicture(4, 4, Solid(4, 4, 1)), 8), "PNG: "},
        Crafted{"PngBomb", PngClaiming(100000, 100000), "100000x100000 is larger than the limit of 8192x8192"},
        Crafted{"PngOneSideTooLong", PngClaiming(8193, 1), "8193x1 is larger than the limit"},
        Crafted{"PngZeroSize", PngClaiming(0, 4), "PNG: "},
        Crafted{"PngTruncated", Cut(EncodePngPicture(64, 64, Solid(64, 64, 7)), 60), "PNG: "},
        Crafted{"JpegBomb", JpegClaiming(60000, 60000), "60000x60000 is larger than the limit"},
        // Within the limits, but the data for so many pixels is not there: refused, not padded.
        Crafted{"JpegHeaderClaimsMoreThanItHolds", JpegClaiming(4000, 4000), "JPEG: "},
        Crafted{"JpegTruncated", Cut(EncodeJpegPicture(64, 64, Solid(64, 64, 7)), 400), "Premature end of JPEG file"},
        Crafted{"JpegMarkerOnly", Text("\xFF\xD8\xFF"), "JPEG: "},
        Crafted{"JpegEndlessScans", JpegWithRepeatedScan(600), "more than 500 scans"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageDecode, PngAndJpegDecodeToTopDownRgba) {
  // 2x2: red, green / blue, half-transparent white.
  const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  const RgbaImage png = DecodeImage(EncodePngPicture(2, 2, pixels).data(), EncodePngPicture(2, 2, pixels).size(), "quad.png");
  EXPECT_EQ(png.width, 2);
  EXPECT_EQ(png.height, 2);
  EXPECT_EQ(png.pixels, pixels) << "a PNG keeps every pixel and its alpha";

  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    Bytes rows = Solid(8, 8, 30);
    for (size_t i = 4 * 8 * 4; i < rows.size(); ++i) rows[i] = 220;  // the lower half is light
    const Bytes jpeg = EncodeJpegPicture(8, 8, rows, progressive);
    const RgbaImage image = DecodeImage(jpeg.data(), jpeg.size(), "rows.jpg");
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 8);
    EXPECT_NEAR(image.At(3, 0)[0], 30, 6) << "top row first";
    EXPECT_NEAR(image.At(3, 7)[1], 220, 6);
    EXPECT_EQ(image.At(3, 7)[3], 255) << "opaque";
  }
}

TEST(ImageDecode, LimitsAndBudgetAreCheckedBeforeThePixelsAreMade) {
  const Bytes png = EncodePngPicture(16, 16, Solid(16, 16, 5));
  const Bytes jpeg = EncodeJpegPicture(16, 16, Solid(16, 16, 5));
  for (const Bytes* picture : {&png, &jpeg}) {
    EXPECT_EQ(Refusal(*picture, {.maxWidth = 16, .maxHeight = 16}), "");
    EXPECT_NE(Refusal(*picture, {.maxWidth = 15, .maxHeight = 16}).find("16x16 is larger than the limit of 15x16"), std::string::npos);
    EXPECT_NE(Refusal(*picture, {.maxWidth = 16, .maxHeight = 15}).find("larger than the limit"), std::string::npos);
    EXPECT_EQ(Refusal(*picture, {}, 16 * 16 * 4), "") << "exactly the budget fits";
    EXPECT_NE(Refusal(*picture, {}, 16 * 16 * 4 - 1).find("16x16 needs 1024 bytes, more than the 1023 left of the limit"), std::string::npos);
  }
}

TEST(ImageDecode, ProcessLimitsHaveSaneDefaultsAndRefuseAnEmptySide) {
  const PictureLimits defaults = PictureLimits::Current();
  EXPECT_EQ(defaults.maxWidth, 8192);
  EXPECT_EQ(defaults.maxHeight, 8192);
  EXPECT_EQ(defaults.maxPackBytes, uint64_t{512} << 20);
  EXPECT_THROW(PictureLimits::SetCurrent({.maxWidth = 0}), std::invalid_argument);
  PictureLimits::SetCurrent({.maxWidth = 4, .maxHeight = 4});
  const Bytes png = EncodePngPicture(8, 8, Solid(8, 8, 5));
  EXPECT_THROW(DecodeImage(png.data(), png.size(), "big.png"), std::runtime_error) << "the process-wide limits apply by default";
  PictureLimits::SetCurrent(defaults);
  EXPECT_EQ(DecodeImage(png.data(), png.size(), "big.png").width, 8);
}

TEST(PictureDecode, DecodesOnItsWorkerAsDecodeImageDoesAndStopsCountingOnceDone) {
  const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;  // a part of the refusal; empty: the pixels
  };
  const Bytes png = EncodePngPicture(2, 2, pixels);
  const std::vector<Case> cases = {
      {"a picture", png, ""},
      {"a picture cut short", Bytes(png.begin(), png.end() - 20), "not a picture: cut.png"},
      {"a page", Bytes{'<', 'h', 't', 'm', 'l', '>'}, "not a picture: cut.png (neither PNG nor JPEG)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decode = std::make_unique<engine::PictureDecode>(c.bytes, "cut.png");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Done first, then no longer counted: a wait for the count to fall never ends before the result.
    while (!(decode->IsDone() && engine::PictureDecode::Running() == 0) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(decode->IsDone());
    ASSERT_EQ(engine::PictureDecode::Running(), 0);
    if (c.error.empty()) {
      const RgbaImage image = decode->Take();
      EXPECT_EQ(image.width, 2);
      EXPECT_EQ(image.pixels, pixels);
    } else {
      try {
        decode->Take();
        ADD_FAILURE() << "decoded";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    }
  }
  // Dropped while it runs: the worker is waited for, nothing is left running.
  { engine::PictureDecode dropped(EncodePngPicture(512, 512, Solid(512, 512, 9)), "big.png"); }
  EXPECT_EQ(engine::PictureDecode::Running(), 0);
}
