// A blocking web client for worker threads: GET (or HEAD) of http, https and file URLs, with
// an optional byte range, the body streamed into a caller's callback or buffer as it arrives.
// Only the body of a successful answer (2xx) is streamed; an answer of 400 or more ends with
// "HTTP <code> <reason>: URL" and its code and headers. A body that ends short, a reset, a
// time-out or a refused certificate is an error, never a success.
//
//   engine::web::BlockingClient client(options);
//   auto result = client.Get({.url = url, .rangeFirst = partialBytes}, [&](const uint8_t* d, size_t n) { return Append(d, n); });
//   if (!result.error.empty()) ...
//
// Connections are reused between the Get calls of one client. Abort, from any thread, ends the
// transfer in progress at once with "request aborted: URL" and refuses every later one (it is
// meant for shutting down).
//
// Thread rules: one thread at a time calls Get; Abort and Aborted from any thread while the
// client lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WebRequest.h"
#include "engine/web/CurlOptions.h"

namespace engine::web {

class BlockingClient {
 public:
  struct Request {
    std::string url = {};
    std::string method = "GET";  // GET or HEAD
    WebHeaders headers = {};
    // rangeFirst >= 0 asks for bytes rangeFirst to rangeLast ("Range: bytes=first-last";
    // rangeLast -1: to the end). The answer's code tells 206 from a server's 200.
    int64_t rangeFirst = -1;
    int64_t rangeLast = -1;
    // Time the whole transfer may take; 0: no limit (the options' connect and stall
    // time-outs still hold).
    double totalTimeoutSeconds = 0;
  };
  struct Result {
    std::string error;  // empty: success
    long responseCode = 0;
    WebHeaders headers;
    int64_t bodyBytes = 0;  // bytes handed to the sink
    std::string Header(std::string_view name) const { return FindHeader(headers, name); }
  };
  // Takes each piece of the body; false stops the transfer with an error.
  using Sink = std::function<bool(const uint8_t* data, size_t size)>;

  explicit BlockingClient(CurlOptions options = {});
  ~BlockingClient();
  BlockingClient(const BlockingClient&) = delete;
  BlockingClient& operator=(const BlockingClient&) = delete;

  Result Get(const Request& request, const Sink& sink);
  // Appends the body to `body`.
  Result Get(const Request& request, std::vector<uint8_t>& body);

  void Abort();
  bool Aborted() const { return aborted_.load(std::memory_order_acquire); }

 private:
  Result GetFile(const Request& request, const std::string& range, const Sink& sink);

  CurlOptions options_;
  void* multi_ = nullptr;  // CURLM*, kept across calls for connection reuse
  std::atomic<bool> aborted_{false};
};

}  // namespace engine::web
