// Engine web requests over the curl transport, against a real nginx and the fault server on
// loopback: bytes checked by hash, errors by their texts, the network thread by what the
// server sees (connections kept, closed or reused) and by the process's thread count.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WebTestContent.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/WebRequest.h"
#include "engine/web/BlockingClient.h"
#include "engine/web/CurlTransport.h"

using namespace engine;
using namespace std::chrono_literals;
using tavrel::test::EngineHarness;
using tavrel::test::FaultServer;
using tavrel::test::LogRecorder;
using tavrel::test::ReadFile;
using tavrel::test::web::Content;
using tavrel::test::web::Sha256;
using tavrel::test::web::StepUntil;
using Mode = FaultServer::Mode;

namespace {

// Each test gets an engine harness and a fault server of its own. Nothing goes through curl until
// the test calls Install, so a test can choose its options or take measurements first.
class CurlWeb : public ::testing::Test {
 protected:
  void Install(web::CurlOptions options = {}) { transport = web::InstallCurlTransport(options); }
  // Steps the engine while it waits. False means that the request was still not done when
  // StepUntil gave up, so callers assert on the result before they read the answer.
  bool Await(const std::shared_ptr<WebRequest>& request) {
    return StepUntil(harness->Engine(), [&] { return request->IsDone(); });
  }
  // Uses EXPECT and not ASSERT, because ASSERT returns without a value and works only in void
  // functions. The request comes back even if it did not finish.
  std::shared_ptr<WebRequest> Fetch(const std::string& url) {
    auto request = WebRequest::Get(url);
    request->Send();
    EXPECT_TRUE(Await(request)) << url;
    return request;
  }

  Content& content = Content::Get();
  std::unique_ptr<EngineHarness> harness = std::make_unique<EngineHarness>();
  FaultServer fault;
  std::shared_ptr<web::CurlTransport> transport;
};

}  // namespace

// Samples the progress on every check of the condition. Repeated values are fine, since is_sorted
// asks only that no sample is smaller than the one before it; the final value must be exactly
// full.
TEST_F(CurlWeb, GetsAFileIntoMemoryWithItsHeadersAndRisingProgress) {
  Install();
  auto request = WebRequest::Get(content.nginx->Url("big.bin"));
  request->Send();
  std::vector<float> progress;
  ASSERT_TRUE(StepUntil(harness->Engine(), [&] {
    progress.push_back(request->DownloadProgress());
    return request->IsDone();
  }));
  EXPECT_EQ(request->Error(), "");
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_EQ(Sha256(request->Body()), Sha256(content.big));
  EXPECT_EQ(request->DownloadedBytes(), static_cast<int64_t>(content.big.size()));
  // Asked for in lower case on purpose: header names are matched without regard to case.
  EXPECT_EQ(request->GetResponseHeader("content-length"), std::to_string(content.big.size()));
  EXPECT_FALSE(request->GetResponseHeader("Date").empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.0f);
}

namespace {
// An empty component whose one task is to own the coroutine in the next test.
struct Host : Behaviour {};

// The request is taken by value, so the coroutine's frame keeps it alive across the wait. `text`
// is a reference and must outlive the routine.
Routine Load(std::shared_ptr<WebRequest> request, std::string& text) {
  request->Send();
  co_await WaitForRequest(request);
  text = request->Error().empty() ? request->Text() : "error: " + request->Error();
}
}  // namespace

TEST_F(CurlWeb, ARoutineWaitsForAnHttpRequestAsForAFileUrl) {
  Install();
  std::string text;
  GameObject::Create("Host")->AddComponent<Host>()->StartCoroutine(Load(WebRequest::Get(content.nginx->Url("small.txt")), text));
  // A failed request ends this wait too, because Load then stores a text that starts with "error:
  // ". The comparison below shows that text instead of a bare time-out.
  ASSERT_TRUE(StepUntil(harness->Engine(), [&] { return !text.empty(); }));
  EXPECT_EQ(text, content.small);
}

namespace {

enum class Server { Nginx, Fault, File };

// A download into a file. The file starts with `prefix` bytes of the big file (or `junk`);
// `expected` is what it must hold afterwards, as a function of the big file.
struct FileCase {
  // The name becomes the test's suffix, so it must be unique within the suite and made of
  // characters that a test name may hold.
  const char* name;
  Server server;
  Mode mode;  // for the fault server
  std::string path;
  // 0 means a file that starts with `junk` right away; -1 means that no file is written before the
  // request.
  int64_t prefix;  // -1: no file
  std::string junk;
  // A byte offset at which the download goes on. -1 appends after whatever the file holds, without
  // a fixed offset.
  int64_t resumeFrom;
  long code;
  std::string error;  // a part of the error text; empty: success
  std::function<std::string(const std::string& big, const std::string& before)> expected;
};

std::string Whole(const std::string& big, const std::string&) { return big; }
// Also serves the cases without a file: `before` is then the marker "(no file)", and so is the
// text read afterwards if none was created.
std::string Unchanged(const std::string&, const std::string& before) { return before; }

class CurlWebFile : public CurlWeb, public ::testing::WithParamInterface<FileCase> {};

}  // namespace

