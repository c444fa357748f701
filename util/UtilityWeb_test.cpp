// The web and asset loaders against nginx (http and https) and the fault server standing in for
// the web API, the web time source and the vendor resource service: what each hands its
// callbacks, what the servers saw, the files written, and the log lines of every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "content/FileStreamEx.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "engine/assets/AssetPack.h"
#include "engine/src/assets/PictureTestSupport.h"
#include "engine/src/web/WebTestContent.h"
#include "engine/ui/Texture.h"
#include "engine/web/CurlTransport.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"
#include "util/UtilityScript.h"

using Common::AppConfig;
using Common::BuildChannel;
using Common::UtilityScript;
using Common::UtilityWeb;
using tavrel::test::EngineHarness;
using tavrel::test::FaultServer;
using tavrel::test::LogRecorder;
using tavrel::test::ReadFile;
using tavrel::test::web::Content;
using tavrel::test::web::Sha256;
using Mode = FaultServer::Mode;
namespace fs = std::filesystem;

namespace {

// 2x2 RGBA: red, green / blue, half-transparent white.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d"
    "\x24\x00\x00\x00\x13\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x0c\x81\x34\x08\x34\x00\x00\x49\x49\x09\x78\x28\xa0\xdb\x77"
    "\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    76);
// Four bytes per pixel, rows from the top, so 2 x 2 x 4 = 16 bytes. The last pixel keeps 255 in
// its colour bytes beside alpha 128: a decoder that multiplied colour by alpha would give about
// 128 there and fail the comparisons in the picture and asset pack tests.
const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
// The same picture behind a header that claims 100000x100000 pixels (40 GB as RGBA).
const std::string kBombPng = std::string(
                                 "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00"
                                 "\x00\x00\xa8\x52\x0b\xc8",
                                 33) +
                             kPng.substr(33);
// The signatures expected by the two vendor tests were computed over this exact text, so a change
// here means computing both again.
const std::string kSigningKey = "0123456789abcdef0123456789abcdef";
// A host name the resolver refuses before it asks any DNS server (a label over 63 characters).
const std::string kUnresolvable = "http://" + std::string(64, 'q') + ".invalid/x";

// Base of the loader tests: a running engine, a local fault server as web time source and vendor
// service, a log recorder, and a helper component that advances the routines. A test sets its
// routes, starts a loader with Run, steps frames with StepUntil until a callback has fired, then
// compares what was handed over, what the server saw and what was logged.
class UtilityWebTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Installing a transport with default options here keeps options chosen by an earlier test,
    // such as a CA bundle or a short stall time, out of the next one. Tests that need their own
    // call Install again.
    Install();
    helper = engine::GameObject::Create("Helpers")->AddComponent<Common::CoroutineHelper>();
    Common::DeploymentSettings settings;
    // Both service addresses lead to the fault server, so no test here needs the real time source
    // or vendor service. The vendor base is the bare server URL, to which the loader adds its
    // "/morvick/sdk/resource" path and the query.
    settings.webTimeSource = fault.Url("/time");
    settings.vendorServiceBase = fault.Url("");
    settings.vendorSigningKey = Common::Secret(kSigningKey);
    Common::DeploymentSettings::SetCurrent(settings);
  }
  void TearDown() override {
    // These settings are static and outlive the fixture, so whatever a test changed is put back
    // here. The build channel matters most: the vendor location tests expect the Android version
    // file without choosing a channel themselves.
    AppConfig::IsLog = false;
    AppConfig::ShowVer.clear();
    AppConfig::ResVer.clear();
    AppConfig::SetBuildChannel(BuildChannel::QuendaAndroid);
  }
  void Install(engine::web::CurlOptions options = {}) { engine::web::InstallCurlTransport(options); }
  // The loaders merely build a routine, so a test has to hand it to a component and then step the
  // engine. GetWebTimeStamp and GetQuendaResURL start their own routines and are called without
  // this.
  void Run(engine::Routine routine) { helper->DoCoroutine(std::move(routine)); }
  // Returns whether `done` came true. Tests wrap it in ASSERT_TRUE so that a load that did not end
  // stops the test there, before it reads results that are not set.
  bool StepUntil(const std::function<bool()>& done) { return tavrel::test::web::StepUntil(harness.Engine(), done); }
  // Nothing in the fixture listens on this port, so a connection is refused at once and the test
  // need not wait for a time-out.
  std::string RefusedUrl() const { return "http://127.0.0.1:" + std::to_string(refusedPort) + "/x"; }

  // Declared first, so it is built before the server and the log recorder and destroyed after
  // them.
  EngineHarness harness;
  FaultServer fault;
  LogRecorder log;
  Common::CoroutineHelper* helper = nullptr;
  const int refusedPort = tavrel::test::FreeLoopbackPort();
};

// What a loader handed its callbacks.
struct Outcome {
  // Optionals keep an empty text apart from no call at all: a callback that got "" still makes
  // Done() true, which a plain string tested for emptiness could not show.
  std::optional<std::string> value;  // success
  std::optional<std::string> error;  // failure
  bool Done() const { return value || error; }
};

}  // namespace

// ---- bytes and text ------------------------------------------------------------------------

namespace {

// One source for the byte and text loaders. The URL is a function of the fixture because server
// ports and the persistent folder are known only while a test runs; it may also set up the route
// it names.
struct LoadCase {
  const char* name;
  std::function<std::string(UtilityWebTest&)> url;
  std::optional<std::string> text;  // the body on success
  std::string error;                // part of the error text otherwise
};

// GoogleTest finds this overload through the type's namespace and prints the case name in failure
// messages; without it the parameter would appear as a dump of its raw bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class UtilityWebLoad : public UtilityWebTest, public ::testing::WithParamInterface<LoadCase> {};

}  // namespace

