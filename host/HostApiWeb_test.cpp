// The content stream, asset packs, the helper class's web loaders and web requests as the game
// layer reaches them: the stream gives the plain bytes of a stored pack and reports its reads to
// the update screen, packs load from a stream, a file or memory, the loaders' routines wait for
// their work and hand the result to the layer's callbacks on the main thread, and bad arguments
// fail in the layer with a clear exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FaultServer.h"

#include "HostApiControlTestSupport.h"
#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "content/ContentSubstitution.h"
#include "engine/Log.h"
#include "engine/assets/AssetPack.h"
#include "engine/WebRequest.h"
#include "engine/assets/ImageDecode.h"
#include "engine/web/CurlTransport.h"
#include "host/HostSettings.h"
#include "settings/DeploymentSettings.h"

using namespace tavrel::hosttest;
using tavrel::test::FaultServer;
using tavrel::test::LogRecorder;
using Lines = std::vector<std::string>;

namespace {

// These two numbers, together with the file's length, fix which bytes of the stored pack are
// substituted. The fixture passes them when it writes "stored.pack" and the tests pass them again
// when the layer opens the stream, so both sides must use the same pair or the bytes would not
// come back plain.
constexpr int32_t kUp = 40;
constexpr int32_t kDown = 30;

// Encodes a picture of one colour, 0x80 in all four channels, as PNG bytes; the row stride is
// width * 4, so a 3x2 picture is 24 bytes of pixels in rows of 12. The tests look at its size, not
// its colours. A PNG starts with the byte 0x89, which cannot start a UTF-8 character, and so the
// text loader is expected to fail at byte 0.
std::vector<uint8_t> Picture(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 0x80);
  const std::string png = engine::EncodePng(width, height, rgba.data(), width * 4);
  return {png.begin(), png.end()};
}

// Turns bytes into text that can be compared with what the layer returns, three bytes to four
// digits. One leftover byte gives two digits and "==": 0x4D becomes n = 0x4D0000, whose top two
// groups of six bits are 19 and 16, so the result is "TQ==". No bytes give an empty text.
std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as zero, so the last group can be packed like a full one without
    // reading outside the vector; the '=' tests below then hide the digits that came from those
    // zeros.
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
  // The order matters: the plain pack is saved first and read back, and the stored one is made
  // from those very bytes. Both files therefore have the same length and differ by the
  // substitution alone.
  explicit LayerWeb(int platform = 1) : LayerHost("HostControl", platform) {
    engine::AssetPackWriter writer;
    // The size 3x2 is relied on elsewhere: kDescribed expects "logo=3x2", and the hostile answer
    // test sets its picture limit to exactly this size.
    writer.AddTexture("ui/logo", Picture(3, 2));
    writer.AddText("lang/zh", "出拳");
    writer.Save(Plain().string());
    plain = ReadAll(Plain());
    std::vector<uint8_t> stored = plain;
    // Storing uses the inverse so that table B itself undoes it: if B maps 5 to 9, the inverse
    // writes a plain 9 as 5, and B turns that 5 back into 9.
    const auto inverse = Tavrel::InvertTable(Common::DeploymentSettings::Current().tableB);
    // The windows are computed from the size of the whole file, which is why the tests give the
    // layer Length() besides the two numbers.
    Tavrel::SubstituteInPlace(*inverse, Tavrel::SubstitutionWindows::For(static_cast<int64_t>(stored.size()), kUp, kDown), 0, stored);
    WriteAll(Stored(), stored);
  }
  fs::path Plain() const { return Data() / "plain.pack"; }
  fs::path Stored() const { return Data() / "stored.pack"; }
  // Narrowed to 32 bits for the layer's calls; the packs written here are far below that range.
  int32_t Length() const { return static_cast<int32_t>(plain.size()); }
  // The exact bytes of "plain.pack", kept as the expected content of each read and as the source
  // of the larger and damaged packs.
  std::vector<uint8_t> plain;
};

