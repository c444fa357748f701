// Asynchronous web requests, polled by the frame loop.
//
//   auto request = engine::WebRequest::Get("file:///data/Android/a.bin");
//   request->Send();
//   co_await engine::WaitForRequest(request);
//   if (request->Error().empty()) Use(request->Body());
//
// A request goes to the transport registered for its URL's scheme. Built in: "file", which
// reads the file when the request is sent (200 with the bytes, 206 for a range; 404 when the
// file is missing). http and https arrive with the curl transport
// (engine::web::InstallCurlTransport), which registers itself for those schemes behind this
// same interface; nothing else changes for callers.
// A URL with no transport for its scheme ends with the error "unsupported URL scheme: ...".
// An answer with a code of 400 or more ends with an error text too; its code, headers and body
// (the error page) stay readable. A body that did not arrive whole (cut short, stalled, past the
// body limit) is dropped: Body() is empty whenever another answer ended with an error.
//
// The body is kept in memory, or written to a download file as it arrives (SetDownloadFile),
// which can resume a partial file. SetRange asks for part of the body; ResponseCode() tells
// the 206 of a server that honoured it from the 200 of one that sent everything. A download
// into a file succeeds only on an answer that carries the file (CheckDownloadAnswer: 200, or
// 206 starting at the byte asked); any other answer ends with an error and leaves the file
// as it was, so a 304 or a redirect that was not followed never passes for a download.
// A URL goes out percent-encoded where it must be (EncodeUrl); Url() stays as given.
//
// Results become visible on the main thread in the pre-update stage of a later frame, never
// in the frame the request was sent: until then IsDone() is false and the response is empty.
// Error() is empty on success and a text naming what failed and where otherwise.
// The time-out counts unscaled frame time from Send (for a request of a transfer group, from
// the frame in which its turn came); it ends the request with an error. A request whose body is
// kept in memory (no download file) is also bound by the load time limit (SetDefaultLoadTimeout),
// so a server that trickles a byte just often enough to dodge a transport's stall watch cannot
// hold it, and whoever waits on it, for ever.
//
// A transfer group (SetGroup) bounds how many of its requests are carried out at a time;
// the rest wait in the order they were sent. A transfer that ends hands its place to the next
// one at once, on whatever thread it ended, so a batch of small files keeps the network busy
// between frames instead of waiting for the frame loop to start the next one. An aborted
// transfer gives its place back when it is aborted (its transport may take a moment more to
// close its connection).
//
// A request that its owner drops while it runs (no one else holds it) is aborted in the next
// frame, so its transport lets go of it.
//
// Thread rules: requests and the request system are main thread only. A transport may report
// through its WebTransfer from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/web/WriteBack.h"