// Runs both loaders on the same URL at the same time and expects the same outcome from both:
// either the exact body, or one error text that also reaches the log.
TEST_P(UtilityWebLoad, LoadsBytesAndTextOrReportsWhyNot) {
  const LoadCase& c = GetParam();
  // Written for every case, though just the two local file cases read it. The three mark bytes in
  // front must come back in the bytes and in the text.
  harness.Persistent().Write("bom.txt", "\xEF\xBB\xBFline one\n");
  const std::string url = c.url(*this);
  Outcome bytes, text;
  Run(UtilityWeb::LoadBytes(
      url, [&](const std::vector<uint8_t>& body) { bytes.value = std::string(body.begin(), body.end()); }, [&](const std::string& e) { bytes.error = e; }));
  Run(UtilityWeb::LoadFileContent(url, [&](const std::string& body) { text.value = body; }, [&](const std::string& e) { text.error = e; }));
  // The callbacks write into locals of this test through references, so both loads have to end
  // before the results are read and the locals go out of scope.
  ASSERT_TRUE(StepUntil([&] { return bytes.Done() && text.Done(); }));
  if (c.text) {
    EXPECT_EQ(bytes.value, c.text);
    EXPECT_EQ(text.value, c.text);
    return;
  }
  ASSERT_TRUE(bytes.error && text.error);
  EXPECT_NE(bytes.error->find(c.error), std::string::npos) << *bytes.error;
  EXPECT_EQ(text.error, bytes.error);
  // Both loaders report the same text for the same URL, so the count is one warning from each.
  EXPECT_EQ(log.Count(engine::LogType::Warning, *bytes.error), 2) << "with logging off, each failure still leaves a warning";
}

// The last argument turns each case name into part of the test name, so names must be unique and
// hold nothing but letters, digits and underscores. Where the text is std::nullopt the case
// expects a failure, and the last string need only occur somewhere in the error.
INSTANTIATE_TEST_SUITE_P(
    Sources, UtilityWebLoad,
    ::testing::Values(LoadCase{"Http", [](auto&) { return Content::Get().nginx->Url("small.txt"); }, Content::Get().small, ""},
                      LoadCase{"FileUrlKeepsTheByteOrderMark", [](auto& t) { return "file://" + t.harness.Persistent().Str() + "/bom.txt"; },
                               "\xEF\xBB\xBFline one\n", ""},
                      LoadCase{"AbsolutePath", [](auto& t) { return t.harness.Persistent().Str() + "/bom.txt"; }, "\xEF\xBB\xBFline one\n", ""},
                      LoadCase{"NotFound", [](auto&) { return Content::Get().nginx->Url("missing.txt"); }, std::nullopt, "HTTP 404 Not Found: http"},
                      LoadCase{"UnknownHost", [](auto&) { return kUnresolvable; }, std::nullopt, "Could not resolve host"},
                      LoadCase{"RefusedConnection", [](auto& t) { return t.RefusedUrl(); }, std::nullopt, "Failed to connect to 127.0.0.1"},
                      LoadCase{"NotModified",
                               [](auto& t) {
                                 // The route can be set only here, inside the URL function, since
                                 // the fault server belongs to the fixture of the running test.
                                 t.fault.SetRoute("/304", {.mode = Mode::Answer, .status = 304});
                                 return t.fault.Url("/304");
                               },
                               std::nullopt, "answer 304 carries no content: http"},
                      LoadCase{"RedirectWithoutLocation",
                               [](auto& t) {
                                 // The answer has a body on purpose: with no Location to follow,
                                 // "moved" must not be handed on as if it were the content asked
                                 // for.
                                 t.fault.SetRoute("/302", {.mode = Mode::Answer, .body = "moved", .status = 302});
                                 return t.fault.Url("/302");
                               },
                               std::nullopt, "answer 302 carries no content: http"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UtilityWebTest, WithLoggingOnTheLoaderLogsItsPathAndItsErrorAsAnError) {
  AppConfig::IsLog = true;
  Outcome outcome;
  const std::string url = Content::Get().nginx->Url("missing.txt");
  // The success callback is left empty, which a loader has to accept.
  Run(UtilityWeb::LoadBytes(url, nullptr, [&](const std::string& e) { outcome.error = e; }));
  ASSERT_TRUE(StepUntil([&] { return outcome.Done(); }));
  // The error text names the URL as well, but it is logged with type Error, so the count of plain
  // log lines stays at the one that announces the path.
  EXPECT_EQ(log.Count(engine::LogType::Log, url), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, *outcome.error), 1);
}

TEST_F(UtilityWebTest, TheHelpersLoadBytesReadsHttpToo) {
  std::string body;
  // This form takes no failure callback, so a failed load would show as StepUntil returning false.
  // Waiting for a non-empty body works because small.txt is not empty.
  helper->LoadBytes(Content::Get().nginx->Url("small.txt"), [&](const std::vector<uint8_t>& b) { body.assign(b.begin(), b.end()); });
  ASSERT_TRUE(StepUntil([&] { return !body.empty(); }));
  EXPECT_EQ(body, Content::Get().small);
}

// ---- a file with progress ------------------------------------------------------------------

TEST_F(UtilityWebTest, DownloadsAFileWithRisingProgressOrLeavesTheOldOneAlone) {
  Content& content = Content::Get();
  // The test has not created "dl" at this point, so the download must make the missing folder
  // itself.
  const fs::path file = harness.Persistent().Path() / "dl" / "big.bin";
  std::vector<float> progress;
  std::optional<bool> ok;
  Run(UtilityWeb::DownloadWebRequestProgress(content.nginx->Url("big.bin"), file.string(), [&](bool b) { ok = b; },
                                             [&](float p) { progress.push_back(p); }));
  ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
  EXPECT_TRUE(*ok);
  // Comparing digests keeps the message of a mismatch to two short hashes instead of two large
  // bodies.
  EXPECT_EQ(Sha256(ReadFile(file)), Sha256(content.big));
  // At least one report must come before the closing 1; with a single entry the checks for rising
  // order and for the last value would prove nothing about progress.
  ASSERT_GE(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_FALSE(fs::exists(UtilityWeb::PartFilePath(file.string())));

  // An empty body gives an empty file.
  ok.reset();
  const fs::path empty = harness.Persistent().Path() / "dl" / "empty.bin";
  // The old content makes the size check meaningful: 0 bytes afterwards shows that the empty body
  // replaced the file, not merely that a new one was created.
  harness.Persistent().Write("dl/empty.bin", "old bytes");
  Run(UtilityWeb::DownloadWebRequestProgress(content.nginx->Url("empty.bin"), empty.string(), [&](bool b) { ok = b; }, nullptr));
  ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
  EXPECT_TRUE(*ok);
  EXPECT_EQ(fs::file_size(empty), 0u);

  // A body that cannot take the file's place is a failure too.
  ok.reset();
  // A file inside makes "taken" a folder that is not empty, and a file cannot be renamed onto
  // that. The body therefore arrives whole and the download fails at its last step, the move.
  harness.Persistent().Write("dl/taken/inside", "x");
  Run(UtilityWeb::DownloadWebRequestProgress(content.nginx->Url("small.txt"), (harness.Persistent().Path() / "dl" / "taken").string(),
                                             [&](bool b) { ok = b; }, nullptr));
  ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
  EXPECT_FALSE(*ok);
  EXPECT_TRUE(log.Contains("cannot move " + UtilityWeb::PartFilePath((harness.Persistent().Path() / "dl" / "taken").string())));
  // The part file must go even when the move fails, or its bytes would stay behind in the folder.
  EXPECT_FALSE(fs::exists(UtilityWeb::PartFilePath((harness.Persistent().Path() / "dl" / "taken").string())));

  fault.SetRoute("/304", {.mode = Mode::Answer, .status = 304});
  fault.SetRoute("/302", {.mode = Mode::Answer, .body = "moved", .status = 302});
  // Four ways to fail: no address for the host, an error status, and two answers without content.
  // Each aims at the file that still holds the big body from the first download, so the digest at
  // the end of the loop would reveal any write to it.
  for (const std::string& url : {kUnresolvable, content.nginx->Url("missing.bin"), fault.Url("/304"), fault.Url("/302")}) {
    progress.clear();
    ok.reset();
    Run(UtilityWeb::DownloadWebRequestProgress(url, file.string(), [&](bool b) { ok = b; }, [&](float p) { progress.push_back(p); }));
    ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok) << url;
    ASSERT_FALSE(progress.empty());
    // Fractions may have been reported before the failure, so only the last value is fixed.
    EXPECT_FLOAT_EQ(progress.back(), 0.0f);
    // Logging is off here, yet the line must have type Error: unlike the byte loaders, this one
    // does not lower its failure to a warning. The text ends at the line break, after which the
    // request's own error follows.
    EXPECT_EQ(log.Count(engine::LogType::Error, "下载出错：" + url + "\n"), 1);
    EXPECT_EQ(Sha256(ReadFile(file)), Sha256(content.big)) << "a failure leaves the file as it was";
  }
}

// ---- the web API ---------------------------------------------------------------------------

namespace {

// One request to the web API and what must come of it. The cases fill this struct by position, and
// six strings follow one another (method, data, token, channel, showVer, resVer), so two swapped
// values would still compile.
struct ApiCase {
  const char* name;
  FaultServer::Route route;
  std::string method, data, token, channel, showVer, resVer;
  bool ok;
  std::string text;                          // the body, or a part of the error text
  // An empty list has a meaning of its own: the request must be refused before anything reaches
  // the server.
  std::vector<std::pair<std::string, std::string>> headers;  // expected at the server; "" = absent
  std::string log;                           // the start of the line logged (logging on)
};

void PrintTo(const ApiCase& c, std::ostream* out) { *out << c.name; }

class UtilityWebApi : public UtilityWebTest, public ::testing::WithParamInterface<ApiCase> {};

}  // namespace

// Sends one request per case and checks three sides of it: the callback's flag and text, the log
// line in front of the URL, and the method, body and headers as the server received them.
TEST_P(UtilityWebApi, SendsTheAppsHeadersAndReadsOnlyA200AsSuccess) {
  const ApiCase& c = GetParam();
  AppConfig::IsLog = true;
  AppConfig::ShowVer = c.showVer;
  AppConfig::ResVer = c.resVer;
  fault.SetRoute("/api", c.route);
  // The route is registered as "/api" while the request carries a query, and the log line must
  // show the URL with that query.
  const std::string url = fault.Url("/api?q=1");
  std::optional<std::pair<bool, std::string>> result;
  Run(UtilityWeb::Http_GetInfo(url, c.method, c.data, c.token, c.channel, [&](bool ok, const std::string& t) { result.emplace(ok, t); }));
  ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->first, c.ok);
  // A success must hand over the exact body; an error text need only contain the expected part,
  // since the rest, such as the URL, differs from run to run.
  if (c.ok) {
    EXPECT_EQ(result->second, c.text);
  } else {
    EXPECT_NE(result->second.find(c.text), std::string::npos) << result->second;
  }
  EXPECT_TRUE(log.Contains(c.log + url)) << c.log;
  if (c.headers.empty()) {
    EXPECT_TRUE(fault.Requests().empty()) << "nothing was sent";
    return;
  }
  // Exactly one request also shows that the loader does not retry. In the ServerError case the
  // server fails five times before it would answer properly, so repeated attempts would be seen
  // here.
  ASSERT_EQ(fault.Requests().size(), 1u);
  const FaultServer::Seen seen = fault.Requests().front();
  EXPECT_EQ(seen.method, c.method);
  EXPECT_EQ(seen.body, c.data);
  for (const auto& [name, value] : c.headers) EXPECT_EQ(seen.Header(name), value) << name;
}