// Runs one download into a file and compares the file afterwards, byte count first and then hash,
// so a mismatch prints two short values and not the whole content. The answer's code is checked in
// failing cases too, because a refused download can still have had a 206.
TEST_P(CurlWebFile, WritesResumesOrKeepsTheFileAsTheAnswerSays) {
  const FileCase& c = GetParam();
  Install();
  const std::string& big = content.big;
  // Set in every case, though only those that name the fault server ask for it.
  fault.SetRoute("/big.bin", {.mode = c.mode, .body = big, .failures = 1});
  const std::string url = c.server == Server::Nginx ? content.nginx->Url(c.path)
                          : c.server == Server::Fault ? fault.Url("/" + c.path)
                                                      : "file://" + (content.dir.Path() / "www" / c.path).string();
  const std::filesystem::path file = harness->Persistent().Path() / "download.bin";
  // Builds the starting content. With a prefix of 1000 and some junk, the file holds 1000 good
  // bytes followed by bytes that must be gone after a resume at 1000.
  const std::string before = c.prefix >= 0 ? big.substr(0, static_cast<size_t>(c.prefix)) + c.junk : "(no file)";
  if (c.prefix >= 0) harness->Persistent().Write("download.bin", before);

  auto request = WebRequest::Get(url);
  request->SetDownloadFile(file.string(), c.resumeFrom);
  request->Send();
  ASSERT_TRUE(Await(request));
  EXPECT_EQ(request->ResponseCode(), c.code);
  if (c.error.empty()) {
    EXPECT_EQ(request->Error(), "");
    EXPECT_TRUE(request->Body().empty()) << "the body went to the file";
  } else {
    EXPECT_NE(request->Error().find(c.error), std::string::npos) << request->Error();
    // Errors for file URLs name the plain path, while those for http name the whole URL.
    const std::string where = c.server == Server::File ? (content.dir.Path() / "www" / c.path).string() : url;
    EXPECT_NE(request->Error().find(where), std::string::npos) << "the error names the URL or path";
  }
  const std::string after = std::filesystem::exists(file) ? ReadFile(file) : "(no file)";
  const std::string expected = c.expected(big, before);
  EXPECT_EQ(after.size(), expected.size());
  EXPECT_EQ(Sha256(after), Sha256(expected));
  // The last byte's position is inclusive: a resume at 1000 in a file of N bytes must show "bytes
  // 1000-(N-1)/N".
  if (c.code == 206) {
    EXPECT_EQ(request->GetResponseHeader("Content-Range"),
              "bytes " + std::to_string(c.resumeFrom) + "-" + std::to_string(big.size() - 1) + "/" + std::to_string(big.size()));
  }
}