namespace engine {

using WebHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebResponse {
  std::string error;  // empty: success
  long responseCode = 0;
  WebHeaders headers;
  std::vector<uint8_t> body;
};

// The first header with this name (compared without case); empty when absent.
std::string FindHeader(const WebHeaders& headers, std::string_view name);

// Texts compared without case (ASCII), as header names, methods and schemes are.
bool EqualsNoCase(std::string_view a, std::string_view b);
// The scheme of an absolute URL, lower case; empty when the text has none.
std::string UrlScheme(std::string_view url);
// True for a URL this machine answers itself: a file URL, or one whose host is a loopback
// address (127.0.0.0/8, [::1]) or "localhost".
bool IsLocalUrl(std::string_view url);
// The "Range" value for bytes first to last (last -1: to the end): "bytes=first-last".
std::string ByteRangeHeader(int64_t first, int64_t last = -1);

// "bytes=first-" or "bytes=first-last" (spaces allowed around the parts; last -1 for the
// first form); false for any other form, or a last byte before the first.
bool ParseByteRange(std::string_view text, int64_t& first, int64_t& last);

// A Content-Length value: a decimal count of bytes, spaces around it allowed; -1 for anything
// else (empty, signed, not a number, too large).
int64_t ParseContentLength(std::string_view text);

// A Content-Range value: "bytes FIRST-LAST/SIZE" (SIZE may be "*", unknown) or, with a 416,
// "bytes */SIZE". What the text does not give is -1.
struct ContentRange {
  int64_t first = -1;
  int64_t last = -1;
  int64_t size = -1;
};
// False when the text is of neither form, or FIRST > LAST, or LAST >= SIZE.
bool ParseContentRange(std::string_view text, ContentRange& range);

// Whether an answer carries the bytes a download asked for: 200 (the whole file), or 206 when
// bytes from `rangeFirst` (>= 0; -1: no range was asked) on were asked and the answer's
// Content-Range starts there. Empty when it does; otherwise why not, ending with the URL.
// A redirect that was not followed (a 3xx without Location), 304, 204 and the like carry no
// file, however they end.
std::string CheckDownloadAnswer(long responseCode, int64_t rangeFirst, std::string_view contentRange, std::string_view url);

// Empty when the URL may be handed to a transport (after EncodeUrl); otherwise why not: it
// has no scheme, or holds a control character or NUL (which would cut it or change it).
std::string CheckUrl(std::string_view url);
// The URL as it goes on the wire: after the host, the bytes a URL may not hold (space, '"',
// '<', '>', '\', '^', '`', '{', '|', '}', bytes of 0x7F and above, and a '%' that starts no
// escape) are percent-encoded; everything else, escapes included, stays as it is.
std::string EncodeUrl(std::string_view url);

// One line of an answer's head as the transports read it, spaces trimmed: a status line
// ("HTTP/...") with its reason text, a header line with its name and value, or neither.
struct AnswerHeadLine {
  enum class Kind { Status, Header, Other };
  Kind kind = Kind::Other;
  std::string reason;
  std::string name, value;
};
AnswerHeadLine ReadAnswerHeadLine(std::string_view line);

// Empty when a request header may be sent as it stands; otherwise why not (an empty name, a
// name that is not an HTTP token, a line break in the value, which would smuggle in headers).
std::string CheckHeaderField(std::string_view name, std::string_view value);

// Where a transfer's body goes when it is not kept in memory, and how much of it memory holds.
struct WebDownloadTarget {
  std::string file;  // empty: memory
  // -1: the body is appended to the file's end. N >= 0: the file keeps its first N bytes and
  // the body follows them; a ranged request answered 200 (the whole body) starts at byte 0.
  int64_t resumeFrom = -1;
  // Not empty: when the transfer ends successfully, the file is moved onto this path (on the
  // transport's thread, so the frame does not wait on the file system); a failed transfer
  // leaves it where it is.
  std::string moveTo;
  // >= 0: the length the finished file must have; a file of another length fails the
  // transfer (and is not moved).
  int64_t expectLength = -1;
  // >= 0: the most bytes a body kept in memory (any answer's, but a download file's) may
  // have. An answer that announces more (Content-Length) fails before its body is read, one
  // that sends more fails once the bytes pass it, and what it kept is dropped. -1: any.
  int64_t memoryLimit = -1;
};

// The local path a "file:" URL names, percent escapes decoded. Empty, with `problem` (if given)
// saying why, for a URL that names another host or no path.
std::string FileUrlPath(std::string_view url, std::string* problem = nullptr);

// Reads a "file:" URL as a transport does: GET or HEAD, honouring a "Range: bytes=first-" or
// "bytes=first-last" header (other range forms are ignored and the whole file is sent, as a
// server would). The body goes to `sink` in pieces with the answer's code; a sink that returns
// false stops the read. The response carries the code (200, 206; 404 for a missing file, 416
// for a range that starts past the end), Content-Length, Content-Range for 206, and an error
// text naming what failed and where; its body stays empty.
using WebBodySink = std::function<bool(long responseCode, const uint8_t* data, size_t size)>;
WebResponse ReadFileUrl(std::string_view url, std::string_view method, std::string_view rangeHeader, const WebBodySink& sink);

// One transfer as a transport sees it: what to send, and where the result goes.
class WebTransfer {
 public:
  WebTransfer(std::string method, std::string url, WebHeaders headers, std::vector<uint8_t> body, double timeoutSeconds,
              WebDownloadTarget target = {});
  ~WebTransfer();