// Fields run in the order of ApiCase. TimesOutAfterTenSeconds sends 1 byte of "slow" and then
// nothing, so the request's own limit has to end it. The last two cases put a line break into the
// token and into the method; sent as they are, these would add lines to the request head, so both
// must fail with nothing sent, which their empty header lists express.
INSTANTIATE_TEST_SUITE_P(
    Requests, UtilityWebApi,
    ::testing::Values(
        ApiCase{"OnlyContentTypeWithoutTokenAndVersions", {.body = "{\"a\":1}"}, "GET", "", "", "", "", "", true, "{\"a\":1}",
                {{"Content-Type", "application/json"}, {"Authorization", ""}, {"x-channel", ""}, {"x-ver", ""}, {"x-device", ""}}, "请求--地址："},
        ApiCase{"EveryHeaderAndTheBody", {.body = "ok"}, "POST", "{\"名\":\"拳\"}", "Bearer t0k", "tv", "1.2.3", "45", true, "ok",
                {{"Content-Type", "application/json"}, {"Authorization", "Bearer t0k"}, {"x-channel", "tv"}, {"x-ver", "1.2.3"}, {"x-device", "45"}},
                "请求--地址："},
        ApiCase{"ErrorStatus", {.mode = Mode::RangeNotSatisfiable}, "GET", "", "", "", "", "", false, "HTTP 416", {{"Content-Type", "application/json"}},
                "请求失败----地址："},
        ApiCase{"ServerError", {.mode = Mode::FailThenOk, .failures = 5}, "PUT", "x", "", "", "", "", false, "HTTP 500 Internal Server Error: ",
                {{"Content-Type", "application/json"}}, "请求失败----地址："},
        ApiCase{"TimesOutAfterTenSeconds", {.mode = Mode::Stall, .body = "slow", .cutAt = 1}, "GET", "", "", "", "", "", false, "Request timeout",
                {{"Content-Type", "application/json"}}, "请求超时----地址："},
        ApiCase{"HeaderWithALineBreakIsNotSent", {.body = "x"}, "GET", "", "t\r\nX-Evil: 1", "", "", "", false, "line break", {}, "请求失败----地址："},
        ApiCase{"MethodThatIsNoToken", {.body = "x"}, "GET /x HTTP/1.1\r\n", "", "", "", "", "", false, "is not an HTTP method", {},
                "请求失败----地址："}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UtilityWebTest, AnAnswerWithoutAnErrorButNot200IsAFailureWithAnEmptyText) {
  // With status 204 the transport has no error to report, yet Http_GetInfo counts nothing but 200
  // as success. The callback thus gets false with an empty text, and the status code is found only
  // in the log line.
  fault.SetRoute("/moved", {.mode = Mode::Redirect, .status = 204});
  std::optional<std::pair<bool, std::string>> result;
  Run(UtilityWeb::Http_GetInfo(fault.Url("/moved"), "GET", "", "", "", [&](bool ok, const std::string& t) { result.emplace(ok, t); }));
  ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(result->first);
  EXPECT_EQ(result->second, "");
  EXPECT_TRUE(log.Contains("请求失败----地址：" + fault.Url("/moved") + ",状态码：204，错误提示")) << "logged as a warning with logging off";
}

// The certificate handler's policy is the standard validation: a trusted chain, valid dates and
// the URL's host name.
TEST_F(UtilityWebTest, HttpsAnswersCountOnlyWhenTheCertificateChecksOut) {
  Content& content = Content::Get();
  // One https attempt: whether the client is given the server's certificate as its CA bundle, the
  // host name used in the URL, and the expected result.
  struct Case {
    bool trustTheServer;
    std::string host;
    bool ok;
    std::string error;
  };
  for (const Case& c : {Case{false, "127.0.0.1", false, "SSL certificate problem"}, Case{true, "127.0.0.1", true, ""},
                        Case{true, "localhost", false, "localhost"}}) {
    // A new transport is installed for each case, because the CA bundle is one of its options and
    // not a property of the request.
    Install(c.trustTheServer ? engine::web::CurlOptions{.caBundlePath = content.tls.certificate.string()} : engine::web::CurlOptions{});
    std::optional<std::pair<bool, std::string>> result;
    Run(UtilityWeb::Http_GetInfo(content.nginx->HttpsUrl("small.txt", c.host), "GET", "", "", "",
                                 [&](bool ok, const std::string& t) { result.emplace(ok, t); }));
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->first, c.ok) << c.host << " " << result->second;
    EXPECT_NE(result->second.find(c.ok ? content.small : c.error), std::string::npos) << result->second;
  }
}

