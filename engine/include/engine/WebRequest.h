// Asynchronous web requests, polled by the frame loop.
//
//   auto request = engine::WebRequest::Get("file:///data/Android/a.bin");
//   request->Send();
//   co_await engine::WaitForRequest(request);
//   if (request->Error().empty()) Use(request->Body());
//
// A request goes to the transport registered for its URL's scheme. Built in: "file", which
// reads the whole file when the request is sent (200 with the bytes; 404 when the file is
// missing). http and https arrive with the curl transport, which registers itself for those
// schemes behind this same interface; nothing else changes for callers.
// A URL with no transport for its scheme ends with the error "unsupported URL scheme: ...".
//
// Results become visible on the main thread in the pre-update stage of a later frame, never
// in the frame the request was sent: until then IsDone() is false and the response is empty.
// Error() is empty on success and a text naming what failed and where otherwise.
// The time-out counts unscaled frame time from Send; it ends the request with an error.
//
// Thread rules: requests and the request system are main thread only. A transport may report
// through its WebTransfer from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Routine.h"

namespace engine {

using WebHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebResponse {
  std::string error;  // empty: success
  long responseCode = 0;
  WebHeaders headers;
  std::vector<uint8_t> body;
};

// One transfer as a transport sees it: what to send, and where the result goes.
class WebTransfer {
 public:
  WebTransfer(std::string method, std::string url, WebHeaders headers, std::vector<uint8_t> body, double timeoutSeconds);

  const std::string& Method() const { return method_; }
  const std::string& Url() const { return url_; }
  const WebHeaders& RequestHeaders() const { return headers_; }
  const std::vector<uint8_t>& RequestBody() const { return body_; }
  double TimeoutSeconds() const { return timeoutSeconds_; }

  // Transport side, any thread. Progress is the downloaded fraction, 0 to 1. The first
  // Finish counts; later ones are ignored.
  void SetProgress(float fraction) { progress_.store(fraction, std::memory_order_relaxed); }
  void Finish(WebResponse response);
  // Set when the request was aborted or timed out: the transport should let go of it.
  bool Aborted() const { return aborted_.load(std::memory_order_acquire); }

  // Request side.
  float Progress() const { return progress_.load(std::memory_order_relaxed); }
  bool Finished() const;
  // Moves the result out; call once Finished() is true.
  WebResponse TakeResponse();
  void Abort() { aborted_.store(true, std::memory_order_release); }

 private:
  const std::string method_;
  const std::string url_;
  const WebHeaders headers_;
  const std::vector<uint8_t> body_;
  const double timeoutSeconds_;
  mutable std::mutex mutex_;
  bool finished_ = false;
  WebResponse response_;
  std::atomic<float> progress_{0.0f};
  std::atomic<bool> aborted_{false};
};

// Carries out transfers of one or more URL schemes.
class WebTransport {
 public:
  virtual ~WebTransport() = default;
  // Starts the transfer; the result is handed back through transfer->Finish, now or later,
  // from any thread. The request system polls it.
  virtual void StartTransfer(std::shared_ptr<WebTransfer> transfer) = 0;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  WebRequest(std::string method, std::string url);
  static std::shared_ptr<WebRequest> Get(std::string url);

  const std::string& Method() const { return method_; }
  const std::string& Url() const { return url_; }

  // Request settings; they count until Send.
  void SetRequestHeader(std::string name, std::string value);
  const WebHeaders& RequestHeaders() const { return requestHeaders_; }
  void SetBody(std::vector<uint8_t> body) { requestBody_ = std::move(body); }
  void SetBody(std::string_view text) { requestBody_.assign(text.begin(), text.end()); }
  // Seconds of unscaled frame time the request may take; 0 (the default) is no limit.
  void SetTimeout(double seconds) { timeout_ = seconds > 0 ? seconds : 0; }
  double Timeout() const { return timeout_; }

  // Hands the request to its transport. Needs a running engine; a request is sent once
  // (a second Send throws std::logic_error).
  void Send();
  bool IsSent() const { return sent_; }
  bool IsDone() const { return done_; }
  const std::string& Error() const { return response_.error; }
  long ResponseCode() const { return response_.responseCode; }
  const WebHeaders& ResponseHeaders() const { return response_.headers; }
  // The first response header with this name (compared without case); empty when absent.
  std::string GetResponseHeader(std::string_view name) const;
  // 0 to 1; 1 once done.
  float DownloadProgress() const;
  const std::vector<uint8_t>& Body() const { return response_.body; }
  std::string Text() const { return std::string(response_.body.begin(), response_.body.end()); }

  // Ends the request at once with the error "request aborted: URL"; nothing when done.
  void Abort();

 private:
  friend class WebRequestSystem;
  void Complete(WebResponse response);

  std::string method_;
  std::string url_;
  WebHeaders requestHeaders_;
  std::vector<uint8_t> requestBody_;
  double timeout_ = 0;
  bool sent_ = false;
  bool done_ = false;
  int64_t sentFrame_ = 0;
  double sentTime_ = 0;  // unscaled
  std::shared_ptr<WebTransfer> transfer_;
  WebResponse response_;
};

// The frame loop's side of web requests: the transport for each URL scheme and the requests
// in flight, whose results it publishes in OnPreUpdate. The first request sent on an engine
// adds it; the "file" transport is registered from the start. Another engine system that
// sends requests from its own hooks calls Current() once before the first frame, so the
// engine's list of systems does not grow while it is being walked.
class WebRequestSystem : public EngineSystem {
 public:
  WebRequestSystem();
  // The current engine's system, added when missing.
  static WebRequestSystem& Current();

  // Registers (or replaces) the transport for a scheme, compared without case.
  void SetTransport(std::string scheme, std::shared_ptr<WebTransport> transport);
  size_t InFlight() const { return inFlight_.size(); }

  void OnPreUpdate() override;
  // Aborts every request still in flight.
  void OnShutdown() override;

 private:
  friend class WebRequest;
  void Begin(const std::shared_ptr<WebRequest>& request);

  std::unordered_map<std::string, std::shared_ptr<WebTransport>> transports_;
  std::vector<std::shared_ptr<WebRequest>> inFlight_;
};

// Resumes a routine in the first routines pass, from the next frame on, in which the request
// is done.
struct WaitForRequest : WaitUntil {
  explicit WaitForRequest(std::shared_ptr<WebRequest> request)
      : WaitUntil([request = std::move(request)] { return !request || request->IsDone(); }) {}
};

}  // namespace engine