// The cases cover what a resume can meet. A file already complete asks for bytes past the end and
// gets 416, which must leave it as it was. A file of 10 bytes with a resume at 1000 is refused,
// since writing there would leave a gap. A plain 200 to a range request carries the whole body, so
// the file is rewritten from its start and not appended to.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurlWebFile,
    ::testing::Values(
        FileCase{"NewFile", Server::Nginx, Mode::Ok, "big.bin", -1, "", 0, 200, "", Whole},
        FileCase{"AppendedAfterWhatTheFileHolds", Server::Nginx, Mode::Ok, "small.txt", 0, "HEAD:", -1, 200, "",
                 [](const std::string&, const std::string&) { return std::string("HEAD:hello over http\n"); }},
        FileCase{"ResumedAfterPartialBytes", Server::Nginx, Mode::Ok, "big.bin", 1000, "", 1000, 206, "", Whole},
        FileCase{"LongerFileCutBackToTheResumePoint", Server::Nginx, Mode::Ok, "big.bin", 1000, "junk after the good bytes", 1000, 206, "", Whole},
        FileCase{"CompleteFileAnswered416AndKept", Server::Nginx, Mode::Ok, "big.bin", Content::kBigSize, "", Content::kBigSize, 416,
                 "HTTP 416 Requested Range Not Satisfiable", Unchanged},
        FileCase{"FileShorterThanTheResumePointRefused", Server::Nginx, Mode::Ok, "big.bin", 10, "", 1000, 206, "it holds 10 bytes", Unchanged},
        FileCase{"MissingOnTheServerCreatesNoFile", Server::Nginx, Mode::Ok, "nope.bin", -1, "", 0, 404, "HTTP 404 Not Found", Unchanged},
        FileCase{"RangeAnswered200RewritesTheWholeFile", Server::Fault, Mode::IgnoreRange, "big.bin", 1000, "", 1000, 200, "", Whole},
        FileCase{"ErrorPageNeverLandsInTheFile", Server::Fault, Mode::FailThenOk, "big.bin", 1000, "", 1000, 500,
                 "HTTP 500 Internal Server Error", Unchanged},
        FileCase{"FileUrlResumed", Server::File, Mode::Ok, "big.bin", 1000, "", 1000, 206, "", Whole},
        FileCase{"FileUrlCompleteFileAnswered416", Server::File, Mode::Ok, "big.bin", Content::kBigSize, "", Content::kBigSize, 416,
                 "requested range not satisfiable", Unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

// The same range goes to a server that honours it, to a file URL and to a server that ignores it.
// The last case is no error: the caller can tell from the code 200 and the missing Content-Range
// that the body is the whole file.
TEST_F(CurlWeb, ARangeRequestShows206OrTheServersPlain200) {
  Install();
  const std::string body = content.big;
  fault.SetRoute("/ignores", {.mode = Mode::IgnoreRange, .body = body});
  struct Case {
    std::string url;
    long code;
    std::string body;
    std::string contentRange;
  };
  const std::string size = std::to_string(body.size());
  const std::string fileUrl = "file://" + (content.dir.Path() / "www/big.bin").string();
  for (const Case& c : {Case{content.nginx->Url("big.bin"), 206, body.substr(100, 100), "bytes 100-199/" + size},
                        Case{fileUrl, 206, body.substr(100, 100), "bytes 100-199/" + size},
                        Case{fault.Url("/ignores"), 200, body, ""}}) {
    auto request = WebRequest::Get(c.url);
    // Both ends are inclusive, so 100 to 199 is 100 bytes, which matches substr(100, 100) above.
    request->SetRange(100, 199);
    request->Send();
    ASSERT_TRUE(Await(request)) << c.url;
    EXPECT_EQ(request->Error(), "") << c.url;
    EXPECT_EQ(request->ResponseCode(), c.code) << c.url;
    EXPECT_EQ(Sha256(request->Body()), Sha256(c.body)) << c.url;
    EXPECT_EQ(request->GetResponseHeader("Content-Range"), c.contentRange) << c.url;
  }
  // Only the third case goes to the fault server, so its request is the first one recorded there.
  EXPECT_EQ(fault.Requests().at(0).Header("Range"), "bytes=100-199");
}

namespace {

// A request that must fail: the error text holds `error` and ends with the URL.
struct FailureCase {
  // An empty `url` means the route "/x" on the fault server. "$self" as a location and "$refused"
  // as a URL are filled in by the test body, because the ports are not known when the cases are
  // built.
  const char* name;
  Mode mode;
  std::string location;  // for redirects
  std::string url;       // instead of the fault server's "/x"
  // 0 stands for a transfer that ended before any status line came.
  long code;
  std::string error;
};

class CurlWebFailure : public CurlWeb, public ::testing::WithParamInterface<FailureCase> {};

// A host name the resolver refuses before it asks any DNS server (a label over 63 characters).
const std::string kUnresolvable = std::string(64, 'q') + ".invalid";

}  // namespace

// Checks three things for each failure: the cause is in the text, the text ends with the URL that
// was asked for, and the code is that of the last answer seen. For a redirect that is refused or
// loops, this code is the redirect's own 302.
TEST_P(CurlWebFailure, EndsWithAnErrorNamingTheCauseAndTheUrl) {
  const FailureCase& c = GetParam();
  Install();
  const int closedPort = tavrel::test::FreeLoopbackPort();
  std::string location = c.location;
  if (location == "$self") location = fault.Url("/x");
  // 5000 bytes are announced in the short-body case and 1000 are sent, hence the 4000 bytes that
  // curl reports as remaining.
  fault.SetRoute("/x", {.mode = c.mode, .body = std::string(5000, 'b'), .cutAt = 1000, .location = location});
  std::string url = c.url.empty() ? fault.Url("/x") : c.url;
  if (url == "$refused") url = "http://127.0.0.1:" + std::to_string(closedPort) + "/a.bin";
  auto request = Fetch(url);
  EXPECT_NE(request->Error().find(c.error), std::string::npos) << request->Error();
  // Guards the subtraction below: a text shorter than the URL would make the unsigned difference
  // wrap round.
  ASSERT_GE(request->Error().size(), url.size());
  EXPECT_EQ(request->Error().substr(request->Error().size() - url.size()), url);
  EXPECT_EQ(request->ResponseCode(), c.code);
}

// The loop case relies on the default options, whose redirect limit shows up as the 10 in curl's
// text. The expected texts are partly curl's own wording and partly the "HTTP code reason" form
// made from the status line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurlWebFailure,
    ::testing::Values(
        FailureCase{"ShortBody", Mode::ShortBody, "", "", 200, "transfer closed with 4000 bytes remaining to read"},
        FailureCase{"ResetMidBody", Mode::ResetMidBody, "", "", 200, "Connection reset by peer"},
        FailureCase{"ServerError", Mode::FailThenOk, "", "", 500, "HTTP 500 Internal Server Error: "},
        FailureCase{"RangeNotSatisfiable", Mode::RangeNotSatisfiable, "", "", 416, "HTTP 416 Range Not Satisfiable: "},
        FailureCase{"RedirectLoop", Mode::Redirect, "$self", "", 302, "Maximum (10) redirects followed"},
        FailureCase{"RedirectToAFileUrl", Mode::Redirect, "file:///etc/passwd", "", 302,
                    "redirect to a scheme other than http and https refused (file:///etc/passwd)"},
        FailureCase{"UnknownHost", Mode::Ok, "", "http://" + kUnresolvable + "/a.bin", 0, "Could not resolve host: " + kUnresolvable},
        FailureCase{"RefusedConnection", Mode::Ok, "", "$refused", 0, "Failed to connect to 127.0.0.1 port "}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A download into a file that starts with the first 1000 bytes of the big file.
struct VerdictCase {
  // A case sets the route's behaviour only; its body is filled in by the test, which keeps the big
  // file out of the parameters.
  const char* name;
  FaultServer::Route route;  // its body is the big file
  int64_t resumeFrom;
  // The full length the finished file must have, not the length of the part still missing; -1
  // means that it is not known.
  int64_t expect;
  std::string error;  // a part of it; empty: success
  size_t fileBytes;   // the file's length afterwards; its bytes are the big file's first ones
};

// googletest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class CurlWebVerdict : public CurlWeb, public ::testing::WithParamInterface<VerdictCase> {};

}  // namespace

// Every case starts from a file with 1000 good bytes. The checks are on the error text and on what
// the file holds, so an answer that brings no usable part must leave those 1000 bytes alone, while
// bytes that did arrive in the right place stay.
TEST_P(CurlWebVerdict, ADownloadFileTakesOnlyAnAnswerThatCarriesItWhole) {
  const VerdictCase& c = GetParam();
  Install();
  FaultServer::Route route = c.route;
  route.body = content.big;
  fault.SetRoute("/f", route);
  const std::filesystem::path file = harness->Persistent().Write("f.part", content.big.substr(0, 1000));
  auto request = WebRequest::Get(fault.Url("/f"));
  request->SetDownloadFile(file.string(), c.resumeFrom);
  request->SetExpectedLength(c.expect);
  request->Send();
  ASSERT_TRUE(Await(request));
  if (c.error.empty()) {
    EXPECT_EQ(request->Error(), "");
  } else {
    EXPECT_NE(request->Error().find(c.error), std::string::npos) << request->Error();
  }
  const std::string after = ReadFile(file);
  EXPECT_EQ(after.size(), c.fileBytes);
  EXPECT_EQ(Sha256(after), Sha256(content.big.substr(0, c.fileBytes)));
}

// In the cut cases 5000 bytes arrive without a Content-Length, so the file grows from 1000 to
// 6000. The closed connection alone looks like a normal end: it is an error only where the
// expected length is known, and passes where it is not. A part that starts at byte 0 when byte
// 1000 was asked for is refused before it is written.
INSTANTIATE_TEST_SUITE_P(
    Answers, CurlWebVerdict,
    ::testing::Values(
        VerdictCase{"Resumed", {}, 1000, Content::kBigSize, "", Content::kBigSize},
        VerdictCase{"NotModified", {.mode = Mode::Answer, .status = 304}, 1000, -1, "answer 304 carries no file", 1000},
        VerdictCase{"RedirectWithoutLocation", {.mode = Mode::Answer, .status = 302}, 1000, -1, "answer 302 carries no file", 1000},
        VerdictCase{"OtherBytesThanAsked", {.mode = Mode::RangeFromStart}, 1000, -1, "starts at byte 0, not at the byte asked (1000)", 1000},
        VerdictCase{"CutWithoutLengthAgainstTheKnownLength", {.mode = Mode::NoLength, .cutAt = 5000}, 1000, Content::kBigSize,
                    "holds 6000 bytes, not the " + std::to_string(Content::kBigSize), 6000},
        VerdictCase{"CutWithoutLengthWhenNothingIsKnown", {.mode = Mode::NoLength, .cutAt = 5000}, 1000, -1, "", 6000},
        VerdictCase{"WholeWithoutLength", {.mode = Mode::NoLength}, 1000, Content::kBigSize, "", Content::kBigSize}),
    [](const auto& info) { return std::string(info.param.name); });

// Tries the four ways between the two schemes that matter here: https to http is refused, while
// https to https, http to https and http to http are followed. Each runs through the transport and
// the blocking client, which must give the same verdict.
TEST_F(CurlWeb, RedirectsNeverLeadFromHttpsDownToHttpInEitherClient) {
  Install({.caBundlePath = content.tls.certificate.string()});
  fault.SetRoute("/plain", {.body = "over plain http"});
  struct Case {
    std::string url;
    std::string error;  // a part of it; empty: followed
  };
  const std::string toPlain = fault.Url("/plain");
  const std::vector<Case> cases = {
      {content.nginx->HttpsUrl("redirect?to=" + toPlain), "redirect from https to http refused (" + toPlain + ")"},
      {content.nginx->HttpsUrl("redirect?to=" + content.nginx->HttpsUrl("small.txt")), ""},
      {content.nginx->Url("redirect?to=" + content.nginx->HttpsUrl("small.txt")), ""},
      {content.nginx->Url("redirect?to=" + toPlain), ""},
  };
  web::BlockingClient blocking({.caBundlePath = content.tls.certificate.string()});
  for (const Case& c : cases) {
    auto request = Fetch(c.url);
    std::vector<uint8_t> body;
    const auto result = blocking.Get({.url = c.url}, body);
    // One loop for both clients, so a difference between them fails on the same line.
    for (const std::string& error : {request->Error(), result.error}) {
      if (c.error.empty()) {
        EXPECT_EQ(error, "") << c.url;
      } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(error.ends_with(c.url)) << error;
      }
    }
  }
  // The first and the last case both point at the fault server. The first must be refused before a
  // connection is made, so only the last one arrives, once from each client: 2.
  EXPECT_EQ(fault.Requests().size(), 2u) << "only the redirects from plain http reached it (once per client)";
}

TEST_F(CurlWeb, AUrlWithSpacesOrOtherBytesAUrlMayNotHoldIsSentEncoded) {
  Install();
  // A space, braces and a two-byte UTF-8 letter: characters that a URL may not hold as they are,
  // but a file name may.
  const std::string name = "with space {\xc3\xbc}.bin";
  content.dir.Write("www/" + name, "spaced out");
  web::BlockingClient blocking;
  // The same file is read over http and through a file URL, so encoding for the one must not break
  // the path lookup of the other.
  for (const std::string& url : {content.nginx->Url(name), "file://" + (content.dir.Path() / "www" / name).string()}) {
    auto request = Fetch(url);
    EXPECT_EQ(request->Error(), "") << url;
    EXPECT_EQ(request->Text(), "spaced out") << url;
    EXPECT_EQ(request->Url(), url) << "the request keeps the URL it was given";
    std::vector<uint8_t> body;
    EXPECT_EQ(blocking.Get({.url = url}, body).error, "") << url;
    EXPECT_EQ(std::string(body.begin(), body.end()), "spaced out") << url;
  }
  // A control character would change the request: refused before anything is sent.
  const std::string injected = fault.Url("/a\r\nX-Evil: 1");
  auto request = Fetch(injected);
  EXPECT_NE(request->Error().find("control character"), std::string::npos) << request->Error();
  std::vector<uint8_t> body;
  EXPECT_NE(blocking.Get({.url = injected}, body).error.find("control character"), std::string::npos);
  // No request at all has reached the fault server in this test, so the refusal came before
  // sending.
  EXPECT_TRUE(fault.Requests().empty());
}

// Follows two hops of different kinds: a relative Location on the same server, then a 307 with an
// absolute URL to another server.
TEST_F(CurlWeb, FollowsRedirectsAndShowsTheFinalAnswersHeaders) {
  Install();
  fault.SetRoute("/moved", {.mode = Mode::Redirect, .location = "/new"});
  fault.SetRoute("/new", {.mode = Mode::Redirect, .location = content.nginx->Url("small.txt"), .status = 307});
  fault.SetRoute("/dated", {.body = "d", .date = "Tue, 15 Nov 1994 08:12:31 GMT"});
  fault.SetRoute("/undated", {.mode = Mode::NoDate, .body = "u"});

  auto moved = Fetch(fault.Url("/moved"));
  EXPECT_EQ(moved->Error(), "");
  EXPECT_EQ(moved->ResponseCode(), 200);
  EXPECT_EQ(moved->Text(), content.small);
  // Both redirects carried a Location, so an empty value shows that their headers were dropped
  // when the next status line came.
  EXPECT_EQ(moved->GetResponseHeader("Location"), "") << "headers of the last answer only";
  // The fault server answered the first two hops, so this name shows that the headers are those of
  // the last one.
  EXPECT_EQ(moved->GetResponseHeader("Server").substr(0, 5), "nginx");

  EXPECT_EQ(Fetch(fault.Url("/dated"))->GetResponseHeader("date"), "Tue, 15 Nov 1994 08:12:31 GMT");
  auto undated = Fetch(fault.Url("/undated"));
  EXPECT_EQ(undated->Text(), "u");
  // A missing header reads as an empty string and not as an error.
  EXPECT_EQ(undated->GetResponseHeader("Date"), "");
}

TEST_F(CurlWeb, ReusesOneConnectionAndNeverReadsAnOverlongBodyIntoTheNextAnswer) {
  Install();
  fault.SetRoute("/a", {.body = "first"});
  // Announces 5 bytes and sends 16, so 11 bytes are left over on the connection.
  fault.SetRoute("/long", {.mode = Mode::LongBody, .body = "12345EXTRA BYTES", .cutAt = 5});
  EXPECT_EQ(Fetch(fault.Url("/a"))->Text(), "first");
  EXPECT_EQ(Fetch(fault.Url("/a"))->Text(), "first");
  EXPECT_EQ(fault.Connections(), 1) << "the second request reused the connection";

  auto overlong = Fetch(fault.Url("/long"));
  EXPECT_EQ(overlong->Text(), "12345") << "Content-Length counts";
  // If the connection were used again with the leftover bytes in it, they would be read as the
  // start of this answer.
  EXPECT_EQ(Fetch(fault.Url("/a"))->Text(), "first");
}

// Checks the request as the server saw it. The cases are picked to reach the different branches of
// the handle's setup: a POST with and without a body, another method with a body, and another
// method without one.
TEST_F(CurlWeb, SendsMethodHeadersAndBodyAndAnswersHeadWithoutABody) {
  Install();
  fault.SetRoute("/api", {.body = "{\"ok\":true}"});
  struct Case {
    std::string method;
    std::string body;
  };
  for (const Case& c : {Case{"POST", "{\"a\":1}"}, Case{"PUT", "raw bytes"}, Case{"POST", ""}, Case{"DELETE", ""}}) {
    auto request = std::make_shared<WebRequest>(c.method, fault.Url("/api?x=1"));
    request->SetRequestHeader("Content-Type", "application/json");
    request->SetRequestHeader("x-channel", "tv");
    request->SetBody(std::string_view(c.body));
    request->Send();
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request->Text(), "{\"ok\":true}") << c.method;
    const FaultServer::Seen seen = fault.Requests().back();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.target, "/api?x=1");
    EXPECT_EQ(seen.body, c.body) << c.method;
    EXPECT_EQ(seen.Header("content-type"), "application/json");
    EXPECT_EQ(seen.Header("X-Channel"), "tv");
    // The setup adds an empty "Expect:" field for requests with a body, which tells curl to leave
    // that header out altogether.
    EXPECT_EQ(seen.Header("Expect"), "");
  }
  // The answer announces the full length but brings no body. A client that waited for those bytes
  // would not finish.
  auto head = std::make_shared<WebRequest>("HEAD", content.nginx->Url("big.bin"));
  head->Send();
  ASSERT_TRUE(Await(head));
  EXPECT_EQ(head->ResponseCode(), 200);
  EXPECT_EQ(head->GetResponseHeader("Content-Length"), std::to_string(content.big.size()));
  EXPECT_TRUE(head->Body().empty());
}