// What the layer writes about the fixture's pack once it is open. Each way of loading is compared
// with this one text, so a route that lost an entry or decoded it differently would show.
const std::string kDescribed = "[ui/logo,lang/zh] logo=3x2 text=出拳 textAsTexture=True none=True contains=True textAlive=True nullName=name";

TEST(HostApiWeb, TheContentStreamGivesThePlainBytesOfAStoredPackInAnyReadOrder) {
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  // Guards the test itself: if the substitution had changed nothing, the reads below would give
  // the right bytes even with a stream that undoes nothing.
  ASSERT_NE(ReadAll(layer.Stored()), layer.plain) << "the stored pack differs from the plain one";
  const std::string plain = Base64(layer.plain) + " length=" + std::to_string(layer.plain.size()) + " canWrite=False";
  EXPECT_EQ(layer.Call("ReadStream", layer.Stored().string(), kUp, kDown, layer.Length(), 32), plain);
  EXPECT_EQ(layer.Call("ReadStreamOnThread", layer.Stored().string(), kUp, kDown, layer.Length(), 7), plain) << "any thread may read a stream";
  // Progress is looked up by the file's path, the same text the layer opened the stream with.
  const auto reports = layer.w.Screen()->ProgressOf(layer.Stored().string());
  // An assertion that ends the test, because back() on an empty list is undefined.
  ASSERT_FALSE(reports.empty()) << "the reads report to the update screen";
  EXPECT_EQ(reports.back().fraction, 1.0f);
}

TEST(HostApiWeb, APackLoadsFromTheContentStreamAPlainStreamAFileAndMemory) {
  LogRecorder log;
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  // Remembers how many log entries there are before the calls, so that RecorderLines(log, mark)
  // leaves out what the layer's start wrote.
  const size_t mark = log.Entries().size();
  // The returned text covers two things: the load was started without waiting for it, and a read
  // of the same stream during the load was refused, since both would move one read position.
  EXPECT_EQ(layer.Call("LoadStreamPack", layer.Stored().string(), kUp, kDown, layer.Length()),
            "loading; a read meanwhile: FileStreamEx: an asset pack load is reading the stream");
  EXPECT_EQ(layer.Call("LoadPlainPack", layer.Plain().string()), "loading");
  // Both loads end some frames later, each with one line, so frames are stepped until two lines
  // are there.
  ASSERT_TRUE(layer.w.StepUntil([&] { return RecorderLines(log, mark).size() >= 2; }));
  Lines lines = RecorderLines(log, mark);
  // Which load ends first is not fixed. Sorting puts "pack ..." before "plain pack ..." whatever
  // the order was.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Lines{"pack " + layer.Stored().string() + " " + kDescribed, "plain pack " + layer.Plain().string() + " " + kDescribed}));

  // From here on the pack is opened within the call, so its description is the return value and no
  // frames are stepped.
  EXPECT_EQ(layer.Call("PackFromFile", layer.Plain().string()), layer.Plain().string() + " " + kDescribed);
  EXPECT_EQ(layer.Call("PackFromMemory", layer.Plain().string()), "a pack in memory " + kDescribed);
  EXPECT_EQ(layer.Call("PackFromFile", layer.Stored().string()), "null") << "a stored pack read as it is does not unpack";
  // Counted before the missing file is tried, so the one error belongs to the stored pack.
  EXPECT_EQ(log.Count(engine::LogType::Error, "AssetBundle: "), 1) << "and says why";
  EXPECT_EQ(layer.Call("PackFromFile", (layer.Data() / "none.pack").string()), "null");
  EXPECT_EQ(log.Count(engine::LogType::Error, "none.pack cannot be read"), 1);
}