// ---- pictures ------------------------------------------------------------------------------

TEST_F(UtilityWebTest, GetsAPictureAsAReadableTextureOrNothing) {
  fault.SetRoute("/p.png", {.body = kPng});
  fault.SetRoute("/page.png", {.body = "<html>not a picture</html>"});
  // The header claims the huge size while the data behind it is still that of the 2x2 picture, so
  // the refusal has to come from the size in the header, before memory for the pixels is taken.
  fault.SetRoute("/bomb.png", {.body = kBombPng});
  struct Case {
    std::string url;
    bool ok;
    std::string log;
  };
  // The log collects lines over the whole loop, so the expected texts must differ between cases
  // for the count of one to hold. The accepted picture has no text, as no warning is looked for.
  for (const Case& c : {Case{fault.Url("/p.png"), true, ""}, Case{fault.Url("/page.png"), false, "not a picture: " + fault.Url("/page.png")},
                        Case{fault.Url("/bomb.png"), false, "100000x100000 is larger than the limit of 8192x8192"},
                        Case{fault.Url("/missing.png"), false, "HTTP 404 Not Found: " + fault.Url("/missing.png")},
                        Case{RefusedUrl(), false, "Failed to connect"}}) {
    std::optional<bool> ok;
    std::shared_ptr<engine::Texture> texture;
    Run(UtilityWeb::GetTexture(c.url, [&](bool b, std::shared_ptr<engine::Texture> t) {
      ok = b;
      texture = std::move(t);
    }));
    ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
    EXPECT_EQ(*ok, c.ok) << c.url;
    if (c.ok) {
      ASSERT_NE(texture, nullptr);
      // Comparing the whole vector checks row order, channel order and alpha in one step, and
      // needs a texture whose pixels can be read back.
      EXPECT_EQ(texture->Pixels(), kPixels);
    } else {
      EXPECT_EQ(texture, nullptr);
      EXPECT_EQ(log.Count(engine::LogType::Warning, c.log), 1) << c.log;
    }
  }
}

// ---- hostile servers ----------------------------------------------------------------------