// Compares each body with the content of the same index, so answers that were handed to the wrong
// request would show up.
TEST_F(CurlWeb, ABatchToOneHostRunsAllAtOnce) {
  Install();
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < Content::kBatch; ++i) {
    requests.push_back(WebRequest::Get(content.nginx->Url("batch/" + std::to_string(i) + ".bin")));
    requests.back()->Send();
  }
  ASSERT_TRUE(StepUntil(harness->Engine(), [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsDone(); }); }));
  for (int i = 0; i < Content::kBatch; ++i) {
    EXPECT_EQ(requests[i]->Error(), "") << i;
    EXPECT_EQ(Sha256(requests[i]->Body()), Sha256(content.batch[i])) << i;
  }
}

// With a limit of 100 the batch of 20 is the smaller number, so 20 run together. With a limit of 4
// and 8 requests, 4 run and the other 4 must still get their turn once places are free.
TEST_F(CurlWeb, TheHostConnectionLimitBoundsABatchWithoutStarvingIt) {
  struct Case {
    long limit;
    int requests;
    int atOnce;
  };
  for (const Case& c : {Case{100, 20, 20}, Case{4, 8, 4}}) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    // Reset first, because a plain assignment would build the new harness while the old one still
    // exists.
    harness.reset();
    harness = std::make_unique<EngineHarness>();
    FaultServer server;
    const std::string body = tavrel::test::web::RandomBytes(50000, 7);
    // The route sends 1000 bytes and then waits for Release, which keeps the connections busy long
    // enough to be counted.
    server.SetRoute("/held", {.mode = Mode::Hold, .body = body, .cutAt = 1000});
    Install({.maxHostConnections = c.limit});
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < c.requests; ++i) {
      requests.push_back(WebRequest::Get(server.Url("/held")));
      requests.back()->Send();
    }
    // Every transfer of the batch that the limit allows is under way at once, holding the
    // first bytes of its body.
    ASSERT_TRUE(server.WaitFor([&] { return server.Held() == c.atOnce; }, 10s)) << server.Held();
    // The equality checks both sides: as many requests as allowed have their first bytes, and the
    // rest have not got that far.
    ASSERT_TRUE(StepUntil(harness->Engine(), [&] {
      return std::count_if(requests.begin(), requests.end(), [](auto& r) { return r->DownloadedBytes() >= 1000; }) == c.atOnce;
    }));
    server.Release();
    ASSERT_TRUE(StepUntil(harness->Engine(), [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsDone(); }); }));
    for (auto& r : requests) EXPECT_EQ(Sha256(r->Body()), Sha256(body));
    // The highest count over the whole run, so it also covers the time after Release, when waiting
    // requests move up.
    EXPECT_EQ(server.MaxOpen(), c.atOnce);
  }
}

