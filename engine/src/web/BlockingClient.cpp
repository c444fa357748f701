/*
 * Runs one http, https or file transfer on the calling thread and hands the body to a sink piece
 * by piece. The buffer form of Get wraps the sink form, which checks the abort flag, the range and
 * the scheme, then either reads the file or drives a curl easy handle through the client's multi
 * handle. That multi handle lives as long as the client and keeps connections between calls. Abort
 * may come from another thread; its flag is not reset here, so later calls fail too.
 */
#include "engine/web/BlockingClient.h"

#include "engine/web/CurlApi.h"

#include <cctype>

#include "CurlEasy.h"

namespace engine::web {

namespace {

CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }

}  // namespace

BlockingClient::BlockingClient(CurlOptions options) : options_(std::move(options)) {
  detail::EnsureCurlReady();
  multi_ = curl_multi_init();
  curl_multi_setopt(Multi(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxHostConnections);
  curl_multi_setopt(Multi(multi_), CURLMOPT_MAX_TOTAL_CONNECTIONS, options_.maxTotalConnections);
}

BlockingClient::~BlockingClient() { curl_multi_cleanup(Multi(multi_)); }

// The flag is stored before the wakeup, so a Get woken from its poll finds it set.
// curl_multi_wakeup is the multi call that curl allows from another thread while one is polling.
void BlockingClient::Abort() {
  aborted_.store(true, std::memory_order_release);
  curl_multi_wakeup(Multi(multi_));
}

BlockingClient::Result BlockingClient::Get(const Request& request, std::vector<uint8_t>& body) {
  // Bytes are appended, so what the caller already had in the buffer stays, as does the part
  // received before a failure.
  return Get(request, [&body](const uint8_t* data, size_t size) {
    body.insert(body.end(), data, data + size);
    return true;
  });
}

BlockingClient::Result BlockingClient::GetFile(const Request& request, const std::string& range, const Sink& sink) {
  Result result;
  bool stopped = false;
  WebResponse r = ReadFileUrl(request.url, request.method, range, [&](long, const uint8_t* data, size_t size) {
    if (Aborted() || !sink(data, size)) {
      stopped = true;
      return false;
    }
    result.bodyBytes += static_cast<int64_t>(size);
    return true;
  });
  result.responseCode = r.responseCode;
  result.headers = std::move(r.headers);
  result.error = std::move(r.error);
  // This replaces the reader's own error, and an abort takes precedence over a refusing sink.
  if (stopped) result.error = (Aborted() ? "request aborted: " : "the receiver stopped the body: ") + request.url;
  return result;
}

BlockingClient::Result BlockingClient::Get(const Request& request, const Sink& sink) {
  Result result;
  if (Aborted()) {
    result.error = "request aborted: " + request.url;
    return result;
  }
  std::string range;
  // A negative rangeFirst asks for the whole body, and a rangeLast of -1 leaves the end open.
  if (request.rangeFirst >= 0) {
    if (request.rangeLast != -1 && request.rangeLast < request.rangeFirst) {
      result.error = "bad byte range " + std::to_string(request.rangeFirst) + "-" + std::to_string(request.rangeLast) + ": " + request.url;
      return result;
    }
    range = ByteRangeHeader(request.rangeFirst, request.rangeLast);
  }
  const std::string scheme = UrlScheme(request.url);
  if (scheme == "file") return GetFile(request, range, sink);
  if (scheme != "http" && scheme != "https") {
    result.error = "unsupported URL scheme: \"" + request.url + "\"";
    return result;
  }

  WebHeaders headers = request.headers;
  if (!range.empty()) headers.emplace_back("Range", range);
  bool sinkRefused = false;
  const std::vector<uint8_t> noBody;
  detail::CurlEasy easy(
      options_, request.url, request.method, headers, noBody,
      [&](long code, const uint8_t* data, size_t size) {
        // Returning true lets the error response run to its end without reaching the sink or
        // bodyBytes.
        if (code < 200 || code >= 300) return true;  // an error page: not the caller's body
        if (!sink(data, size)) {
          sinkRefused = true;
          return false;
        }
        result.bodyBytes += static_cast<int64_t>(size);
        return true;
      },
      [this](int64_t, int64_t) { return !Aborted(); });
  if (!easy.SetupError().empty()) {
    result.error = easy.SetupError();
    return result;
  }
  if (request.totalTimeoutSeconds > 0)
    curl_easy_setopt(easy.Handle(), CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutSeconds * 1000 + 0.5));

  CURLM* multi = Multi(multi_);
  curl_multi_add_handle(multi, easy.Handle());
  for (;;) {
    if (Aborted()) {
      result.error = "request aborted: " + request.url;
      break;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    // The message belongs to the multi handle and is valid only until the easy handle is removed,
    // so its result is used before that call.
    CURLMsg* msg = curl_multi_info_read(multi, &left);
    if (msg && msg->msg == CURLMSG_DONE) {
      result.error = easy.Outcome(msg->data.result, sinkRefused ? "the receiver stopped the body" : "");
      break;
    }
    curl_multi_poll(multi, nullptr, 0, detail::kPollMillis, nullptr);
  }
  curl_multi_remove_handle(multi, easy.Handle());
  result.responseCode = easy.ResponseCode();
  result.headers = easy.Headers();
  return result;
}

}  // namespace engine::web