// The layer's plain file stream is read by the host within the pack limit, never copied into
// the layer's memory whole first: a file past the limit is refused by its size, the limit a
// setting.
TEST(HostApiWeb, APackFileStreamPastThePackLimitIsRefusedByItsSize) {
  LogRecorder log;
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  // The settings are shared by the whole process; this copy is what the last line of the test puts
  // back.
  const Common::DeploymentSettings before = Common::DeploymentSettings::Current();
  Common::DeploymentSettings bounded = before;
  bounded.packLimitMib = 1;
  Tavrel::ApplyDeploymentSettings(bounded);
  const fs::path huge = layer.Data() / "huge.pack";
  std::vector<uint8_t> bytes = layer.plain;
  // resize() sets the total size, so the file is 2097153 bytes, about twice the limit of 1048576.
  // The pack's own bytes stay unchanged at the front, followed by zeros.
  bytes.resize((2 << 20) + 1);  // a pack with 2 MiB of padding behind it
  WriteAll(huge, bytes);
  const size_t mark = log.Entries().size();
  EXPECT_EQ(layer.Call("LoadPlainPack", huge.string()), "loading");
  // Started while the refused load may still be under way, so the test also shows that one refusal
  // does not disturb the other load.
  EXPECT_EQ(layer.Call("LoadPlainPack", layer.Plain().string()), "loading") << "a pack within the limit still loads";
  const std::string refused = "asset pack " + huge.string() + " is larger than the limit of 1048576 bytes";
  // Waits for the warning and for the line of the good pack, as either may come first.
  ASSERT_TRUE(layer.w.StepUntil([&] { return log.Count(engine::LogType::Warning, refused) == 1 && !RecorderLines(log, mark).empty(); }));
  // A few more frames give the oversized pack the chance to report itself as loaded after all; the
  // comparison below would then find a second line.
  layer.w.Step(3);
  EXPECT_EQ(RecorderLines(log, mark), Lines{"plain pack " + layer.Plain().string() + " " + kDescribed});
  Tavrel::ApplyDeploymentSettings(before);
}

TEST(HostApiWeb, LoadersHandTheirResultsToTheLayersCallbacksAndAThrowingOneIsLogged) {
  LogRecorder log;
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  const fs::path answer = layer.Data() / "answer.json";
  // Two bytes, "{}". They come back below as "http True {}" and as bytes=2 and length=2 of the
  // request.
  WriteAll(answer, {'{', '}'});
  WriteAll(layer.Data() / "logo.png", Picture(4, 5));
  // File URLs let the loaders run through their whole path without a server.
  const std::string base = "file://" + layer.Data().string();
  const size_t mark = log.Entries().size();
  EXPECT_EQ(layer.Call("Http", base + "/answer.json", false), "asked");
  EXPECT_EQ(layer.Call("Http", base + "/missing.json", true), "asked");
  EXPECT_EQ(layer.Call("Texture", base + "/logo.png"), "asked");
  // A file that can be read but is not a picture: the bytes arrive, decoding fails, and the
  // callback gets "texture False null".
  EXPECT_EQ(layer.Call("Texture", base + "/answer.json"), "asked");
  EXPECT_EQ(layer.Call("Request", base + "/answer.json"), "sent");
  // A web time source whose answers carry no date: the vendor location fails at its first step.
  Common::DeploymentSettings settings = Common::DeploymentSettings::Current();
  // A local file is answered without headers, so the step that looks for DATE has nothing to find
  // and the error text below names that key.
  settings.webTimeSource = base + "/answer.json";
  Common::DeploymentSettings::SetCurrent(settings);
  EXPECT_EQ(layer.Call("Quenda"), "asked");
  // Eight lines are expected in all, and "texture routine went on" is two of them: the routine
  // continues after the failed picture as well as after the good one.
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
  // The search starts at the mark, so an exception logged while the layer started cannot be taken
  // for this one.
  const auto failure = std::find_if(entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end(),
                                    [](const auto& e) { return e.message.find("http callback failed") != std::string::npos; });
  // Must end the test when nothing was found, because the lines below read through the iterator.
  ASSERT_NE(failure, entries.end()) << "the throwing callback is logged";
  EXPECT_EQ(failure->type, engine::LogType::Exception);
  EXPECT_NE(failure->stackTrace.find("HFHotFixMgr"), std::string::npos) << "with its managed trace: " << failure->stackTrace;
  EXPECT_EQ(log.Count(engine::LogType::Exception, "quenda failure action failed"), 1);
}

