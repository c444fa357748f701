// Asset packs written to real files and read back through a stream on the loader's worker:
// the pixels and texts that come out, and the packs that must fail as a whole.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "engine/assets/AssetPack.h"
#include "engine/ui/Texture.h"

#include "PictureTestSupport.h"

using engine::AssetPack;
using engine::AssetPackLoad;
using engine::AssetPackWriter;
using tavrel::test::TempDir;

namespace {

std::vector<uint8_t> Encode(int width, int height, const std::vector<uint8_t>& rgba, bool jpeg) {
  return jpeg ? tavrel::test::EncodeJpegPicture(width, height, rgba) : tavrel::test::EncodePngPicture(width, height, rgba);
}

// 2x2: red, green / blue, half-transparent white.
const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

// All four channels get the value, alpha included. Grey(16, 200) gives 16 * 16 * 4 = 1024 bytes of
// 200.
std::vector<uint8_t> Grey(int size, uint8_t value) { return std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, value); }

// Reads a file through the loader's stream interface, in small pieces.
std::shared_ptr<AssetPackLoad> LoadFile(const std::string& path) {
  // The load goes on reading after this function returns, so the lambda shares ownership of the
  // stream instead of referring to a local.
  auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
  return AssetPack::LoadAsync(
      [in](uint8_t* buffer, size_t capacity) {
        // At most 1000 bytes are handed over per call, however large the buffer, so a longer pack
        // arrives in several pieces and the loader has to join them.
        in->read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(std::min<size_t>(capacity, 1000)));
        // A short last read sets the stream's fail state, yet gcount still reports the bytes it
        // got. The next call gets 0, which ends the stream. A file that did not open also reads as
        // 0 bytes.
        return static_cast<size_t>(in->gcount());
      },
      path);
}

// Polls every millisecond and gives up after ten seconds, so a load that never finishes fails its
// test instead of hanging the run.
bool AwaitDone(const AssetPackLoad& request) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!request.IsDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A zip with exactly these entries, for packs the writer would never make.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int code = 0;
  // ZIP_TRUNCATE discards an archive already at this path, which lets a test write several packs
  // to the same file in turn.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // ASSERT macros return from the enclosing function, so this helper has to return void. A failure
  // here ends only the helper, and the calling test carries on.
  ASSERT_NE(archive, nullptr);
  // The loop binds by reference because zip_source_buffer keeps a pointer to the bytes rather than
  // a copy. The last argument, 0, leaves ownership with the caller, so entries must stay alive
  // until zip_close.
  for (const auto& [name, bytes] : entries)
    ASSERT_GE(zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0), 0);
  // libzip reads the buffers and writes the file only now.
  ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace

TEST(AssetPack, ReadsTexturesAndTextsFromAStreamWithTheirExactContent) {
  TempDir dir;
  // Multi-byte characters, a bare LF and a CRLF, so any newline translation or re-encoding on the
  // way would change the bytes.
  const std::string text = "拳击\n第二行\r\n";
  AssetPackWriter writer;
  writer.AddTexture("ui/quad", Encode(2, 2, kPixels, false));
  writer.AddText("lang/zh", text);
  writer.AddTexture("photo", Encode(16, 16, Grey(16, 200), true), "pictures/photo.jpg");
  const std::string path = (dir.Path() / "ui.pack").string();
  writer.Save(path);

  auto request = LoadFile(path);
  ASSERT_TRUE(AwaitDone(*request));
  ASSERT_EQ(request->Error(), "");
  auto pack = request->Pack();
  ASSERT_NE(pack, nullptr);
  // Names come back in the order they were added, neither sorted nor grouped by kind: the text
  // stays between the two textures.
  EXPECT_EQ(pack->GetAllAssetNames(), (std::vector<std::string>{"ui/quad", "lang/zh", "photo"}));

  auto quad = pack->LoadTexture("ui/quad");
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->Width(), 2);
  EXPECT_EQ(quad->Height(), 2);
  EXPECT_EQ(quad->Format(), engine::TextureFormat::RGBA32);
  EXPECT_EQ(quad->Pixels(), kPixels) << "a PNG keeps every pixel and its alpha, top row first";
  EXPECT_EQ(quad->name, "ui/quad");
  // Compares the pointers: a second request returns the same object, not an equal copy.
  EXPECT_EQ(pack->LoadTexture("ui/quad"), quad) << "made once";

  auto photo = pack->LoadTexture("photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->Width(), 16);
  // Steps by whole pixels and so checks the red channel only.
  for (size_t i = 0; i < photo->Pixels().size(); i += 4) ASSERT_NEAR(photo->Pixels()[i], 200, 3) << "JPEG decodes within its loss";

  auto zh = pack->LoadText("lang/zh");
  ASSERT_NE(zh, nullptr);
  EXPECT_EQ(zh->Text(), text) << "texts keep their bytes, line ends included";
  EXPECT_EQ(pack->LoadText("ui/quad"), nullptr) << "a texture is not a text";
  EXPECT_EQ(pack->LoadTexture("missing"), nullptr);
  EXPECT_FALSE(pack->Contains("missing"));
  pack->Unload();
  // quad still holds its shared pointer here, so the pack forgets the name while the pixels live
  // on.
  EXPECT_FALSE(pack->Contains("ui/quad"));
  EXPECT_EQ(quad->Pixels(), kPixels) << "a texture handed out outlives the pack";
}