  const std::string& Method() const { return method_; }
  const std::string& Url() const { return url_; }
  const WebHeaders& RequestHeaders() const { return headers_; }
  const std::vector<uint8_t>& RequestBody() const { return body_; }
  double TimeoutSeconds() const { return timeoutSeconds_; }
  const WebDownloadTarget& Target() const { return target_; }
  // The request's "Range" header; empty when it has none.
  std::string RangeHeader() const { return FindHeader(headers_, "Range"); }

  // Transport side, any thread. Progress is the downloaded fraction, 0 to 1. The first
  // Finish counts; later ones are ignored.
  void SetProgress(float fraction) { progress_.store(fraction, std::memory_order_relaxed); }
  // The body of the final answer (not of redirects) as it arrives, from the one thread that
  // carries the transfer out. The first piece opens the target: the download file for 200
  // and 206, memory otherwise (an error page never lands in the file). False, with BodyError()
  // saying why, when the file cannot be written.
  bool WriteBody(long responseCode, const uint8_t* data, size_t size);
  // The head of the final answer, before its body, from the same thread: false, with
  // BodyError() saying why, when it announces a body for memory longer than memoryLimit.
  bool TakeHead(long responseCode, const WebHeaders& headers);
  const std::string& BodyError() const { return bodyError_; }
  // Ends the transfer. A response with an empty body takes what WriteBody kept in memory; the
  // download file is closed (and created, for a successful answer without a body). For a
  // download file, an answer that does not carry it (CheckDownloadAnswer) or a file of
  // another length than expected ends with an error; bytes a 206 wrote at the wrong place are
  // cut off again.
  void Finish(WebResponse response);
  // Set when the request was aborted or timed out: the transport should let go of it.
  bool Aborted() const { return aborted_.load(std::memory_order_acquire); }
  // Called once by Abort, on the aborting thread: a transport that waits on something else
  // (a socket poll) wakes up with it. Set before the transfer can be aborted (in StartTransfer).
  void SetAbortHandler(std::function<void()> handler);
  // Called once, when the transfer finishes or is aborted (whichever comes first), on that
  // thread, outside every lock of the transfer. Set before the transfer can end.
  void SetEndHandler(std::function<void()> handler);
  // True once the transfer has been handed to its transport (a transfer of a group waits for
  // its turn first).
  bool Started() const { return started_.load(std::memory_order_acquire); }
  void MarkStarted() { started_.store(true, std::memory_order_release); }

  // Request side.
  float Progress() const { return progress_.load(std::memory_order_relaxed); }
  // Body bytes received so far.
  int64_t DownloadedBytes() const { return downloaded_.load(std::memory_order_relaxed); }
  bool Finished() const;
  // Moves the result out; call once Finished() is true.
  WebResponse TakeResponse();
  void Abort();

 private:
  bool OpenTarget(long responseCode);
  void CloseFile();