TEST_F(CurlWeb, AGroupsNextTransferStartsOnTheNetworkThreadWithoutAFrame) {
  Install();
  std::vector<std::string> bodies;
  for (int i = 0; i < 12; ++i) {
    // Lengths from 2000 to 2011 and a seed per index make every body different, so mixed-up
    // answers cannot pass.
    bodies.push_back(tavrel::test::web::RandomBytes(2000 + i, 60 + i));
    fault.SetRoute("/g/" + std::to_string(i), {.body = bodies.back()});
  }
  fault.SetRoute("/g/held", {.mode = Mode::Hold, .body = bodies[0], .cutAt = 10});
  // Three places. The held transfer keeps one of them for the whole test, so the other twelve have
  // to share the remaining two.
  auto group = std::make_shared<WebTransferGroup>(3);
  std::vector<std::shared_ptr<WebRequest>> requests;
  auto send = [&](const std::string& path) {
    requests.push_back(WebRequest::Get(fault.Url(path)));
    requests.back()->SetGroup(group);
    requests.back()->Send();
  };
  send("/g/held");
  for (int i = 0; i < 12; ++i) send("/g/" + std::to_string(i));
  // No frame runs: the network thread passes each ended transfer's place on by itself. (The
  // group's count changes after the server's last event, so it is polled.)
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Sleeps without stepping the engine, since a step could itself start the next transfer and hide
  // a missing hand-over. The goal is 13 requests seen, the held one and the twelve others, with
  // just the held one still active.
  while (!(fault.Requests().size() == 13 && group->Active() == 1) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(fault.Requests().size() == 13 && group->Active() == 1) << fault.Requests().size() << " requests seen, " << group->Active() << " active";
  EXPECT_EQ(group->Queued(), 0u);
  // The held transfer and two others at a time: the group's limit must hold on the server's side
  // as well.
  EXPECT_LE(fault.MaxOpen(), 3);
  fault.Release();
  ASSERT_TRUE(StepUntil(harness->Engine(), [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsDone(); }); }));
  // The held request was sent first and sits at index 0, so the others are shifted by one.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Sha256(requests[i + 1]->Body()), Sha256(bodies[i])) << i;
  EXPECT_EQ(Sha256(requests[0]->Body()), Sha256(bodies[0]));
}