namespace {

// One broken pack. The name becomes part of the generated test's name, so it may hold only letters
// and digits, and problem is a fragment the error must contain.
struct BadPack {
  const char* name;
  std::vector<std::pair<std::string, std::string>> entries;  // empty: not a zip at all
  std::string problem;
};

class AssetPackBad : public ::testing::TestWithParam<BadPack> {};

const std::string kHead = std::string(AssetPack::kHeader) + "\n";

}  // namespace

TEST_P(AssetPackBad, FailsAsAWholeNamingThePackAndTheProblem) {
  const BadPack& c = GetParam();
  TempDir dir;
  const std::string path = (dir.Path() / "bad.pack").string();
  if (c.entries.empty())
    dir.Write("bad.pack", "PK this is not an archive at all");
  else
    WriteZip(path, c.entries);

  auto request = LoadFile(path);
  ASSERT_TRUE(AwaitDone(*request));
  EXPECT_EQ(request->Pack(), nullptr);
  // Path and problem are looked for separately, which leaves the wording around them free to
  // change.
  EXPECT_NE(request->Error().find(path), std::string::npos) << request->Error();
  EXPECT_NE(request->Error().find(c.problem), std::string::npos) << request->Error();
}

INSTANTIATE_TEST_SUITE_P(
    Packs, AssetPackBad,
    ::testing::Values(BadPack{"NotAZip", {}, "not a zip archive"},
                      BadPack{"NoManifest", {{"texts/a", "a"}}, "no entry \"manifest.txt\""},
                      BadPack{"WrongHeader", {{"manifest.txt", "some-other-pack 2\n"}}, "line 1: expected the header"},
                      BadPack{"UnknownKind", {{"manifest.txt", kHead + "sound\tbeep\tb.wav\n"}, {"b.wav", "x"}}, "line 2: unknown asset kind \"sound\""},
                      BadPack{"MissingEntry", {{"manifest.txt", kHead + "text\ta\ttexts/a\n"}}, "no entry \"texts/a\""},
                      BadPack{"TwoFields", {{"manifest.txt", kHead + "text\ta\n"}}, "line 2: expected KIND, NAME and ENTRY"},
                      BadPack{"DuplicateName",
                              {{"manifest.txt", kHead + "text\ta\tx\ntext\ta\ty\n"}, {"x", "1"}, {"y", "2"}},
                              "line 3: the name \"a\" is used twice"},
                      BadPack{"NotAPicture", {{"manifest.txt", kHead + "texture\tlogo\tlogo.png\n"}, {"logo.png", "<html>404</html>"}},
                              "not a picture: asset pack"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetPack, AReaderThatThrowsFailsTheLoadWithItsText) {
  // The bytes come only from the callback, so the path need not exist; it serves to name the pack
  // in the error. The exception is thrown during the load and must end up in Error(), with the
  // request still becoming done.
  auto request = AssetPack::LoadAsync([](uint8_t*, size_t) -> size_t { throw std::runtime_error("disk gone"); }, "/data/x.pack");
  ASSERT_TRUE(AwaitDone(*request));
  EXPECT_EQ(request->Pack(), nullptr);
  EXPECT_EQ(request->Error(), "asset pack /data/x.pack cannot be read: disk gone");
}

namespace {

// Sets the process's picture limits for one test.
class ScopedPictureLimits {
 public:
  // The old limits are saved in the initialiser list, before the body replaces them. SetCurrent
  // throws on a side below 1 without changing anything, so a failed construction leaves nothing to
  // restore.
  explicit ScopedPictureLimits(const engine::PictureLimits& limits) : saved_(engine::PictureLimits::Current()) {
    engine::PictureLimits::SetCurrent(limits);
  }
  // Runs on an early return from a failed ASSERT too, so later tests in the process do not inherit
  // the small limits.
  ~ScopedPictureLimits() { engine::PictureLimits::SetCurrent(saved_); }

 private:
  engine::PictureLimits saved_;
};

}  // namespace

TEST(AssetPack, DecodedMemoryIsBoundedCountingAnEntryEveryTimeTheManifestNamesIt) {
  TempDir dir;
  const std::vector<uint8_t> picture = Encode(16, 16, Grey(16, 9), false);  // 1,024 bytes as RGBA
  const std::string text(1000, 'x');
  // Only the pack limit changes; the sides keep their defaults. The limit bounds both the size of
  // the pack file and the total its assets decode to.
  ScopedPictureLimits limits({.maxPackBytes = 2500});
  struct Case {
    const char* name;
    std::string manifest;
    std::string problem;  // empty: the pack loads
  };
  // Two pictures use 2048 of the 2500 bytes and leave 452, too few for a third 1024, though all
  // three name one entry. In the last case 1000 + 1024 leaves 476, too few for the second 1000.
  // The manifest's own bytes are not counted.
  const std::vector<Case> cases = {
      {"two pictures fit", kHead + "texture\ta\tp.png\ntexture\tb\tp.png\n", ""},
      {"a third naming of the same picture does not",
       kHead + "texture\ta\tp.png\ntexture\tb\tp.png\ntexture\tc\tp.png\n",
       "entry \"p.png\" (manifest.txt line 4) (16x16 needs 1024 bytes, more than the 452 left of the limit)"},
      {"texts count too", kHead + "text\ta\tt.txt\ntexture\tb\tp.png\ntext\tc\tt.txt\n",
       "entry \"t.txt\" cannot be read: its 1000 bytes are more than the 476 left of the limit"},
  };
  // A file larger than the limit is refused before it is read whole.
  size_t handed = 0;
  // This reader never returns 0, so only the limit can end the load.
  auto endless = AssetPack::LoadAsync(
      [&handed](uint8_t* buffer, size_t capacity) {
        std::fill(buffer, buffer + capacity, uint8_t{'P'});
        // Written through a reference during the load, so the test reads it only after AwaitDone
        // has succeeded.
        handed += capacity;
        return capacity;
      },
      "/data/endless.pack");
  ASSERT_TRUE(AwaitDone(*endless));
  EXPECT_EQ(endless->Error(), "asset pack /data/endless.pack is larger than the limit of 2500 bytes");
  // Allows an overshoot of up to 64 KiB, since the limit can be noticed only after a piece has
  // been handed over.
  EXPECT_LE(handed, size_t{2500} + 64 * 1024);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.Path() / "many.pack").string();
    // Every pack carries both files, so the cases differ only in what the manifest names.
    WriteZip(path, {{"manifest.txt", c.manifest}, {"p.png", std::string(picture.begin(), picture.end())}, {"t.txt", text}});
    auto request = LoadFile(path);
    ASSERT_TRUE(AwaitDone(*request));
    if (c.problem.empty()) {
      EXPECT_NE(request->Pack(), nullptr) << request->Error();
    } else {
      EXPECT_EQ(request->Pack(), nullptr);
      EXPECT_NE(request->Error().find(path), std::string::npos) << request->Error();
      EXPECT_NE(request->Error().find(c.problem), std::string::npos) << request->Error();
    }
  }
}

// A stepped run waits for loads under way: Running counts one until its worker has ended.
TEST(AssetPack, RunningCountsALoadUntilItsWorkerEnds) {
  // The count covers the whole process, so the test compares with a starting value instead of
  // assuming zero.
  const int32_t before = AssetPackLoad::Running();
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  auto request = AssetPack::LoadAsync(
      [gate](uint8_t*, size_t) -> size_t {
        // Holds the load open until the test sets the promise, so the count can be checked while
        // the load is certainly unfinished. Returning 0 then ends the stream with no bytes.
        gate.wait();
        return 0;
      },
      "/data/gated.pack");
  EXPECT_EQ(AssetPackLoad::Running(), before + 1);
  open.set_value();
  ASSERT_TRUE(AwaitDone(*request));
  // A request can be done slightly before its worker stops being counted, so the fall is awaited
  // with a deadline rather than checked at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (AssetPackLoad::Running() != before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(AssetPackLoad::Running(), before);
}
