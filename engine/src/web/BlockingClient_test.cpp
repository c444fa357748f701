// The blocking client on a worker's terms: http, https and file URLs against nginx and the
// fault server, bytes checked by hash, errors by their texts, time-outs and an abort from
// another thread bounded in time.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "WebTestContent.h"
#include "engine/web/BlockingClient.h"

using engine::web::BlockingClient;
using engine::web::CurlOptions;
using namespace std::chrono_literals;
using tavrel::test::FaultServer;
using tavrel::test::web::Content;
using tavrel::test::web::Sha256;
using Mode = FaultServer::Mode;

namespace {

enum class Server { Nginx, Fault, File, Https };

// One row of the table: what to ask of which server, and the status, error text and bytes expected
// back.
struct GetCase {
  const char* name;
  Server server;
  Mode mode;  // the fault server's route "/x", whose body is the big file
  std::string path;
  int64_t rangeFirst;
  long code;
  std::string error;  // a part of the error text; empty: success
  bool wholeBody;     // else: the bytes from rangeFirst on (or nothing, for an error)
};

// The content is shared through Content::Get(), while gtest builds a new fixture, and so a new
// fault server, for each row.
class Blocking : public ::testing::TestWithParam<GetCase> {
 protected:
  Content& content = Content::Get();
  FaultServer fault;
};

}  // namespace

TEST_P(Blocking, StreamsTheBodyOrFailsClearly) {
  const GetCase& c = GetParam();
  const std::string& big = content.big;
  // The route is set for every row, but only the Fault rows ask for it.
  fault.SetRoute("/x", {.mode = c.mode, .body = big, .cutAt = 70000, .location = content.nginx->Url("big.bin")});
  const std::string url = c.server == Server::Nginx   ? content.nginx->Url(c.path)
                          : c.server == Server::Https ? content.nginx->HttpsUrl(c.path)
                          : c.server == Server::Fault ? fault.Url("/" + c.path)
                                                      : "file://" + (content.dir.Path() / "www" / c.path).string();
  BlockingClient client({.caBundlePath = content.tls.certificate.string()});
  std::vector<uint8_t> body;
  // A rangeFirst of -1 sends no Range header; 5000 asks for everything from byte 5000 on.
  const BlockingClient::Result result = client.Get({.url = url, .rangeFirst = c.rangeFirst}, body);
  EXPECT_EQ(result.responseCode, c.code);
  if (c.error.empty()) {
    EXPECT_EQ(result.error, "");
    // With rangeFirst 5000 and wholeBody false, the first 5000 bytes of the big file are dropped
    // from the expected body. An error-free row without wholeBody needs a rangeFirst of 0 or more,
    // since -1 would become a huge offset here.
    const std::string expected = c.wholeBody ? big : big.substr(static_cast<size_t>(c.rangeFirst));
    EXPECT_EQ(body.size(), expected.size());
    EXPECT_EQ(Sha256(body), Sha256(expected));
    EXPECT_EQ(result.bodyBytes, static_cast<int64_t>(expected.size()));
  } else {
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    // Rows that break off mid-body keep code 200 and may have delivered bytes, so an empty body is
    // required only from 400 up.
    if (c.code >= 400) {
      EXPECT_TRUE(body.empty()) << "an error page is not the caller's body";
    }
  }
}