namespace {

// A picture of one flat colour, encoded once for all cases. It must stay above kJpegText, which
// copies it: variables in one source file are initialised from top to bottom.
const std::vector<uint8_t> kJpeg = tavrel::test::EncodeJpegPicture(16, 16, tavrel::test::Solid(16, 16, 200));
const std::string kJpegText(kJpeg.begin(), kJpeg.end());
// 65536 bytes. The cases for huge bodies spell out 65536 and 65537 in their expected texts, so
// those have to change together with this value.
constexpr int64_t kBodyLimit = 64 * 1024;

// One server fault met by every loader of a body at once: the bytes and text loaders, the
// helper's LoadBytes, GetTexture and the web API.
struct FaultCase {
  const char* name;
  FaultServer::Route route;  // a Redirect's location "$self" is the route itself
  std::optional<std::string> body;  // what the byte loaders hand on; none: they fail with `error`
  std::string error;                // a part of their error text (and of the web API's)
  std::string picture;              // a part of GetTexture's warning; empty: it gets its picture
  bool apiOk = false;
  std::optional<std::string> apiText = std::nullopt;  // what the web API's callback gets, when not `error`
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Adds a short stall limit and a small body limit to the base fixture, so that stalls and
// oversized bodies can be met quickly and with little data.
class UtilityWebFault : public UtilityWebTest, public ::testing::WithParamInterface<FaultCase> {
 public:
  void SetUp() override {
    UtilityWebTest::SetUp();
    // Must come after the base SetUp, which installs a transport with default options and would
    // otherwise replace this one. The 0.2 s appears again in the error text that the stall case
    // expects.
    Install({.stallTimeoutSeconds = 0.2});
    engine::WebRequest::SetDefaultBodyLimit(kBodyLimit);
  }
  void TearDown() override {
    // The body limit is a static default shared by later requests in the process, so it has to be
    // put back for the tests that follow.
    engine::WebRequest::SetDefaultBodyLimit(engine::WebRequest::kDefaultBodyLimit);
    UtilityWebTest::TearDown();
  }
};

}  // namespace

// Frames of a millisecond, so frame time never runs ahead of the clock and every time-out here
// is the transport's stall watch, not the web API's ten seconds.
TEST_P(UtilityWebFault, EveryLoaderEndsInItsFailureCallbackWithALogLineNamingTheUrl) {
  const FaultCase& c = GetParam();
  // The parameter is const and shared, so the route is copied before "$self" is replaced by the
  // real URL, which is known only now that the server has its port.
  FaultServer::Route route = c.route;
  if (route.location == "$self") route.location = fault.Url("/x");
  fault.SetRoute("/x", route);
  const std::string url = fault.Url("/x");
  Outcome bytes, text, api;
  std::optional<bool> pictured;
  std::shared_ptr<engine::Texture> texture;
  std::optional<std::string> helped;
  Run(UtilityWeb::LoadBytes(
      url, [&](const std::vector<uint8_t>& b) { bytes.value = std::string(b.begin(), b.end()); }, [&](const std::string& e) { bytes.error = e; }));
  Run(UtilityWeb::LoadFileContent(url, [&](const std::string& t) { text.value = t; }, [&](const std::string& e) { text.error = e; }));
  // This loader has no failure callback; its end can be seen either by `helped` being set or by a
  // third copy of the byte loaders' warning.
  helper->LoadBytes(url, [&](const std::vector<uint8_t>& b) { helped = std::string(b.begin(), b.end()); });
  Run(UtilityWeb::GetTexture(url, [&](bool ok, std::shared_ptr<engine::Texture> t) {
    pictured = ok;
    texture = std::move(t);
  }));
  // Both branches name an optional string of the same struct, so the conditional picks which of
  // the two receives the text.
  Run(UtilityWeb::Http_GetInfo(url, "GET", "", "", "", [&](bool ok, const std::string& t) { (ok ? api.value : api.error) = t; }));
  // Warnings that are exactly this text.
  auto warnings = [&](const std::string& text) {
    const auto entries = log.Entries();
    // Equality matters here: GetTexture may log the same error text behind its own prefix, and a
    // search for a part would count that line too.
    return std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.type == engine::LogType::Warning && e.message == text; });
  };
  // The helper's LoadBytes reports a failure only by its warning, the same text as the others'.
  auto helperDone = [&] { return helped || (bytes.error && warnings(*bytes.error) >= 3); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(bytes.Done() && text.Done() && api.Done() && pictured && helperDone()) && std::chrono::steady_clock::now() < deadline) {
    // The sleep lasts at least a millisecond and the step adds exactly one, so ten seconds of
    // frame time need at least ten real seconds. The sleep also leaves the server and the
    // transfers time to work between frames.
    harness.Engine().Step(0.001);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(bytes.Done() && text.Done() && api.Done() && pictured && helperDone()) << "every loader ended";

  if (c.body) {
    EXPECT_EQ(bytes.value, c.body);
    EXPECT_EQ(text.value, c.body);
    EXPECT_EQ(helped, c.body);
  } else {
    // One of the two values is set once Done() holds, so if the error is missing the body can be
    // printed to show what was wrongly accepted.
    ASSERT_TRUE(bytes.error) << *bytes.value;
    EXPECT_NE(bytes.error->find(c.error), std::string::npos) << *bytes.error;
    EXPECT_NE(bytes.error->find(url), std::string::npos) << "the error names the URL: " << *bytes.error;
    EXPECT_EQ(text.error, bytes.error);
    EXPECT_FALSE(helped) << "the helper hands on no body";
    // LoadBytes, LoadFileContent and the helper's LoadBytes make three.
    EXPECT_EQ(warnings(*bytes.error), 3) << "each byte loader logged it";
  }

  // An empty `picture` stands for success, so the flag must equal that emptiness.
  EXPECT_EQ(*pictured, c.picture.empty());
  if (c.picture.empty()) {
    ASSERT_NE(texture, nullptr);
  } else {
    EXPECT_EQ(texture, nullptr) << "no texture of whatever arrived";
    const auto entries = log.Entries();
    const bool logged = std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
      // Calling rfind with position 0 asks whether the message starts with the prefix; the reason
      // and the URL may stand anywhere after it.
      return e.type == engine::LogType::Warning && e.message.rfind("GetTexture: no picture: ", 0) == 0 && e.message.find(c.picture) != std::string::npos &&
             e.message.find(url) != std::string::npos;
    });
    EXPECT_TRUE(logged) << "GetTexture's warning names the URL and " << c.picture;
  }

  EXPECT_EQ(api.value.has_value(), c.apiOk);
  const std::string apiGot = api.value ? *api.value : api.error.value_or("");
  // Compared as a whole because some cases expect an empty text, and searching for "" would
  // succeed in any string.
  if (c.apiText) {
    EXPECT_EQ(apiGot, *c.apiText);
  } else {
    EXPECT_NE(apiGot.find(c.error), std::string::npos) << apiGot;
  }
  if (!c.apiOk) {
    EXPECT_TRUE(log.Contains("请求失败----地址：" + url + ",状态码：")) << "the web API's failure line";
  }
}