  const std::string method_;
  const std::string url_;
  const WebHeaders headers_;
  const std::vector<uint8_t> body_;
  const double timeoutSeconds_;
  const WebDownloadTarget target_;
  mutable std::mutex mutex_;
  bool finishing_ = false;  // the first Finish is closing the target
  bool finished_ = false;
  WebResponse response_;
  std::function<void()> abortHandler_;
  std::function<void()> endHandler_;
  std::atomic<bool> started_{false};
  std::atomic<float> progress_{0.0f};
  std::atomic<bool> aborted_{false};
  std::atomic<int64_t> downloaded_{0};
  // The body's target, used by the transport's thread only.
  bool bodyOpened_ = false;
  int fd_ = -1;
  int64_t bodyStart_ = 0;  // where in the download file the body began
  std::optional<web::WriteBack> writeBack_;
  std::vector<uint8_t> memoryBody_;
  std::string bodyError_;
};

// Carries out transfers of one or more URL schemes.
class WebTransport {
 public:
  virtual ~WebTransport() = default;
  // Starts the transfer; the result is handed back through transfer->Finish, now or later,
  // from any thread. The request system polls it. Called on the main thread, and (for the
  // next transfer of a group) on any thread a transfer finishes on, the transport's own too.
  virtual void StartTransfer(std::shared_ptr<WebTransfer> transfer) = 0;
  // The engine is stopping and every request has been aborted: let go of all transfers and
  // stop any thread of the transport before returning.
  virtual void Shutdown() {}
};

// Requests that share a bound on how many of them are carried out at a time. Made with
// std::make_shared. Thread-safe.
class WebTransferGroup : public std::enable_shared_from_this<WebTransferGroup> {
 public:
  // A limit below 1 is taken as 1.
  explicit WebTransferGroup(size_t maxActive);
  size_t MaxActive() const { return maxActive_; }
  // Transfers handed to their transport and not yet finished.
  size_t Active() const;
  // Transfers waiting for their turn.
  size_t Queued() const;

 private:
  friend class WebRequestSystem;
  struct Entry {
    std::shared_ptr<WebTransport> transport;
    std::shared_ptr<WebTransfer> transfer;
  };
  void Submit(std::shared_ptr<WebTransport> transport, std::shared_ptr<WebTransfer> transfer);
  // A transfer finished or was aborted: a started one gives its place back, a waiting one
  // leaves the queue.
  void Ended(const WebTransfer* transfer);
  // Starts queued transfers while places are free. One thread drains at a time; a transfer
  // that finishes while it is being started (a file URL) is picked up by the same loop.
  void Drain();

  const size_t maxActive_;
  mutable std::mutex mutex_;
  size_t active_ = 0;
  bool draining_ = false;
  std::deque<Entry> queue_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  WebRequest(std::string method, std::string url);
  static std::shared_ptr<WebRequest> Get(std::string url);

  const std::string& Method() const { return method_; }
  const std::string& Url() const { return url_; }

