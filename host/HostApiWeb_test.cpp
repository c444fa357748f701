// The content stream, asset packs, the helper class's web loaders and web requests as the game
// layer reaches them: the stream gives the plain bytes of a stored pack and reports its reads to
// the update screen, packs load from a stream, a file or memory, the loaders' routines wait for
// their work and hand the result to the layer's callbacks on the main thread, and bad arguments
// fail in the layer with a clear exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostApiControlTestSupport.h"
#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "content/ContentSubstitution.h"
#include "engine/Log.h"
#include "engine/assets/AssetPack.h"
#include "engine/assets/ImageDecode.h"
#include "settings/DeploymentSettings.h"

using namespace tavrel::hosttest;
using tavrel::test::LogRecorder;
using Lines = std::vector<std::string>;

namespace {

constexpr int32_t kUp = 40;
constexpr int32_t kDown = 30;

std::vector<uint8_t> Picture(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 0x80);
  const std::string png = engine::EncodePng(width, height, rgba.data(), width * 4);
  return {png.begin(), png.end()};
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// A host on `platform` whose started layer is the HostControl test layer, with a pack of one
// picture and one text written plain ("plain.pack") and stored through table B's inverse
// ("stored.pack"), as the publisher stores content.
class LayerWeb : public LayerHost {
 public:
  explicit LayerWeb(int platform = 1) : LayerHost("HostControl", platform) {
    engine::AssetPackWriter writer;
    writer.AddTexture("ui/logo", Picture(3, 2));
    writer.AddText("lang/zh", "出拳");
    writer.Save(Plain().string());
    plain = ReadAll(Plain());
    std::vector<uint8_t> stored = plain;
    const auto inverse = Tavrel::InvertTable(Common::DeploymentSettings::Current().tableB);
    Tavrel::SubstituteInPlace(*inverse, Tavrel::SubstitutionWindows::For(static_cast<int64_t>(stored.size()), kUp, kDown), 0, stored);
    WriteAll(Stored(), stored);
  }
  fs::path Plain() const { return Data() / "plain.pack"; }
  fs::path Stored() const { return Data() / "stored.pack"; }
  int32_t Length() const { return static_cast<int32_t>(plain.size()); }
  std::vector<uint8_t> plain;
};

const std::string kDescribed = "[ui/logo,lang/zh] logo=3x2 text=出拳 textAsTexture=True none=True contains=True textAlive=True nullName=name";

TEST(HostApiWeb, TheContentStreamGivesThePlainBytesOfAStoredPackInAnyReadOrder) {
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  ASSERT_NE(ReadAll(layer.Stored()), layer.plain) << "the stored pack differs from the plain one";
  const std::string plain = Base64(layer.plain) + " length=" + std::to_string(layer.plain.size()) + " canWrite=False";
  EXPECT_EQ(layer.Call("ReadStream", layer.Stored().string(), kUp, kDown, layer.Length(), 32), plain);
  EXPECT_EQ(layer.Call("ReadStreamOnThread", layer.Stored().string(), kUp, kDown, layer.Length(), 7), plain) << "any thread may read a stream";
  const auto reports = layer.w.Screen()->ProgressOf(layer.Stored().string());
  ASSERT_FALSE(reports.empty()) << "the reads report to the update screen";
  EXPECT_EQ(reports.back().fraction, 1.0f);
}

TEST(HostApiWeb, APackLoadsFromTheContentStreamAPlainStreamAFileAndMemory) {
  LogRecorder log;
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  const size_t mark = log.Entries().size();
  EXPECT_EQ(layer.Call("LoadStreamPack", layer.Stored().string(), kUp, kDown, layer.Length()),
            "loading; a read meanwhile: FileStreamEx: an asset pack load is reading the stream");
  EXPECT_EQ(layer.Call("LoadPlainPack", layer.Plain().string()), "loading");
  ASSERT_TRUE(layer.w.StepUntil([&] { return RecorderLines(log, mark).size() >= 2; }));
  Lines lines = RecorderLines(log, mark);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Lines{"pack " + layer.Stored().string() + " " + kDescribed, "plain pack " + layer.Plain().string() + " " + kDescribed}));

  EXPECT_EQ(layer.Call("PackFromFile", layer.Plain().string()), layer.Plain().string() + " " + kDescribed);
  EXPECT_EQ(layer.Call("PackFromMemory", layer.Plain().string()), "a pack in memory " + kDescribed);
  EXPECT_EQ(layer.Call("PackFromFile", layer.Stored().string()), "null") << "a stored pack read as it is does not unpack";
  EXPECT_EQ(log.Count(engine::LogType::Error, "AssetBundle: "), 1) << "and says why";
  EXPECT_EQ(layer.Call("PackFromFile", (layer.Data() / "none.pack").string()), "null");
  EXPECT_EQ(log.Count(engine::LogType::Error, "none.pack cannot be read"), 1);
}