// File URLs report HTTP-like codes: 200 whole, 206 for a range, 404 when missing. In
// RangeAnswered200IsVisible the server sends the whole file despite the range, so a caller that
// resumes must check for 206 before appending. PastTheEnd relies on small.txt having at most 100
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blocking,
    ::testing::Values(GetCase{"Whole", Server::Nginx, Mode::Ok, "big.bin", -1, 200, "", true},
                      GetCase{"ResumedWithARange", Server::Nginx, Mode::Ok, "big.bin", 5000, 206, "", false},
                      GetCase{"Https", Server::Https, Mode::Ok, "big.bin", 5000, 206, "", false},
                      GetCase{"FileUrl", Server::File, Mode::Ok, "big.bin", -1, 200, "", true},
                      GetCase{"FileUrlRange", Server::File, Mode::Ok, "big.bin", 5000, 206, "", false},
                      GetCase{"FileUrlMissing", Server::File, Mode::Ok, "nope.bin", -1, 404, "file not found: ", false},
                      GetCase{"Missing", Server::Nginx, Mode::Ok, "nope.bin", -1, 404, "HTTP 404 Not Found: http://", false},
                      GetCase{"PastTheEnd", Server::Nginx, Mode::Ok, "small.txt", 100, 416, "HTTP 416 Requested Range Not Satisfiable", false},
                      GetCase{"RangeAnswered200IsVisible", Server::Fault, Mode::IgnoreRange, "x", 5000, 200, "", true},
                      GetCase{"Redirected", Server::Fault, Mode::Redirect, "x", -1, 200, "", true},
                      GetCase{"ShortBody", Server::Fault, Mode::ShortBody, "x", -1, 200, "transfer closed with ", false},
                      GetCase{"ResetMidBody", Server::Fault, Mode::ResetMidBody, "x", -1, 200, "Connection reset by peer", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockingClient, RefusesWhatItCannotSpeakOrSend) {
  BlockingClient client;
  std::vector<uint8_t> body;
  // The scheme and range checks return before an easy handle exists, so these two calls send
  // nothing.
  EXPECT_EQ(client.Get({.url = "ftp://127.0.0.1/a"}, body).error, "unsupported URL scheme: \"ftp://127.0.0.1/a\"");
  EXPECT_EQ(client.Get({.url = "http://127.0.0.1:1/a", .rangeFirst = 10, .rangeLast = 5}, body).error, "bad byte range 10-5: http://127.0.0.1:1/a");
  // The line break in the value would otherwise let a caller's header smuggle a second Host line
  // into the request.
  const auto injected = client.Get({.url = "http://127.0.0.1:1/a", .headers = {{"X-Token", "a\r\nHost: elsewhere"}}}, body);
  EXPECT_NE(injected.error.find("line break"), std::string::npos) << injected.error;
}

// Two separate limits: the client's stall limit for silence, and the request's limit on the whole
// transfer, which applies even while data keeps coming.
TEST(BlockingClient, TimesOutOnAStallAndOnTheWholeTransfer) {
  FaultServer fault;
  fault.SetRoute("/stall", {.mode = Mode::Stall, .body = std::string(10000, 's'), .cutAt = 10});
  // 10000 bytes in pieces of 100 every 20 ms take about 2 s. The gaps stay far below the 0.5 s
  // stall limit, so only the 0.3 s total limit can end this one.
  fault.SetRoute("/slow", {.mode = Mode::SlowBody, .body = std::string(10000, 'w'), .chunkBytes = 100, .chunkMillis = 20});
  BlockingClient client({.stallTimeoutSeconds = 0.5});
  std::vector<uint8_t> body;
  const auto stalled = client.Get({.url = fault.Url("/stall")}, body);
  EXPECT_EQ(stalled.error, "transfer stalled: no data for 0.5 s: " + fault.Url("/stall"));
  // The ten bytes that arrived before the silence were delivered and are counted, although the
  // call failed.
  EXPECT_EQ(stalled.bodyBytes, 10);

  // The buffer still holds the ten bytes of the stalled call, so the check below uses bodyBytes,
  // which starts from zero in each call.
  const auto slow = client.Get({.url = fault.Url("/slow"), .totalTimeoutSeconds = 0.3}, body);
  EXPECT_NE(slow.error.find("Operation timed out after"), std::string::npos) << slow.error;
  EXPECT_LT(slow.bodyBytes, 10000);
}

TEST(BlockingClient, AbortFromAnotherThreadEndsTheTransferAtOnceAndStaysAborted) {
  FaultServer fault;
  fault.SetRoute("/stall", {.mode = Mode::Stall, .body = std::string(10000, 's'), .cutAt = 10});
  // The stall limit is set to 0 so that the abort is what ends the transfer.
  BlockingClient client({.stallTimeoutSeconds = 0});
  // The future is declared after the client and the server, so it is destroyed first, and the
  // destructor of a std::async future waits for its thread. Both therefore outlive the worker's
  // Get, even if an assertion leaves the test early.
  auto worker = std::async(std::launch::async, [&] {
    std::vector<uint8_t> body;
    return client.Get({.url = fault.Url("/stall")}, body);
  });
  // Waiting for the open connection makes the abort hit a running transfer, not the check at the
  // start of Get.
  ASSERT_TRUE(fault.WaitFor([&] { return fault.Open() == 1; }, 10s));
  client.Abort();
  ASSERT_EQ(worker.wait_for(5s), std::future_status::ready) << "the worker was woken";
  EXPECT_EQ(worker.get().error, "request aborted: " + fault.Url("/stall"));
  // The client still exists here, so the connection must close with the aborted transfer and not
  // with the client's destructor.
  EXPECT_TRUE(fault.WaitFor([&] { return fault.PeerClosed() == 1; }, 10s)) << "the connection was let go";

  std::vector<uint8_t> body;
  // The flag stays set, so this call returns before any curl work and the server's request count
  // remains 1.
  EXPECT_EQ(client.Get({.url = fault.Url("/stall")}, body).error, "request aborted: " + fault.Url("/stall"));
  EXPECT_EQ(fault.Requests().size(), 1u) << "nothing sent after the abort";
}

TEST(BlockingClient, ASinkThatRefusesStopsTheTransferAndConnectionsAreReused) {
  Content& content = Content::Get();
  FaultServer fault;
  fault.SetRoute("/a", {.body = "same connection"});
  BlockingClient client;
  // Each Get makes its own easy handle; the connection survives between them in the client's multi
  // handle.
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> body;
    EXPECT_EQ(client.Get({.url = fault.Url("/a")}, body).error, "");
    EXPECT_EQ(std::string(body.begin(), body.end()), "same connection");
  }
  EXPECT_EQ(fault.Connections(), 1);

  // The curl path and the file path build this error in different places, and both must give the
  // same text.
  for (const std::string& url : {content.nginx->Url("big.bin"), "file://" + (content.dir.Path() / "www/big.bin").string()}) {
    int64_t taken = 0;
    const auto result = client.Get({.url = url}, [&](const uint8_t*, size_t size) {
      taken += static_cast<int64_t>(size);
      // The piece that brings the total to 100000 or more is refused. It is counted in taken but
      // not in the result's bodyBytes, and the big file must be well over 100000 bytes for the
      // last check to mean anything.
      return taken < 100000;
    });
    EXPECT_EQ(result.error, "the receiver stopped the body: " + url);
    EXPECT_LT(taken, static_cast<int64_t>(content.big.size()));
  }
}