  // Request settings; they count until Send.
  // A name or value that CheckHeaderField refuses throws std::invalid_argument.
  void SetRequestHeader(std::string name, std::string value);
  const WebHeaders& RequestHeaders() const { return requestHeaders_; }
  void SetBody(std::vector<uint8_t> body) { requestBody_ = std::move(body); }
  void SetBody(std::string_view text) { requestBody_.assign(text.begin(), text.end()); }
  // Seconds of unscaled frame time the request may take; 0 (the default) is no limit of its own.
  void SetTimeout(double seconds) { timeout_ = seconds > 0 ? seconds : 0; }
  double Timeout() const { return timeout_; }
  // The most seconds of unscaled frame time a request whose body is kept in memory may take,
  // whatever its own time-out; read at Send, 0: none. One it ends fails with the time-out's
  // error ("request timed out after N s: URL") and leaves a warning naming the URL and the
  // limit. kDefaultLoadTimeout until the host sets its own at start-up.
  static void SetDefaultLoadTimeout(double seconds);
  static double DefaultLoadTimeout();
  static constexpr double kDefaultLoadTimeout = 300;
  // Asks for bytes first to last of the body (last -1: to its end) with the header
  // "Range: bytes=first-last". A server may answer 200 with the whole body instead: see
  // ResponseCode() (206 or 200) and the "Content-Range" header. Throws std::invalid_argument
  // for a negative first byte or a last byte before the first.
  void SetRange(int64_t first, int64_t last = -1);
  // Writes the body to this file as it arrives instead of keeping it in memory (Body() then
  // holds only an error page). resumeFrom -1: appended to the file's end (created if missing).
  // resumeFrom N >= 0: the file keeps its first N bytes (cut back when it is longer; the
  // request fails when it holds fewer) and the body follows; for N > 0 the request asks for the
  // body from byte N on, unless SetRange chose a range. A ranged request answered 200 (the
  // whole body) rewrites the file from its start, so it never holds the head twice.
  // moveTo: see WebDownloadTarget (a move that fails ends the request with an error naming
  // both files).
  void SetDownloadFile(std::string path, int64_t resumeFrom = -1, std::string moveTo = {});
  // The length the download file must have when the transfer ends (see WebDownloadTarget);
  // -1: any. Set after SetDownloadFile.
  void SetExpectedLength(int64_t length) { target_.expectLength = length < 0 ? -1 : length; }
  const std::string& DownloadFile() const { return target_.file; }
  // The most bytes of an answer's body kept in memory (WebDownloadTarget::memoryLimit; -1:
  // any). A request starts with DefaultBodyLimit().
  void SetBodyLimit(int64_t bytes) { target_.memoryLimit = bytes < 0 ? -1 : bytes; }
  int64_t BodyLimit() const { return target_.memoryLimit; }
  // The limit requests start with: kDefaultBodyLimit until the host sets its own at start-up.
  static void SetDefaultBodyLimit(int64_t bytes);
  static int64_t DefaultBodyLimit();
  static constexpr int64_t kDefaultBodyLimit = int64_t{256} << 20;
  // Carries the request out as one of the group's (see WebTransferGroup); null: on its own.
  // A group not owned by a std::shared_ptr throws std::invalid_argument.
  void SetGroup(std::shared_ptr<WebTransferGroup> group);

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
  // 0 to 1; 1 once done. As of the start of the frame, like the result: the transfer moves on
  // between frames, but what a frame reads stays the same all through it (so stepped runs give
  // the same figures every time).
  float DownloadProgress() const;
  // Body bytes received so far (in memory or written to the download file), as of the start of
  // the frame.
  int64_t DownloadedBytes() const;
  const std::vector<uint8_t>& Body() const { return response_.body; }
  // Moves the body out; Body() is empty after.
  std::vector<uint8_t> TakeBody() { return std::move(response_.body); }
  std::string Text() const { return std::string(response_.body.begin(), response_.body.end()); }
  // Why the finished request's answer is no content to hand on: its error text, or for an
  // answer outside 2xx that ended without one (a 304, a redirect that was not followed)
  // "answer CODE carries no content: URL". Empty for a 2xx.
  std::string ContentError() const;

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
  double limit_ = 0;          // the time-out that counts from Send: its own, or the load limit
  bool loadLimited_ = false;  // limit_ is the load limit, below its own time-out
  WebDownloadTarget target_;
  std::shared_ptr<WebTransferGroup> group_;
  bool sent_ = false;
  bool done_ = false;
  int64_t sentFrame_ = 0;
  double sentTime_ = 0;  // unscaled
  std::shared_ptr<WebTransfer> transfer_;
  float progress_ = 0;  // as of the frame's start
  int64_t downloadedBytes_ = 0;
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
  // The transport of a scheme (compared without case); null when none is registered.
  std::shared_ptr<WebTransport> Transport(std::string_view scheme) const;
  size_t InFlight() const { return inFlight_.size(); }
  // Requests to local URLs (IsLocalUrl) whose transfer has not finished yet: waiting for their
  // turn in a group or under way. A stepped run waits for them before its next frame.
  size_t UnfinishedLocalTransfers() const;

  // Publishes finished requests, ends timed-out ones and aborts those no one holds any more.
  void OnPreUpdate() override;
  // Aborts every request still in flight, then shuts every transport down.
  void OnShutdown() override;

 private:
  friend class WebRequest;
  friend class WebTransferGroup;
  void Begin(const std::shared_ptr<WebRequest>& request);
  // Hands a transfer, marked started by the caller, to its transport; a transport that throws
  // ends it with the reason.
  static void Start(WebTransport& transport, const std::shared_ptr<WebTransfer>& transfer);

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