// A case can end differently per loader: the HTML page is a valid body for the byte loaders and
// the web API, and only GetTexture refuses it. The numbers in the texts follow from the bodies:
// kPng has 76 bytes, so a cut at 40 leaves 36 to read, and one byte over the limit gives 65537. A
// body without a length can be stopped only once it has grown too large, hence the other wording.
// For 304 and 302 the web API has no error text, so apiText is "".
INSTANTIATE_TEST_SUITE_P(
    Faults, UtilityWebFault,
    ::testing::Values(
        FaultCase{"AnHtmlPageAs200", {.mode = Mode::Answer, .body = "<html>503 busy</html>", .status = 200}, "<html>503 busy</html>", "",
                  "not a picture: " , true, "<html>503 busy</html>"},
        FaultCase{"BytesThatAreNoPicture", {.body = "\x89PNG\r\n\x1a\n garbage after the signature"}, "\x89PNG\r\n\x1a\n garbage after the signature",
                  "", "(PNG: ", true, "\x89PNG\r\n\x1a\n garbage after the signature"},
        FaultCase{"APngCutShort", {.mode = Mode::ShortBody, .body = kPng, .cutAt = 40}, std::nullopt, "transfer closed with 36 bytes remaining to read",
                  "transfer closed with 36 bytes remaining to read"},
        FaultCase{"AJpegCutShort", {.mode = Mode::ShortBody, .body = kJpegText, .cutAt = kJpegText.size() / 2}, std::nullopt,
                  "bytes remaining to read", "bytes remaining to read"},
        // Without a length, the connection's end is the body's end as far as HTTP can tell; the
        // picture decoder still refuses the rest of a file.
        FaultCase{"APngCutWithoutALength", {.mode = Mode::NoLength, .body = kPng, .cutAt = 60}, kPng.substr(0, 60), "", "not a picture: ", true,
                  kPng.substr(0, 60)},
        FaultCase{"AJpegCutWithoutALength", {.mode = Mode::NoLength, .body = kJpegText, .cutAt = kJpegText.size() - 40},
                  kJpegText.substr(0, kJpegText.size() - 40), "", "not a picture: ", true, kJpegText.substr(0, kJpegText.size() - 40)},
        FaultCase{"NotModified", {.mode = Mode::Answer, .status = 304}, std::nullopt, "answer 304 carries no content: ", "answer 304 instead of 200: ",
                  false, ""},
        FaultCase{"ARedirectWithoutLocation", {.mode = Mode::Answer, .body = kPng, .status = 302}, std::nullopt, "answer 302 carries no content: ",
                  "answer 302 instead of 200: ", false, ""},
        FaultCase{"ARedirectLoop", {.mode = Mode::Redirect, .location = "$self"}, std::nullopt, "Maximum (10) redirects followed",
                  "Maximum (10) redirects followed"},
        FaultCase{"ARedirectToAFileUrl", {.mode = Mode::Redirect, .location = "file:///etc/passwd"}, std::nullopt,
                  "redirect to a scheme other than http and https refused (file:///etc/passwd)", "refused (file:///etc/passwd)"},
        FaultCase{"ARedirectToAnotherScheme", {.mode = Mode::Redirect, .location = "ftp://127.0.0.1/x.png"}, std::nullopt,
                  "redirect to a scheme other than http and https refused (ftp://127.0.0.1/x.png)", "refused (ftp://"},
        FaultCase{"AStall", {.mode = Mode::Stall, .body = kPng, .cutAt = 10}, std::nullopt, "transfer stalled: no data for 0.2 s: ", "transfer stalled"},
        FaultCase{"AResetInTheBody", {.mode = Mode::ResetMidBody, .body = kPng, .cutAt = 10}, std::nullopt, "Connection reset by peer",
                  "Connection reset by peer"},
        FaultCase{"AServerError", {.mode = Mode::FailThenOk, .body = kPng, .failures = 9}, std::nullopt, "HTTP 500 Internal Server Error: ",
                  "HTTP 500 Internal Server Error: "},
        FaultCase{"AHugeBody", {.body = std::string(kBodyLimit + 1, 'h')}, std::nullopt,
                  "the answer announces a body of 65537 bytes, more than the 65536 bytes a body kept in memory may have: ", "more than the 65536 bytes"},
        FaultCase{"AHugeBodyWithoutALength", {.mode = Mode::NoLength, .body = std::string(3 * kBodyLimit, 'h')}, std::nullopt,
                  "the answer's body grew past the 65536 bytes a body kept in memory may have: ", "grew past the 65536 bytes"},
        FaultCase{"ASlowBody", {.mode = Mode::SlowBody, .body = kPng, .chunkBytes = 16, .chunkMillis = 5}, kPng, "", "", true, kPng}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that trickles its body just fast enough to dodge the stall watch: every load that
// keeps its body in memory ends at the load time limit (1 s of frame time, in frames of 50 ms,
// so it comes long before the body would) as a time-out naming the URL, with a warning naming
// the limit; a download into a file is not bound by it and arrives whole.
TEST_F(UtilityWebTest, ATrickledBodyEndsEveryLoadKeptInMemoryAtTheLoadTimeLimit) {
  Common::DeploymentSettings settings = Common::DeploymentSettings::Current();
  settings.webLoadTimeoutSeconds = 1;
  // This call puts the limit in force, as a default for requests created afterwards, so it has to
  // come before the loaders are started. The changed settings are a local copy that merely
  // supplies the number.
  engine::WebRequest::SetDefaultLoadTimeout(settings.webLoadTimeoutSeconds);
  // 4000 bytes at one per 20 ms would take about 80 s, far beyond the limit, while the short gap
  // between bytes keeps the transfer from looking stalled.
  fault.SetRoute("/trickle", {.mode = Mode::SlowBody, .body = std::string(4000, 't'), .chunkBytes = 1, .chunkMillis = 20});
  const std::string fileBody(150, 'f');  // 1.5 s on the clock
  fault.SetRoute("/file", {.mode = Mode::SlowBody, .body = fileBody, .chunkBytes = 1, .chunkMillis = 10});
  const std::string url = fault.Url("/trickle");
  const fs::path file = harness.Persistent().Path() / "dl" / "slow.bin";
  Outcome bytes, text, api;
  std::optional<bool> pictured, downloaded;
  std::optional<std::string> helped;
  Run(UtilityWeb::LoadBytes(
      url, [&](const std::vector<uint8_t>& b) { bytes.value = std::string(b.begin(), b.end()); }, [&](const std::string& e) { bytes.error = e; }));
  Run(UtilityWeb::LoadFileContent(url, [&](const std::string& t) { text.value = t; }, [&](const std::string& e) { text.error = e; }));
  helper->LoadBytes(url, [&](const std::vector<uint8_t>& b) { helped = std::string(b.begin(), b.end()); });
  Run(UtilityWeb::GetTexture(url, [&](bool ok, std::shared_ptr<engine::Texture>) { pictured = ok; }));
  Run(UtilityWeb::Http_GetInfo(url, "GET", "", "", "", [&](bool ok, const std::string& t) { (ok ? api.value : api.error) = t; }));
  Run(UtilityWeb::DownloadWebRequestProgress(fault.Url("/file"), file.string(), [&](bool ok) { downloaded = ok; }, nullptr));

  const std::string timedOut = "request timed out after 1 s: " + url;
  const std::string why = "web load ended: " + url + " ran past the 1 s a load kept in memory may take";
  // Five loads keep their body in memory: three byte loaders, GetTexture and the web API. Counting
  // their limit warnings also covers the helper's LoadBytes, which has no callback to tell of a
  // failure.
  auto loadsEnded = [&] { return bytes.Done() && text.Done() && api.Done() && pictured && log.Count(engine::LogType::Warning, why) == 5; };
  double frameTime = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!loadsEnded() && std::chrono::steady_clock::now() < deadline) {
    // Each step advances frame time by 50 ms while the loop sleeps for about 1 ms, so the
    // one-second limit is reached after little real time, long before the trickled body or the 1.5
    // s download could finish.
    harness.Engine().Step(0.05);
    frameTime += 0.05;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Restored before the next assertion, because a failed ASSERT leaves the test at once and the
  // one-second limit would then apply to later tests.
  engine::WebRequest::SetDefaultLoadTimeout(engine::WebRequest::kDefaultLoadTimeout);
  ASSERT_TRUE(loadsEnded()) << "every load kept in memory ended";
  // 20 frames of 0.05 s reach 1 s and one more delivers the result, which gives 1.05 s. The
  // tolerance of 0.06 allows one frame more or less.
  EXPECT_NEAR(frameTime, 1.05, 0.06) << "at the limit, published in the next frame";
  EXPECT_EQ(bytes.error, timedOut);
  EXPECT_EQ(text.error, timedOut);
  EXPECT_FALSE(helped);
  // This count takes in lines that merely contain the text, so GetTexture's prefixed warning is
  // the fourth.
  EXPECT_EQ(log.Count(engine::LogType::Warning, timedOut), 3 + 1) << "each byte loader warned, and GetTexture";
  EXPECT_TRUE(log.Contains("GetTexture: no picture: " + timedOut));
  EXPECT_FALSE(*pictured);
  // The web API replaces the transport's wording with its own fixed text; the URL is found only in
  // its log line.
  EXPECT_EQ(api.error, "Request timeout");
  EXPECT_TRUE(log.Contains("请求超时----地址：" + url + ","));
  EXPECT_FALSE(downloaded) << "the download trickles on past the limit";

  // The same download goes on after the other loads have ended, and the file must then hold its
  // complete body.
  ASSERT_TRUE(StepUntil([&] { return downloaded.has_value(); }));
  EXPECT_TRUE(*downloaded);
  EXPECT_EQ(ReadFile(file), fileBody);
}

// ---- web time and the vendor resource service ----------------------------------------------

TEST_F(UtilityWebTest, TheWebTimeStampIsTheUnixSecondOfTheDateHeader) {
  // The header is read as local time and then turned back into a Unix second, so the expected
  // 784111777 does not depend on the time zone of the machine running the test.
  fault.SetRoute("/time", {.body = "x", .date = "Sun, 06 Nov 1994 08:49:37 GMT"});
  Outcome stamp;
  UtilityWeb::GetWebTimeStamp([&](const std::string& s) { stamp.value = s; }, [&](const std::string& e) { stamp.error = e; });
  ASSERT_TRUE(StepUntil([&] { return stamp.Done(); }));
  EXPECT_EQ(stamp.value, "784111777");
  EXPECT_TRUE(log.Contains("Sun, 06 Nov 1994 08:49:37 GMT ，转换后的网络时间："));

  // Setting the route again replaces the earlier answer, so the three parts of this test must run
  // one after the other, each waiting for its result.
  fault.SetRoute("/time", {.mode = Mode::NoDate, .body = "x"});
  Outcome undated;
  UtilityWeb::GetWebTimeStamp([&](const std::string& s) { undated.value = s; }, [&](const std::string& e) { undated.error = e; });
  ASSERT_TRUE(StepUntil([&] { return undated.Done(); }));
  EXPECT_EQ(undated.error, "没有获取到key为DATE对应的Value值...");

  // The header is present, so this does not give the message for a missing date: the failure comes
  // later, when the time is to become a stamp.
  fault.SetRoute("/time", {.body = "x", .date = "yesterday-ish"});
  Outcome garbled;
  UtilityWeb::GetWebTimeStamp([&](const std::string& s) { garbled.value = s; }, [&](const std::string& e) { garbled.error = e; });
  ASSERT_TRUE(StepUntil([&] { return garbled.Done(); }));
  ASSERT_TRUE(garbled.error) << "an unreadable date is no stamp";
  EXPECT_NE(garbled.error->find("is no 32-bit time stamp"), std::string::npos);
}

TEST_F(UtilityWebTest, TheVendorRequestIsSignedWithTheKeyOverTheUnescapedQuery) {
  AppConfig::SetBuildChannel(BuildChannel::QuendaAndroidTV);
  // md5("0123456789abcdef0123456789abcdef" + "appId=morvick_sdk&file=/tv/version.txt&ts=12345"), computed apart.
  EXPECT_EQ(UtilityWeb::_QuendaResRequestURL("12345"),
            fault.Url("") + "/morvick/sdk/resource?appId=morvick_sdk&file=/tv/version.txt&ts=12345&signature=98a7df0519c97e49ba2a0366c6eb0833");
  struct Channel {
    BuildChannel channel;
    std::string file;
  };
  // The channel decides the folder in the file parameter. The value 7 shows the fallback: a
  // channel without a file of its own gets the Android one.
  for (const Channel& c : {Channel{BuildChannel::QuendaAndroid, "/android/version.txt"}, Channel{BuildChannel::QuendaIOS, "/ios/version.txt"},
                           Channel{static_cast<BuildChannel>(7), "/android/version.txt"}}) {
    AppConfig::SetBuildChannel(c.channel);
    EXPECT_NE(UtilityWeb::_QuendaResRequestURL("1").find("&file=" + c.file + "&ts=1&signature="), std::string::npos) << c.file;
  }
}

namespace {

// One answer of the vendor service. The caller gets either the location or a fixed error text, so
// the details of a failure are checked through the warning.
struct VendorCase {
  const char* name;
  FaultServer::Route route;
  std::optional<std::string> url;  // what urlReturnAC gets; none: errAC("network err")
  std::string warning;             // what follows the failure text in the warning
};

void PrintTo(const VendorCase& c, std::ostream* out) { *out << c.name; }

class UtilityWebVendor : public UtilityWebTest, public ::testing::WithParamInterface<VendorCase> {};

}  // namespace

// Follows the whole chain: the web time is read first, its stamp goes into the signed request, and
// the answer's URL becomes the content location.
TEST_P(UtilityWebVendor, AsksForTheContentLocationWithTheWebTimeStamp) {
  const VendorCase& c = GetParam();
  // A fixed date gives the fixed stamp 784111777, without which the signature in the expected
  // request could not be known in advance.
  fault.SetRoute("/time", {.body = "x", .date = "Sun, 06 Nov 1994 08:49:37 GMT"});
  fault.SetRoute("/morvick/sdk/resource", c.route);
  Outcome outcome;
  UtilityWeb::GetQuendaResURL([&](const std::string& u) { outcome.value = u; }, [&](const std::string& e) { outcome.error = e; });
  ASSERT_TRUE(StepUntil([&] { return outcome.Done(); }));
  const auto requests = fault.Requests();
  // Exactly two requests, the time source first and the resource service second; the check also
  // guards the index used below.
  ASSERT_EQ(requests.size(), 2u);
  // md5(key + "appId=morvick_sdk&file=/android/version.txt&ts=784111777"), computed apart.
  EXPECT_EQ(requests[1].target, "/morvick/sdk/resource?appId=morvick_sdk&file=/android/version.txt&ts=784111777&signature=16b0264bce47b5e7e9127fe79d525b72");
  if (c.url) {
    EXPECT_EQ(outcome.value, c.url);
    return;
  }
  EXPECT_EQ(outcome.error, "network err");
  EXPECT_EQ(log.Count(engine::LogType::Warning, "获取Quenda资源版本文件失败！！！" + c.warning), 1) << c.warning;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UtilityWebVendor,
    ::testing::Values(
        VendorCase{"Location", {.body = R"({"data":{"path":"/android/version.txt","url":"https://cdn.test/q/9/version.txt"},"status":200})"},
                   "https://cdn.test/q/9", ""},
        VendorCase{"EveryVersionFileNameGoes", {.body = R"({"data":{"url":"https://cdn.test/version.txt/x/version.txt"}})"}, "https://cdn.test/x", ""},
        VendorCase{"NoData", {.body = R"({"status":403})"}, std::nullopt, R"({"status":403})"},
        VendorCase{"NotJson", {.body = "<html>bad gateway</html>"}, std::nullopt, "<html>bad gateway</html>"},
        VendorCase{"ServiceFails", {.mode = Mode::FailThenOk, .body = "x", .failures = 9}, std::nullopt, "HTTP 500 Internal Server Error: "},
        VendorCase{"LocationNotOverHttp", {.body = R"({"data":{"url":"file:///data/app/version.txt"}})"}, std::nullopt,
                   R"({"data":{"url":"file:///data/app/version.txt"}})"},
        VendorCase{"LocationWithoutScheme", {.body = R"({"data":{"url":"//cdn.test/q/version.txt"}})"}, std::nullopt,
                   R"({"data":{"url":"//cdn.test/q/version.txt"}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- asset packs from streams --------------------------------------------------------------

TEST_F(UtilityWebTest, LoadsAnAssetPackFromAContentStreamOrAPlainFileStream) {
  // Needed for the wait further down: the line naming a pack that failed to load is written only
  // when logging is on.
  AppConfig::IsLog = true;
  Tavrel::SubstitutionTable identity;
  // The table maps each byte value to itself, so the content stream yields the file's bytes
  // unchanged and the same pack can be read through it and through a plain stream.
  for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
  Tavrel::FileStreamEx::SetTable(identity);
  engine::AssetPackWriter writer;
  writer.AddTexture("logo", std::vector<uint8_t>(kPng.begin(), kPng.end()));
  writer.AddText("hello", "你好");
  const std::string path = harness.Persistent().Str() + "/ui.pack";
  writer.Save(path);
  const std::string bad = harness.Persistent().Write("bad.pack", "not a pack").string();
  engine::AssetPackWriter bombWriter;
  bombWriter.AddTexture("logo", std::vector<uint8_t>(kBombPng.begin(), kBombPng.end()));
  const std::string bomb = harness.Persistent().Str() + "/bomb.pack";
  bombWriter.Save(bomb);

  std::vector<std::shared_ptr<engine::AssetPack>> packs;
  auto keep = [&](std::shared_ptr<engine::AssetPack> pack) { packs.push_back(std::move(pack)); };
  Tavrel::FileStreamEx content(0, 0, static_cast<int64_t>(fs::file_size(path)), path);
  // The loaders take the streams by reference and leave them open, so the streams live in the
  // test's scope until the routines have ended. Binary mode keeps the pack's bytes free of
  // line-end translation.
  std::ifstream plain(path, std::ios::binary), badStream(bad, std::ios::binary), bombStream(bomb, std::ios::binary);
  Run(UtilityWeb::AsyncLoadAB(content, keep));
  Run(UtilityWeb::AsyncLoadAB(plain, path, keep));
  Run(UtilityWeb::AsyncLoadAB(badStream, bad, keep));
  Run(UtilityWeb::AsyncLoadAB(bombStream, bomb, keep));
  // A pack that fails is not handed to the callback, so its end can be seen only in the log. The
  // wait therefore asks for two packs and for both failure lines.
  ASSERT_TRUE(StepUntil([&] { return packs.size() == 2 && log.Contains("解压ab出错：" + bad) && log.Contains("解压ab出错：" + bomb); }));
  for (const auto& pack : packs) {
    ASSERT_NE(pack->LoadTexture("logo"), nullptr);
    EXPECT_EQ(pack->LoadTexture("logo")->Pixels(), kPixels);
    EXPECT_EQ(pack->LoadText("hello")->Text(), "你好");
  }
  EXPECT_EQ(log.Count(engine::LogType::Warning, "asset pack " + bad + " is not a zip archive"), 1);
  // The picture limits hold inside a pack too, and the warning leads to the culprit: the pack
  // file, the entry and the manifest line.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "not a picture: asset pack " + bomb + " entry \"textures/logo\" (manifest.txt line 2) "
                                                "(100000x100000 is larger than the limit of 8192x8192)"),
            1);
  EXPECT_TRUE(content.IsOpen()) << "the stream is not closed here";
  // The table is static, so it is cleared to keep it from affecting streams opened by later tests.
  Tavrel::FileStreamEx::SetTable(std::nullopt);
}

// ---- the file rules of the downloaders -------------------------------------------------------

TEST(UtilityWebFiles, APathWithAParentStepLeavesItsFolder) {
  // The rule looks at whole path components: ".." counts at the start, in the middle and at the
  // end, even where the path would come back to its own folder. Names that only contain dots, such
  // as "..b", "b.." and "...", are ordinary, and an empty path has no such component. No engine is
  // needed, so this is a plain TEST without the fixture.
  for (const char* path : {"/data/Android/Data/../../etc/x", "../x", "a/..", "..", "/a/b/../c"}) EXPECT_TRUE(UtilityWeb::EscapesItsFolder(path)) << path;
  for (const char* path : {"/data/Android/Data/1003/10031", "a/..b/c", "a/b..", "/a/.../b", "./a", ""})
    EXPECT_FALSE(UtilityWeb::EscapesItsFolder(path)) << path;
}

