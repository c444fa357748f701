// The transport of the engine's web requests for "http" and "https": one curl multi handle
// driven by a network thread of its own, so transfers go on at full speed whatever the frame
// rate, and connections to a host are reused from one request to the next.
//
//   engine::web::InstallCurlTransport(options);   // once, at start-up, on the main thread
//   auto request = engine::WebRequest::Get("https://content.example/Data/version.txt");
//
// The multi handle and the network thread start with the first transfer, so a run that sends
// no http request never loads libcurl (see engine/web/CurlApi.h).
//
// A request that is aborted, times out or is dropped by its owner lets go of its transfer on
// the network thread (its connection is closed). Shutdown (when the engine stops, or when the
// transport is replaced or destroyed) ends every transfer, joins the thread and frees every
// handle; a transfer started after it fails at once.
//
// Errors name what failed and the URL: curl's text for network failures ("Could not resolve
// host: ...", "Failed to connect to ...", "SSL certificate problem: ...", a body that ended
// short), "HTTP 404 Not Found: URL" for an answer of 400 or more.
//
// Thread rules: InstallCurlTransport and Shutdown on the main thread; StartTransfer on any
// thread (the next transfer of a group starts on the network thread itself). The network
// thread reports through each WebTransfer. The counters may be read from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/WebRequest.h"
#include "engine/web/CurlOptions.h"

namespace engine::web {

class CurlTransport : public WebTransport {
 public:
  explicit CurlTransport(CurlOptions options = {});
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void StartTransfer(std::shared_ptr<WebTransfer> transfer) override;
  void Shutdown() override;

  const CurlOptions& Options() const;
  // Transfers whose curl handle the network thread holds now.
  size_t ActiveTransfers() const;
  // True from the first transfer until Shutdown has joined the network thread.
  bool NetworkThreadRunning() const { return running_.load(std::memory_order_acquire); }

  struct Core;

 private:
  // The core, started on first use; null once shut down before any transfer.
  std::shared_ptr<Core> Started();

  const CurlOptions options_;
  mutable std::mutex startMutex_;  // guards core_, shutDown_ and the thread's start
  std::shared_ptr<Core> core_;
  bool shutDown_ = false;
  std::thread thread_;
  std::atomic<bool> running_{false};
};

// Registers a new curl transport for "http" and "https" on the running engine's request system,
// which owns it from then on (the returned pointer lets a caller watch it). Main thread.
std::shared_ptr<CurlTransport> InstallCurlTransport(const CurlOptions& options = {});

// The settings of the curl transport that carries the running engine's http requests, so
// other clients (the blocking ones of workers) trust the same servers; the defaults when
// there is none. Main thread.
CurlOptions InstalledCurlOptions();

}  // namespace engine::web