namespace {

// A transfer stalled in mid-body that its owner ends: the network thread lets go (the server
// sees the client close) and the file holds only what arrived.
struct EndCase {
  const char* name;
  double timeout;
  // Takes the pointer by reference so that a case can drop the test's own hold on the request.
  std::function<void(std::shared_ptr<WebRequest>&)> end;
  std::string error;  // empty: the request is gone, nothing to read
};

class CurlWebEnd : public CurlWeb, public ::testing::WithParamInterface<EndCase> {};

}  // namespace

// The server sends 3000 of 10000 bytes and then nothing more, so the transfer cannot end by
// itself. The test waits until those bytes are counted before it ends the request, which makes the
// file's final length predictable.
TEST_P(CurlWebEnd, LetsGoOfTheTransferAndDoesNotReportTheFileComplete) {
  const EndCase& c = GetParam();
  Install();
  fault.SetRoute("/stall", {.mode = Mode::Stall, .body = std::string(10000, 's'), .cutAt = 3000});
  const std::string file = (harness->Persistent().Path() / "part.bin").string();
  auto request = WebRequest::Get(fault.Url("/stall"));
  request->SetDownloadFile(file, 0);
  request->SetTimeout(c.timeout);
  request->Send();
  ASSERT_TRUE(StepUntil(harness->Engine(), [&] { return request->DownloadedBytes() == 3000; }));
  EXPECT_EQ(transport->ActiveTransfers(), 1u);

  c.end(request);
  // Waits for both sides: the server must see the connection closed, and the transport must have
  // let go of the job.
  ASSERT_TRUE(StepUntil(harness->Engine(), [&] { return fault.PeerClosed() == 1 && transport->ActiveTransfers() == 0; }));
  // Null in the case where the owner dropped it; there is no error text left to read.
  if (request) {
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), c.error + fault.Url("/stall"));
  }
  EXPECT_EQ(ReadFile(file), std::string(3000, 's'));
}