namespace {

// What the layer's loaders got from one hostile answer; "$U" stands for its URL.
struct LayerFault {
  // Shown by SCOPED_TRACE when an expectation fails, so the case can be told from the others.
  const char* name;
  // What the server does for this case. Its location may hold "$U" too, which is how a route
  // redirects to itself.
  FaultServer::Route route;
  Lines recs;           // the layer's lines; one ending in "*" stands for any line that starts so
  std::string error;    // the helper's LoadBytes warning, exactly; empty: it handed the bytes on
  std::string picture;  // what follows "GetTexture: no picture: " in GetTexture's warning; empty: none
  std::string warning = {};  // a part of one more warning
  int loadTimeout = 0;       // seconds of the settings' load time limit; 0: the default
  // For the load time limit of 1 s, 20 frames of 0.05 s add up to the whole limit, where frames of
  // 0.001 s would need 1000.
  double frame = 0.001;      // seconds a frame
};

// Replaces each "$U", searching from the start again after every replacement. The URL itself must
// not contain "$U", or the loop would find it again without end.
std::string WithUrl(std::string text, const std::string& url) {
  for (size_t at; (at = text.find("$U")) != std::string::npos;) text.replace(at, 2, url);
  return text;
}

}  // namespace

// The game layer's loaders against a server that misbehaves, through the host interface: each
// fault reaches the layer as its member's failure (a false callback, an error text, no bytes, no
// pack) and leaves a warning that names the URL; nothing half-arrived passes for content. Answers
// kept in memory are bounded by the settings' body limit (1 MiB here) and, for a body that
// trickles in, by their load time limit. Frames of a millisecond, so the time-outs that end a
// stall are the transport's, on the clock; longer ones where the load time limit is tried.
TEST(HostApiWeb, EveryLoaderOfTheLayerEndsAHostileAnswerAsAFailureItCanSee) {
  LogRecorder log;
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  // The short stall limit keeps the stall case quick, and it is the "0.2 s" in the expected
  // message.
  engine::web::InstallCurlTransport({.stallTimeoutSeconds = 0.2});
  const Common::DeploymentSettings before = Common::DeploymentSettings::Current();
  Common::DeploymentSettings bounded = before;
  bounded.webBodyLimitMib = 1;
  // The picture of 3x2 just fits, while the 4x2 one is a pixel too wide, so the limit is tried on
  // both sides.
  bounded.pictureMaxWidth = 3;  // the pack's picture is 3x2
  bounded.pictureMaxHeight = 2;
  Tavrel::ApplyDeploymentSettings(bounded);
  FaultServer fault;
  const std::vector<uint8_t> picture = Picture(3, 2), tooLarge = Picture(4, 2);
  const std::string pack(layer.plain.begin(), layer.plain.end());
  const std::string size = std::to_string(pack.size());
  // The server announces the whole pack and closes after pack.size() / 2 bytes. The rest is
  // written as a subtraction because of odd sizes: of 1001 bytes 500 are sent and 501 are missing.
  const std::string cut = "transfer closed with " + std::to_string(pack.size() - pack.size() / 2) + " bytes remaining to read: $U";
  const std::string toFile = "redirect to a scheme other than http and https refused (file:///etc/passwd): $U";
  // The location holds the byte 0xFF, which is not UTF-8; the message is expected to carry the
  // replacement character U+FFFD in its place.
  const std::string toFtp = "redirect to a scheme other than http and https refused (ftp://127.0.0.1/\uFFFD.png): $U";
  const std::string loop = "Maximum (10) redirects followed: $U";
  const std::string stall = "transfer stalled: no data for 0.2 s: $U";
  // The body is (1 << 20) + 1 = 1048577 bytes, one more than allowed, and is refused by the
  // announced length rather than after it has been read.
  const std::string limit = "the answer announces a body of 1048577 bytes, more than the 1048576 bytes a body kept in memory may have: $U";
  const std::string noPicture = "fetch texture False null";
  const std::string late = "request timed out after 1 s: $U";
  // Each case gives its expected lines in any order, since both sides are sorted. Where the
  // LoadBytes warning is given, no "fetch bytes" line is listed: that loader handed on nothing.
  // The good picture is the one case without a picture warning. Fields left off at the end of a
  // case keep their defaults, so the last case alone changes the load time limit and the frame
  // length.
  const std::vector<LayerFault> cases = {
      {"a picture",
       {.body = std::string(picture.begin(), picture.end())},
       {"fetch bytes " + std::to_string(picture.size()), "fetch http False the answer holds bytes that are not UTF-8 at byte 0 *",
        "fetch request 200 error=none bytes=" + std::to_string(picture.size()) + " text=*", "fetch texture True 3x2"},
       "", "", "asset pack a stream is not a zip archive"},
      {"a picture past the size limit",
       {.body = std::string(tooLarge.begin(), tooLarge.end())},
       {"fetch bytes " + std::to_string(tooLarge.size()), "fetch http False the answer holds bytes that are not UTF-8 at byte 0 *",
        "fetch request 200 error=none bytes=" + std::to_string(tooLarge.size()) + " text=*", noPicture},
       "", "not a picture: $U (4x2 is larger than the limit of 3x2)"},
      {"a pack sent slowly",
       {.mode = FaultServer::Mode::SlowBody, .body = pack, .chunkBytes = 256, .chunkMillis = 2},
       {"fetch bytes " + size, "fetch http False the answer holds bytes that are not UTF-8 at byte *", "fetch pack [ui/logo,lang/zh]",
        "fetch request 200 error=none bytes=" + size + " text=*", noPicture},
       "", "not a picture: $U", "Http_GetInfo: the answer holds bytes that are not UTF-8 at byte "},
      {"an error page sent as 200",
       {.mode = FaultServer::Mode::Answer, .body = "<html>503: try later</html>", .status = 200},
       {"fetch bytes 27", "fetch http True length=27", "fetch request 200 error=none bytes=27 text=27", noPicture},
       "", "not a picture: $U", "asset pack a stream is not a zip archive"},
      {"a pack cut short",
       {.mode = FaultServer::Mode::ShortBody, .body = pack, .cutAt = pack.size() / 2},
       {"fetch http False " + cut, "fetch request 200 error=" + cut + " bytes=0 text=0", noPicture}, cut, cut, "WebRequest: " + cut},
      {"not modified",
       {.mode = FaultServer::Mode::Answer, .status = 304},
       {"fetch http False ", "fetch request 304 error=none bytes=0 text=0", noPicture}, "answer 304 carries no content: $U", "answer 304 instead of 200: $U"},
      {"a redirect to a file URL",
       {.mode = FaultServer::Mode::Redirect, .location = "file:///etc/passwd"},
       {"fetch http False " + toFile, "fetch request 302 error=" + toFile + " bytes=0 text=0", noPicture}, toFile, toFile, "WebRequest: " + toFile},
      {"a redirect to another scheme, named in bytes that are not UTF-8",
       {.mode = FaultServer::Mode::Redirect, .location = "ftp://127.0.0.1/\xff.png"},
       {"fetch http False " + toFtp, "fetch request 302 error=" + toFtp + " bytes=0 text=0", noPicture}, toFtp, toFtp, "WebRequest: " + toFtp},
      {"a redirect loop",
       {.mode = FaultServer::Mode::Redirect, .location = "$U"},
       {"fetch http False " + loop, "fetch request 302 error=" + loop + " bytes=0 text=0", noPicture}, loop, loop, "WebRequest: " + loop},
      {"a stall",
       {.mode = FaultServer::Mode::Stall, .body = pack, .cutAt = 100},
       {"fetch http False " + stall, "fetch request 200 error=" + stall + " bytes=0 text=0", noPicture}, stall, stall, "WebRequest: " + stall},
      {"a body past the limit",
       {.body = std::string((1 << 20) + 1, 'h')},
       {"fetch http False " + limit, "fetch request 200 error=" + limit + " bytes=0 text=0", noPicture}, limit, limit, "WebRequest: " + limit},
      {"a body trickled past the load time limit",
       {.mode = FaultServer::Mode::SlowBody, .body = pack, .chunkBytes = 1, .chunkMillis = 20},
       {"fetch http False Request timeout", "fetch request 0 error=" + late + " bytes=0 text=0", noPicture}, late, late,
       "web load ended: $U ran past the 1 s a load kept in memory may take", 1, 0.05},
  };
  for (const LayerFault& c : cases) {
    SCOPED_TRACE(c.name);
    // The position in the list becomes the path, so the third case is served at "/2". With a URL
    // for each case, a message can be matched to the case it came from.
    const std::string path = "/" + std::to_string(&c - cases.data());
    const std::string url = fault.Url(path);
    FaultServer::Route route = c.route;
    // Done on the copy, as the cases are const and the URL is known only now; for the redirect
    // loop it makes the route point at itself.
    route.location = WithUrl(route.location, url);
    fault.SetRoute(path, route);
    Lines expected;
    for (const std::string& line : c.recs) expected.push_back(WithUrl(line, url));
    std::sort(expected.begin(), expected.end());
    const size_t mark = log.Entries().size();
    // Gives the layer's lines since the mark in a form that can be compared with ==: a line that
    // starts like an expected one ending in "*" is replaced by that pattern, and the result is
    // sorted. A line no pattern fits stays as it is and shows up in the failure.
    auto got = [&] {
      Lines lines = RecorderLines(log, mark);
      for (std::string& line : lines)
        for (const std::string& pattern : expected)
          if (pattern.back() == '*' && line.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0) line = pattern;
      std::sort(lines.begin(), lines.end());
      return lines;
    };
    // Looks at warnings since the mark only, either for the whole message or for a part of it.
    auto warned = [&](const std::string& text, bool exactly) {
      const auto entries = log.Entries();
      return std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end(), [&](const auto& e) {
        return e.type == engine::LogType::Warning && (exactly ? e.message == text : e.message.find(text) != std::string::npos);
      });
    };
    const std::string error = WithUrl(c.error, url);
    const std::string warning = WithUrl(c.warning, url);
    // The lines and the warnings do not come at one moment, so the wait ends when enough lines and
    // each warning the case names are there. The picture warning is checked after the wait.
    auto ended = [&] { return got().size() >= expected.size() && (error.empty() || warned(error, true)) && (warning.empty() || warned(warning, false)); };
    // Starts from the bounded settings in each round, so the shorter load time limit of one case
    // does not carry over to the next.
    Common::DeploymentSettings limited = bounded;
    if (c.loadTimeout > 0) limited.webLoadTimeoutSeconds = c.loadTimeout;
    Tavrel::ApplyDeploymentSettings(limited);
    ASSERT_EQ(layer.Call("Fetch", url), "fetching");
    // A limit in real time: if a loader never answers, the loop ends and the comparison below
    // reports what is missing, instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
      layer.w.Step(1, c.frame);
      // The transport's time-outs run on the clock, not on the stepped frames, so real time has to
      // pass between the frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    layer.w.Step(20, 0.001);  // nothing more arrives a moment later
    EXPECT_EQ(got(), expected);
    if (!error.empty()) {
      EXPECT_TRUE(warned(error, true)) << "the helper's LoadBytes warns: " << error;
    }
    // Compares in both directions. With an expected text the warning must be there; without one,
    // the bare prefix is searched for, so any picture warning at all fails the case.
    EXPECT_EQ(warned("GetTexture: no picture: " + WithUrl(c.picture, url), false), !c.picture.empty()) << c.picture;
    if (!warning.empty()) {
      EXPECT_TRUE(warned(warning, false)) << warning;
    }
  }
  Tavrel::ApplyDeploymentSettings(before);
}

TEST(HostApiWeb, BadArgumentsFailInTheLayerWithAClearException) {
  LayerWeb layer;
  ASSERT_TRUE(layer.started);
  layer.Call("UsePack", layer.Plain().string());
  // Each row gives the name of a case in the layer, the managed exception it must end in and a
  // text from its message. The made-up number lies far above the handles given out so far, so it
  // is refused as an ArgumentException, while closed or disposed objects give
  // ObjectDisposedException. The body bound of 67108864 bytes is 64 MiB.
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