TEST(HostApiWeb, LoadersHandTheirResultsToTheLayersCallbacksAndAThrowingOneIsLogged) {
  LogRecorder log;
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  const fs::path answer = layer.Data() / "answer.json";
  WriteAll(answer, {'{', '}'});
  WriteAll(layer.Data() / "logo.png", Picture(4, 5));
  const std::string base = "file://" + layer.Data().string();
  const size_t mark = log.Entries().size();
  EXPECT_EQ(layer.Call("Http", base + "/answer.json", false), "asked");
  EXPECT_EQ(layer.Call("Http", base + "/missing.json", true), "asked");
  EXPECT_EQ(layer.Call("Texture", base + "/logo.png"), "asked");
  EXPECT_EQ(layer.Call("Texture", base + "/answer.json"), "asked");
  EXPECT_EQ(layer.Call("Request", base + "/answer.json"), "sent");
  // A web time source whose answers carry no date: the vendor location fails at its first step.
  Common::DeploymentSettings settings = Common::DeploymentSettings::Current();
  settings.webTimeSource = base + "/answer.json";
  Common::DeploymentSettings::SetCurrent(settings);
  EXPECT_EQ(layer.Call("Quenda"), "asked");
  ASSERT_TRUE(layer.w.StepUntil([&] { return RecorderLines(log, mark).size() >= 8; }));
  layer.w.Step(3);
  Lines lines = RecorderLines(log, mark);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Lines{
                       "http False file not found: " + layer.Data().string() + "/missing.json",
                       "http True {}",
                       "quenda error 没有获取到key为DATE对应的Value值...",
                       "request 200 error=none text={} bytes=2 progress=1 length=2",
                       "texture False null",
                       "texture True 4x5",
                       "texture routine went on",
                       "texture routine went on",
                   }));
  const auto entries = log.Entries();
  const auto failure = std::find_if(entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end(),
                                    [](const auto& e) { return e.message.find("http callback failed") != std::string::npos; });
  ASSERT_NE(failure, entries.end()) << "the throwing callback is logged";
  EXPECT_EQ(failure->type, engine::LogType::Exception);
  EXPECT_NE(failure->stackTrace.find("HFHotFixMgr"), std::string::npos) << "with its managed trace: " << failure->stackTrace;
  EXPECT_EQ(log.Count(engine::LogType::Exception, "quenda failure action failed"), 1);
}

TEST(HostApiWeb, BadArgumentsFailInTheLayerWithAClearException) {
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  layer.Call("UsePack", layer.Plain().string());
  ExpectEachFails(layer, {
      {"stream of no file", "System.IO.FileNotFoundException", "eight.bin.missing"},
      {"stream of no path", "System.ArgumentNullException", "path"},
      {"stream of no mode", "System.ArgumentOutOfRangeException", "FileStreamEx: 9 is no file mode"},
      {"stream of negative windows", "System.ArgumentOutOfRangeException", "cannot be negative"},
      {"read past the buffer", "System.ArgumentOutOfRangeException", ""},
      {"read of a negative count", "System.ArgumentOutOfRangeException", ""},
      {"read into null", "System.ArgumentNullException", "buffer"},
      {"read after close", "System.ObjectDisposedException", "FileStreamEx"},
      {"seek before the start", "System.ArgumentException", ""},
      {"write", "System.NotSupportedException", "FileStreamEx does not write"},
      {"stream of a made-up number", "System.ArgumentException", "123456789012 is no number the host handed out"},
      {"load of no stream", "System.ArgumentNullException", "fileStream"},
      {"pack of no path", "System.ArgumentNullException", "path"},
      {"pack after unload", "System.ObjectDisposedException", "the pack was unloaded"},
      {"request of no scheme", "System.ArgumentException", "WebRequest: "},
      {"request with a line break", "System.ArgumentException", "WebRequest: "},
      {"request of no method", "System.ArgumentException", "\"GE T\" is not an HTTP method"},
      {"header that adds a header", "System.ArgumentException", "WebRequest: "},
      {"body past the bound", "System.ArgumentOutOfRangeException", "larger than the 67108864 bytes a request may send"},
      {"sent twice", "System.InvalidOperationException", "the request was sent already"},
      {"request after dispose", "System.ObjectDisposedException", "WebRequest"},
      {"request from another thread", "System.InvalidOperationException", "Engine.WebRequest.NativeCreate may be called from the main thread only"},
      {"web call of no url", "System.ArgumentNullException", "url"},
      {"texture of no url", "System.ArgumentNullException", "sp_url"},
      {"routine from another thread", "System.InvalidOperationException", "Common.HostRoutine.NativeStart may be called from the main thread only"},
  });
}

}  // namespace