// The time-out case does nothing in `end`, because the request's own 0.5 s limit ends it. The
// other two set 0, which means no limit.
INSTANTIATE_TEST_SUITE_P(Cases, CurlWebEnd,
                         ::testing::Values(EndCase{"Abort", 0, [](auto& r) { r->Abort(); }, "request aborted: "},
                                           EndCase{"TimeOut", 0.5, [](auto&) {}, "request timed out after 0.5 s: "},
                                           EndCase{"DroppedByItsOwner", 0, [](auto& r) { r.reset(); }, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two transfers run side by side under a stall limit of 1 s. The slow one sends 40 chunks of 100
// bytes with 30 ms between them, about 1.2 s in all: longer than the limit in total, but with gaps
// far below it.
TEST_F(CurlWeb, AStalledTransferFailsAfterTheStallTimeOut) {
  Install({.stallTimeoutSeconds = 1});
  fault.SetRoute("/stall", {.mode = Mode::Stall, .body = std::string(10000, 's'), .cutAt = 10});
  fault.SetRoute("/slow", {.mode = Mode::SlowBody, .body = std::string(4000, 'w'), .chunkBytes = 100, .chunkMillis = 30});
  auto stalled = WebRequest::Get(fault.Url("/stall"));
  auto slow = WebRequest::Get(fault.Url("/slow"));  // slow but moving: it is not a stall
  stalled->Send();
  slow->Send();
  ASSERT_TRUE(StepUntil(harness->Engine(), [&] { return stalled->IsDone() && slow->IsDone(); }));
  EXPECT_EQ(stalled->Error(), "transfer stalled: no data for 1 s: " + fault.Url("/stall"));
  EXPECT_EQ(slow->Error(), "");
  EXPECT_EQ(slow->Text(), std::string(4000, 'w'));
}

namespace {

// A body of 5000 bytes against a limit of 1000 kept in memory.
struct LimitCase {
  const char* name;
  // A route with an empty body selects the file URL instead of the fault server.
  FaultServer::Route route;
  std::string method = "GET";
  bool toFile = false;   // into a download file, which the limit does not bind
  std::string error;     // a part of it; empty: success with the whole body
  bool readNone = false; // refused from the announced length, before any body byte
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class CurlWebLimit : public CurlWeb, public ::testing::WithParamInterface<LimitCase> {};

const std::string kLimitBody(5000, 'm');
const std::string kAnnounced = "the answer announces a body of 5000 bytes, more than the 1000 bytes a body kept in memory may have: ";
const std::string kGrew = "the answer's body grew past the 1000 bytes a body kept in memory may have: ";

}  // namespace

// The limit can strike at two moments: when the head announces too long a body, or while an
// unannounced one grows. In both cases even the bytes below the limit must not be handed on.
TEST_P(CurlWebLimit, ABodyForMemoryPastTheLimitFailsAndKeepsNothing) {
  const LimitCase& c = GetParam();
  Install();
  fault.SetRoute("/x", c.route);
  harness->Persistent().Write("x.bin", kLimitBody);
  const std::string url = c.route.body.empty() ? "file://" + harness->Persistent().Str() + "/x.bin" : fault.Url("/x");
  auto request = std::make_shared<WebRequest>(c.method, url);
  request->SetBodyLimit(1000);
  const std::filesystem::path file = harness->Persistent().Path() / "into.bin";
  if (c.toFile) request->SetDownloadFile(file.string(), 0);
  EXPECT_EQ(request->BodyLimit(), 1000) << "a download file keeps the limit for what goes to memory";
  request->Send();
  ASSERT_TRUE(Await(request));
  if (c.error.empty()) {
    EXPECT_EQ(request->Error(), "");
    const std::string got = c.toFile ? ReadFile(file) : request->Text();
    // A HEAD request succeeds with nothing to show, so its expected content is empty although the
    // route has a body.
    EXPECT_EQ(Sha256(got), Sha256(c.method == "HEAD" ? "" : c.route.body)) << got.size() << " bytes";
    return;
  }
  EXPECT_EQ(request->Error(), c.error + url);
  EXPECT_TRUE(request->Body().empty()) << "no part of the body is handed on";
  // No byte counted means that the refusal came from the head. The growing case is left out,
  // because it has to read bytes to notice.
  if (c.readNone) {
    EXPECT_EQ(request->DownloadedBytes(), 0) << "refused before its body was read";
  }
}

// Exactly 1000 bytes still pass, since the limit is the largest size allowed. A 404 page is bound
// by the limit too, and its error then names the size and not the status. HEAD announces 5000
// bytes and passes, as none of them will come.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurlWebLimit,
    ::testing::Values(LimitCase{"Announced", {.body = kLimitBody}, "GET", false, kAnnounced, true},
                      LimitCase{"NotAnnounced", {.mode = Mode::NoLength, .body = kLimitBody}, "GET", false, kGrew},
                      LimitCase{"AnErrorPage", {.mode = Mode::Answer, .body = kLimitBody, .status = 404}, "GET", false, kAnnounced, true},
                      LimitCase{"AtTheLimit", {.body = kLimitBody.substr(0, 1000)}, "GET", false, "", false},
                      LimitCase{"AFileUrl", {}, "GET", false, kAnnounced, true},
                      LimitCase{"IntoADownloadFile", {.body = kLimitBody}, "GET", true, "", false},
                      LimitCase{"AHeadRequest", {.body = kLimitBody}, "HEAD", false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The default is read when a request is made, not when it is sent: the default goes back up before
// Send, and the request still keeps its 1000.
TEST_F(CurlWeb, RequestsStartWithTheDefaultBodyLimit) {
  Install();
  fault.SetRoute("/x", {.body = kLimitBody});
  EXPECT_EQ(WebRequest::DefaultBodyLimit(), WebRequest::kDefaultBodyLimit);
  WebRequest::SetDefaultBodyLimit(1000);
  auto bounded = WebRequest::Get(fault.Url("/x"));
  // Put back right away, because the default is static and would otherwise carry over into later
  // requests and tests.
  WebRequest::SetDefaultBodyLimit(WebRequest::kDefaultBodyLimit);
  EXPECT_EQ(bounded->BodyLimit(), 1000);
  bounded->Send();
  ASSERT_TRUE(Await(bounded));
  EXPECT_EQ(bounded->Error(), kAnnounced + fault.Url("/x"));
  EXPECT_EQ(Fetch(fault.Url("/x"))->Text(), kLimitBody);
}

namespace {

struct TlsCase {
  const char* name;
  // False leaves the bundle path empty, so the server's self-signed certificate has nothing to
  // vouch for it.
  bool bundle;
  std::string host;
  std::string error;  // empty: success
};

class CurlWebTls : public CurlWeb, public ::testing::WithParamInterface<TlsCase> {};

}  // namespace

// Both parts of the check are covered, the chain and the name. A refused certificate must also
// leave the body empty, since the connection fails before any answer is read.
TEST_P(CurlWebTls, ChecksTheCertificateAgainstTheNamedBundle) {
  const TlsCase& c = GetParam();
  Install({.caBundlePath = c.bundle ? content.tls.certificate.string() : std::string()});
  const std::string url = content.nginx->HttpsUrl("small.txt", c.host);
  auto request = Fetch(url);
  if (c.error.empty()) {
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Text(), content.small);
  } else {
    EXPECT_NE(request->Error().find(c.error), std::string::npos) << request->Error();
    EXPECT_TRUE(request->Body().empty());
  }
}

// The last two cases trust the same bundle and differ only in the host name, so the refusal for
// localhost comes from the name and not from the chain.
INSTANTIATE_TEST_SUITE_P(Cases, CurlWebTls,
                         ::testing::Values(TlsCase{"SelfSignedRefused", false, "127.0.0.1", "SSL certificate problem: self-signed certificate"},
                                           TlsCase{"TrustedThroughItsBundle", true, "127.0.0.1", ""},
                                           TlsCase{"OtherHostNameRefused", true, "localhost", "no alternative certificate subject name matches target host name 'localhost'"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The log entry appears when the transport is built, before any request, and just once. The bad
// path is not fatal: the transport still exists, and the failing https request names the path
// again.
TEST_F(CurlWeb, AnUnreadableCaBundleIsLoggedAndHttpsFails) {
  LogRecorder log;
  Install({.caBundlePath = "/nonexistent/ca.pem"});
  EXPECT_EQ(log.Count(LogType::Error, "CA bundle /nonexistent/ca.pem cannot be read"), 1);
  auto request = Fetch(content.nginx->HttpsUrl("small.txt"));
  EXPECT_NE(request->Error().find("/nonexistent/ca.pem"), std::string::npos) << request->Error();
}

TEST_F(CurlWeb, ShutdownWithTransfersInFlightLeavesNoThreadAndNoLateResult) {
  // Counted before Install, so the network thread, which starts with the first transfer, is not
  // part of the number.
  const int threadsBefore = tavrel::test::web::ThreadCount();
  Install();
  fault.SetRoute("/stall", {.mode = Mode::Stall, .body = std::string(10000, 's'), .cutAt = 100});
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < 3; ++i) {
    requests.push_back(WebRequest::Get(fault.Url("/stall")));
    requests.back()->Send();
  }
  // Three transfers must really be under way on both sides before the engine stops, or the test
  // would pass without anything in flight.
  ASSERT_TRUE(StepUntil(harness->Engine(), [&] { return transport->ActiveTransfers() == 3 && fault.Held() == 0 && fault.Open() == 3; }));
  ASSERT_TRUE(transport->NetworkThreadRunning());

  // `transport` is still held by the fixture, so its state can be asked after the engine is gone.
  harness.reset();  // the engine stops
  EXPECT_FALSE(transport->NetworkThreadRunning());
  EXPECT_EQ(transport->ActiveTransfers(), 0u);
  EXPECT_EQ(tavrel::test::web::ThreadCount(), threadsBefore) << "the network thread was joined";
  for (auto& r : requests) {
    EXPECT_TRUE(r->IsDone());
    // The text is that of an abort and not "web transport shut down", the text for transfers that
    // the transport ends by itself.
    EXPECT_EQ(r->Error(), "request aborted: " + fault.Url("/stall"));
    EXPECT_TRUE(r->Body().empty());
  }
  // The server may notice the closed connections a little later, so this waits up to 10 s instead
  // of checking once.
  EXPECT_TRUE(fault.WaitFor([&] { return fault.PeerClosed() == 3; }, 10s));
}
