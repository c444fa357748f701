// One curl easy handle set up for a transfer of the engine's web clients: certificate checks
// on, http and https only (redirects included, and from https to https only), the URL
// percent-encoded where it must be, no proxy, the options' time-outs and redirect
// limit, the request's method, headers and body. It collects the final answer's status line
// and headers, hands on only the final answer's body, and words how a transfer ended.
// Thread rules: used by one thread at a time (the one that drives the transfer).
#pragma once

#include "engine/web/CurlApi.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/WebRequest.h"
#include "engine/web/CurlOptions.h"

namespace engine::web::detail {

// Initialises libcurl once per process.
void EnsureCurlReady();

// How long a driver of curl handles waits in one poll at most, so stall checks stay timely.
constexpr long kPollMillis = 250;

class CurlEasy {
 public:
  using BodyReceiver = std::function<bool(long responseCode, const uint8_t* data, size_t size)>;
  // (bytes received, bytes expected or 0) -> false stops the transfer.
  using ProgressReceiver = std::function<bool(int64_t now, int64_t total)>;
  // The final answer's code and headers, before its body -> false stops the transfer.
  using HeadReceiver = std::function<bool(long responseCode, const WebHeaders& headers)>;

  // `body` must outlive the transfer.
  CurlEasy(const CurlOptions& options, std::string url, const std::string& method, const WebHeaders& headers,
           const std::vector<uint8_t>& body, BodyReceiver onBody, ProgressReceiver onProgress, HeadReceiver onHead = {});
  ~CurlEasy();
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;

  CURL* Handle() const { return easy_; }
  const std::string& Url() const { return url_; }
  // Why the transfer cannot start (a refused header); empty when it can.
  const std::string& SetupError() const { return setupError_; }
  long ResponseCode() const;
  const WebHeaders& Headers() const { return headers_; }
  // How the transfer ended, as an error text with the URL; empty for success (an answer below
  // 400), always UTF-8. `bodyError` words a head or body its receiver refused.
  std::string Outcome(CURLcode result, const std::string& bodyError) const;

 private:
  std::string Words(CURLcode result, const std::string& bodyError) const;
  static size_t OnWrite(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t);

  std::string url_;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  bool followRedirects_ = false;
  bool secure_ = false;  // an https URL, whose redirects may lead to https only
  BodyReceiver onBody_;
  ProgressReceiver onProgress_;
  HeadReceiver onHead_;
  std::string setupError_;
  WebHeaders headers_;
  std::string reason_;
  bool stoppedByProgress_ = false;
  // Stall watch: the bytes seen last and when they last changed.
  double stallSeconds_ = 0;
  int64_t lastBytes_ = -1;
  std::chrono::steady_clock::time_point lastChange_{};
  bool stalled_ = false;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace engine::web::detail
