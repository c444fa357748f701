// An HTTP/1.1 server in the test process, on a free loopback port, for the answers a real
// server will not give on demand: a reset or a stall in mid-body, 500 before 200, a wrong
// or missing Content-Length, 416, 200 for a range request, redirects (also without a
// Location), any status with any body (304, an error page sent as 200), a missing or given
// Date header, a slow body, and answers held back until the test releases them. It records every request and
// counts connections, so tests can see reuse, parallel transfers and clients letting go.
// Thread rules: one thread of its own serves (poll-based); every method may be called from any
// thread. The destructor stops the thread and closes every connection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tavrel::test {

class FaultServer {
 public:
  enum class Mode {
    Ok,          // 200 with the body (206 for a satisfiable range, 416 past the end)
    NoDate,      // Ok without a Date header
    ResetMidBody,// headers and `cutAt` body bytes, then a connection reset
    Stall,       // headers and `cutAt` body bytes, then nothing until the client closes
    ShortBody,   // Content-Length of the whole body, `cutAt` bytes, then the connection closes
    LongBody,    // Content-Length of `cutAt`, then the whole body on a kept-alive connection
    FailThenOk,  // `failures` answers of 500 ("boom"), then Ok
    RangeNotSatisfiable,  // 416 whatever was asked
    IgnoreRange, // 200 with the whole body, also for a range request
    Redirect,    // `status` (302) to `location`
    SlowBody,    // Ok, the body sent `chunkBytes` every `chunkMillis`
    Hold,        // headers and `cutAt` body bytes, the rest once Release() is called
    Answer,      // `status` with the body as it stands, whatever was asked (no body for 1xx,
                 // 204 and 304); a 3xx carries `location` when one is given
    NoLength,    // as Ok, without Content-Length: `cutAt` bytes of the answer's body (all of
                 // it when cutAt is 0), then the connection closes
    RangeFromStart,  // 206 with the whole body as bytes 0-LAST, whatever range was asked
    SlowIgnoreRange,  // IgnoreRange, the body sent as SlowBody sends it
  };
  struct Route {
    Mode mode = Mode::Ok;
    std::string body = {};
    size_t cutAt = 0;
    int failures = 1;
    std::string location = {};
    int status = 302;  // of Redirect and Answer
    std::string date = {};  // the Date header's text; empty: the current time
    size_t chunkBytes = 1024;
    int chunkMillis = 50;
  };
  struct Seen {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string Header(std::string_view name) const;  // first one, name compared without case
  };

  FaultServer();
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  // Routes by request path (the target without its query); an unknown path gets 404.
  void SetRoute(const std::string& path, Route route);
  int Port() const { return port_; }
  std::string Url(const std::string& path) const;

  std::vector<Seen> Requests() const;
  int Connections() const;  // TCP connections accepted
  int PeerClosed() const;   // connections the client closed while their answer was unfinished
  int Open() const;         // answers under way now
  int MaxOpen() const;      // most answers under way at once
  int Held() const;         // Hold answers waiting for Release
  void Release();           // held answers go on (also those that arrive later)

  // Waits until `condition` holds, re-checking after every event of the server, at most
  // `limit`; the condition runs without the server's lock, so it may call the methods above.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) const;

 private:
  struct Connection;
  void Run();
  void Accept();
  bool Read(Connection& c);
  bool Write(Connection& c);
  void StartAnswer(Connection& c);
  void EndAnswer(Connection& c);
  void Notify();
  int Counter(const int& counter) const;  // read under the lock

  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  uint64_t events_ = 0;
  bool stopping_ = false;
  bool released_ = false;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> answered_;  // answers given per path, for FailThenOk
  std::vector<Seen> seen_;
  int connections_ = 0, peerClosed_ = 0, open_ = 0, maxOpen_ = 0, held_ = 0;
  std::vector<std::unique_ptr<Connection>> conns_;  // server thread only
};

}  // namespace tavrel::test
