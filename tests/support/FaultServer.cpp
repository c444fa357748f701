/*
 * Serves HTTP/1.1 on a loopback port from one background thread, giving a path the answer or the
 * fault its route asks for. Run polls the listening socket, a wake-up pipe and the connections;
 * Read gathers a request, StartAnswer turns it into segments and an ending, and Write sends the
 * segments and carries out the ending. Test threads share routes, the request log, flags and
 * counters with it under mutex_, and Notify wakes WaitFor when something changed. Connection
 * objects belong to the server thread and are used without the lock.
 */
#include "FaultServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <stdexcept>

namespace tavrel::test {

namespace {

using Clock = std::chrono::steady_clock;

// Compares without regard to case, as header names need. The casts matter because tolower is
// undefined for negative char values.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string HttpDate() {
  char text[64];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Unknown";
  }
}

// "bytes=a-" or "bytes=a-b"; false for anything else (then the whole body is sent).
bool ParseRange(std::string_view text, size_t& first, size_t& last, size_t size) {
  if (text.substr(0, 6) != "bytes=") return false;
  text.remove_prefix(6);
  const size_t dash = text.find('-');
  // A suffix range such as "bytes=-5" has its dash first and is refused here.
  if (dash == 0 || dash == std::string_view::npos) return false;
  try {
    first = std::stoull(std::string(text.substr(0, dash)));
    // An open end runs to the last byte: "bytes=3-" on 10 bytes gives 3 to 9.
    last = dash + 1 < text.size() ? std::stoull(std::string(text.substr(dash + 1))) : size - 1;
  } catch (const std::exception&) {
    return false;
  }
  // An end past the body is pulled back, so "bytes=3-99" on 10 bytes also gives 3 to 9. The start
  // is not checked here; StartAnswer answers 416 for one past the end.
  if (last >= size) last = size - 1;
  return true;
}

}  // namespace

// The first header of that name wins. An absent header and an empty one both come back as an empty
// string.
std::string FaultServer::Seen::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameText(n, name)) return v;
  return {};
}

// One client connection and the answer under way on it. Requests are answered one at a time; bytes
// that arrive meanwhile wait in `in`.
struct FaultServer::Connection {
  struct Segment {
    std::string bytes;
    int delayMillis = 0;       // wait this long before sending it
    bool waitRelease = false;  // send it only after Release()
  };
  // What Write does once the last segment is out: keep the connection, close it in order, reset
  // it, or leave it open and silent.
  enum class End { KeepAlive, Close, Reset, Stall };

  int fd = -1;
  std::string in;
  bool answering = false;
  std::vector<Segment> segments;
  // Index of the segment being sent, and how many of its bytes have gone out.
  size_t segment = 0, sent = 0;
  // Earliest moment for the current segment's first byte; once a byte is sent it no longer
  // matters.
  Clock::time_point due{};
  // Set while this connection is included in held_, so that it is added and taken off once per
  // answer.
  bool heldCounted = false;
  End end = End::KeepAlive;
  // Everything is sent but the answer stays open; Run then stops asking for POLLOUT, which would
  // otherwise make poll return at once each round.
  bool stalled = false;
  bool closeAfter = false;
};

// The port is left at 0, so the kernel picks a free one and getsockname reads it back. The thread
// starts last, when the sockets, the pipe and port_ are ready for it.
FaultServer::FaultServer() {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 128) != 0 ||
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::runtime_error("fault server cannot listen on the loopback address");
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

// The thread must be joined before the descriptors are closed, since it polls them until it sees
// stopping_.
FaultServer::~FaultServer() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    stopping_ = true;
  }
  [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
  thread_.join();
  for (auto& c : conns_) ::close(c->fd);
  ::close(listen_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

// An answer already begun keeps its own copy of the old route. The count of answers for the path
// carries on, so replacing a route does not restart FailThenOk.
void FaultServer::SetRoute(const std::string& path, Route route) {
  std::lock_guard<std::mutex> g(mutex_);
  routes_[path] = std::move(route);
}

std::string FaultServer::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

std::vector<FaultServer::Seen> FaultServer::Requests() const {
  std::lock_guard<std::mutex> g(mutex_);
  return seen_;
}
// Takes a reference so that the counter is read here, under the lock, and not by the caller before
// it.
int FaultServer::Counter(const int& counter) const {
  std::lock_guard<std::mutex> g(mutex_);
  return counter;
}
int FaultServer::Connections() const { return Counter(connections_); }
int FaultServer::PeerClosed() const { return Counter(peerClosed_); }
int FaultServer::Open() const { return Counter(open_); }
int FaultServer::MaxOpen() const { return Counter(maxOpen_); }
int FaultServer::Held() const { return Counter(held_); }

// The flag stays set, so held parts of later answers go out without waiting too. The byte in the
// pipe ends a poll that is already sleeping.
void FaultServer::Release() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    released_ = true;
  }
  [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
}

// The condition runs without the lock because it may call Requests or the counters, which take it.
// Reading events_ before the check means that a change made during the check ends the wait at
// once. Anything the server does not signal is looked at again only at the next event or at the
// limit, where the condition gets one last try.
bool FaultServer::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t seen = events_;
    lock.unlock();
    if (condition()) return true;
    lock.lock();
    if (!changed_.wait_until(lock, deadline, [&] { return events_ != seen; })) {
      lock.unlock();
      return condition();
    }
  }
}

// Call it without mutex_ held: it locks the mutex itself, and std::mutex cannot be locked twice by
// one thread.
void FaultServer::Notify() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    ++events_;
  }
  changed_.notify_all();
}

void FaultServer::Run() {
  for (;;) {
    // The first two entries are fixed, so connection i sits at fds[i + 2]; the walk below relies
    // on this.
    std::vector<pollfd> fds = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    auto timeout = std::chrono::milliseconds(200);
    bool released;
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (stopping_) return;
      released = released_;
    }
    const auto now = Clock::now();
    for (auto& c : conns_) {
      short events = POLLIN;
      if (c->answering && !c->stalled && c->segment < c->segments.size()) {
        const auto& s = c->segments[c->segment];
        // A delay holds back only a segment's first byte; a partly sent one goes on as soon as the
        // socket takes more.
        const bool waiting = (s.waitRelease && !released) || (c->sent == 0 && c->due > now);
        if (!waiting) events |= POLLOUT;
        // The cast to milliseconds rounds down, so one is added: with 0.4 ms left, a timeout of 0
        // would make the loop spin until the segment is due.
        if (c->sent == 0 && c->due > now)
          timeout = std::min(timeout, std::chrono::duration_cast<std::chrono::milliseconds>(c->due - now) + std::chrono::milliseconds(1));
        // Counted when the held segment becomes the current one, so Held() rises only after the
        // part before it was handed to the socket.
        if (s.waitRelease && !released && !c->heldCounted) {
          c->heldCounted = true;
          {
            std::lock_guard<std::mutex> g(mutex_);
            ++held_;
          }
          Notify();
        }
      }
      fds.push_back({c->fd, events, 0});
    }
    ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
    char drain[64];
    // Empties the pipe, or it would stay readable and end every later poll at once. The pipe is
    // non-blocking, so the loop stops when nothing is left.
    while (::read(wake_[0], drain, sizeof drain) > 0) {
    }
    if (fds[0].revents & POLLIN) Accept();
    // Walk the connections polled this round (Accept appended new ones after them).
    std::vector<Connection*> gone;
    for (size_t i = 2; i < fds.size(); ++i) {
      Connection& c = *conns_[i - 2];
      bool alive = true;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) alive = Read(c);
      if (alive && c.answering) alive = Write(c);
      if (!alive) gone.push_back(&c);
    }
    // Removal waits until the walk is over, because erasing from conns_ earlier would shift the
    // indexes that match fds.
    for (Connection* c : gone) {
      if (c->fd >= 0) ::close(c->fd);
      std::erase_if(conns_, [c](const auto& p) { return p.get() == c; });
    }
  }
}

void FaultServer::Accept() {
  // Takes every waiting client until accept4 has no more; the listening socket is non-blocking, so
  // this does not hang.
  for (;;) {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    conns_.push_back(std::move(c));
    {
      std::lock_guard<std::mutex> g(mutex_);
      ++connections_;
    }
    Notify();
  }
}

// Reads until the socket is empty; false tells Run to drop the connection. A close by the client
// counts in peerClosed_ only while an answer is under way, so closing an idle connection is not
// recorded as an abort.
bool FaultServer::Read(Connection& c) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      c.in.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EINTR) continue;
    // The client closed (or reset) the connection.
    if (c.answering) {
      {
        std::lock_guard<std::mutex> g(mutex_);
        ++peerClosed_;
        --open_;
        if (c.heldCounted) --held_;
      }
      Notify();
    }
    return false;
  }
  if (!c.answering) StartAnswer(c);
  return true;
}

// Does nothing until the whole request is in; c.in is left untouched and the next Read tries again
// from its start.
void FaultServer::StartAnswer(Connection& c) {
  const size_t headEnd = c.in.find("\r\n\r\n");
  if (headEnd == std::string::npos) return;
  Seen seen;
  size_t lineEnd = c.in.find("\r\n");
  {
    const std::string line = c.in.substr(0, lineEnd);
    const size_t a = line.find(' '), b = line.rfind(' ');
    seen.method = line.substr(0, a);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives the two characters "/a".
    seen.target = a == std::string::npos || b <= a ? std::string() : line.substr(a + 1, b - a - 1);
  }
  // Each header line starts after the CRLF at lineEnd. The last one ends at headEnd, which stops
  // the loop; a request without headers never enters it.
  while (lineEnd < headEnd) {
    const size_t next = c.in.find("\r\n", lineEnd + 2);
    const std::string line = c.in.substr(lineEnd + 2, next - lineEnd - 2);
    if (const size_t colon = line.find(':'); colon != std::string::npos) {
      size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      seen.headers.emplace_back(line.substr(0, colon), line.substr(v));
    }
    lineEnd = next;
  }
  const std::string length = seen.Header("Content-Length");
  const size_t bodySize = length.empty() ? 0 : std::stoull(length);
  if (c.in.size() < headEnd + 4 + bodySize) return;  // the request body is still coming
  seen.body = c.in.substr(headEnd + 4, bodySize);
  // Takes off just this request; what follows belongs to the next one, which Write starts when
  // this answer ends.
  c.in.erase(0, headEnd + 4 + bodySize);
  c.closeAfter = SameText(seen.Header("Connection"), "close");

  const std::string path = seen.target.substr(0, seen.target.find('?'));
  Route route;
  bool known;
  int answered;
  {
    std::lock_guard<std::mutex> g(mutex_);
    seen_.push_back(seen);
    auto it = routes_.find(path);
    known = it != routes_.end();
    if (known) route = it->second;
    // Holds the number of requests for this path before this one, so the first sees 0. Unknown
    // paths are counted and logged as well.
    answered = answered_[path]++;
    maxOpen_ = std::max(maxOpen_, ++open_);
  }

  using End = Connection::End;
  const bool head = seen.method == "HEAD";
  const std::string& body = route.body;
  // declared -1: no Content-Length.
  auto answer = [&](int status, const std::string& content, std::vector<std::string> extra, int64_t declared, bool date = true) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    if (date) text += "Date: " + (route.date.empty() ? HttpDate() : route.date) + "\r\n";
    if (declared >= 0) text += "Content-Length: " + std::to_string(declared) + "\r\n";
    for (const auto& e : extra) text += e + "\r\n";
    text += "\r\n";
    c.segments = {{text + (head ? std::string() : content)}};
  };
  c.answering = true;
  c.segment = c.sent = 0;
  c.stalled = c.heldCounted = false;
  c.due = Clock::now();
  c.end = End::KeepAlive;

  // With failures = 2, requests 0 and 1 get the 500 and the third is served as Ok.
  const Mode mode = !known ? Mode::Ok : route.mode == Mode::FailThenOk && answered >= route.failures ? Mode::Ok : route.mode;
  switch (mode) {
    case Mode::Ok:
    case Mode::NoDate:
    case Mode::SlowBody:
    case Mode::Hold:
    case Mode::NoLength: {
      if (!known) {
        answer(404, "no route", {}, 8);
        break;
      }
      size_t first = 0, last = body.empty() ? 0 : body.size() - 1;
      const std::string range = seen.Header("Range");
      if (!range.empty() && ParseRange(range, first, last, body.size())) {
        if (first >= body.size()) {
          answer(416, "", {"Content-Range: bytes */" + std::to_string(body.size())}, 0);
          break;
        }
        // "bytes=2-5" on a 10-byte body sends 4 bytes, marked "bytes 2-5/10".
        const std::string part = body.substr(first, last - first + 1);
        answer(206, part,
               {"Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(body.size())},
               part.size(), mode != Mode::NoDate);
      } else {
        answer(200, body, {"Accept-Ranges: bytes"}, body.size(), mode != Mode::NoDate);
      }
      // No body to cut or delay for HEAD, so the single segment stands.
      if (head) break;
      std::string all = std::move(c.segments[0].bytes);
      // Size of the head alone, so that the cuts below count body bytes: for "bytes=2-5" it is 4
      // less than the whole.
      const size_t headSize = all.size() - (body.empty() || first > last ? 0 : last - first + 1);
      if (mode == Mode::NoLength) {
        // The same answer without its Content-Length, cut after cutAt body bytes; the close
        // is all that ends it.
        const size_t lengthAt = all.find("Content-Length: "), lengthEnd = all.find("\r\n", lengthAt) + 2;
        all.erase(lengthAt, lengthEnd - lengthAt);
        const size_t headBytes = headSize - (lengthEnd - lengthAt);
        // Here a cutAt of 0 means no cut, whereas ShortBody and its neighbours then send no body
        // at all.
        if (route.cutAt > 0) all.resize(std::min(all.size(), headBytes + route.cutAt));
        c.segments = {{std::move(all)}};
        c.end = End::Close;
      } else if (mode == Mode::SlowBody) {
        // The head goes at once, then each piece after its own pause: 10 bytes with chunkBytes = 4
        // go as 4, 4 and 2. chunkBytes must be above 0, or the loop does not advance.
        c.segments = {{all.substr(0, headSize)}};
        for (size_t at = headSize; at < all.size(); at += route.chunkBytes)
          c.segments.push_back({all.substr(at, route.chunkBytes), route.chunkMillis});
      } else if (mode == Mode::Hold) {
        const size_t cut = std::min(all.size(), headSize + route.cutAt);
        // The second part waits for Release even when it is empty, so with cutAt at the body's
        // size the client has everything while the answer still counts as open.
        c.segments = {{all.substr(0, cut)}, {all.substr(cut), 0, true}};
      } else {
        c.segments = {{std::move(all)}};
      }
      break;
    }
    case Mode::ResetMidBody:
    case Mode::Stall:
    case Mode::ShortBody:
      // Declares the full length but sends only the first cutAt bytes; the three modes differ in
      // how the connection ends.
      answer(200, body.substr(0, route.cutAt), {}, body.size());
      c.end = mode == Mode::ResetMidBody ? End::Reset : mode == Mode::Stall ? End::Stall : End::Close;
      break;
    case Mode::LongBody:
      // The reverse case: cutAt is declared and the whole body sent, so 10 bytes with cutAt = 4
      // leave 6 beyond the declared end.
      answer(200, body, {}, route.cutAt);
      break;
    case Mode::FailThenOk:
      answer(500, "boom", {}, 4);
      break;
    case Mode::RangeNotSatisfiable:
      answer(416, "", {"Content-Range: bytes */" + std::to_string(body.size())}, 0);
      break;
    case Mode::IgnoreRange:
      answer(200, body, {}, body.size());
      break;
    case Mode::SlowIgnoreRange: {
      answer(200, body, {}, static_cast<int64_t>(body.size()));
      if (head) break;
      const std::string all = std::move(c.segments[0].bytes);
      const size_t headSize = all.size() - body.size();
      c.segments = {{all.substr(0, headSize)}};
      for (size_t at = headSize; at < all.size(); at += route.chunkBytes) c.segments.push_back({all.substr(at, route.chunkBytes), route.chunkMillis});
      break;
    }
    case Mode::Redirect:
      answer(route.status, "moved", {"Location: " + route.location}, 5);
      break;
    case Mode::RangeFromStart:
      // Sends the whole body as a 206 starting at byte 0, whatever range was asked for.
      answer(206, body, {"Content-Range: bytes 0-" + std::to_string(body.size() - 1) + "/" + std::to_string(body.size())},
             static_cast<int64_t>(body.size()));
      break;
    case Mode::Answer: {
      // HTTP gives these statuses no body, so the route's body and the Content-Length are both
      // left out.
      const bool bodiless = route.status < 200 || route.status == 204 || route.status == 304;
      std::vector<std::string> extra;
      if (!route.location.empty()) extra.push_back("Location: " + route.location);
      if (!bodiless) extra.push_back("Content-Type: text/html");
      answer(route.status, bodiless ? std::string() : body, extra, bodiless ? -1 : static_cast<int64_t>(body.size()));
      break;
    }
  }
  Notify();
}

// Sends as much as the socket takes, over several calls if need be. True keeps the connection;
// false has Run close it.
bool FaultServer::Write(Connection& c) {
  using End = Connection::End;
  bool released;
  {
    std::lock_guard<std::mutex> g(mutex_);
    released = released_;
  }
  while (c.segment < c.segments.size()) {
    const auto& s = c.segments[c.segment];
    if (s.waitRelease && !released) return true;
    if (c.sent == 0 && c.due > Clock::now()) return true;
    if (c.sent < s.bytes.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would by
      // default end the test process.
      const ssize_t n = ::send(c.fd, s.bytes.data() + c.sent, s.bytes.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
      if (n < 0) {
        {
          std::lock_guard<std::mutex> g(mutex_);
          ++peerClosed_;
          --open_;
        }
        Notify();
        return false;
      }
      c.sent += static_cast<size_t>(n);
      if (c.sent < s.bytes.size()) return true;
    }
    // A segment released before Run counted it was never in held_, hence the check.
    if (s.waitRelease && c.heldCounted) {
      std::lock_guard<std::mutex> g(mutex_);
      --held_;
      c.heldCounted = false;
    }
    ++c.segment;
    c.sent = 0;
    // The pause runs from the end of the previous segment, so a slow client stretches the total
    // time.
    if (c.segment < c.segments.size()) c.due = Clock::now() + std::chrono::milliseconds(c.segments[c.segment].delayMillis);
  }
  if (c.end == End::Stall) {
    c.stalled = true;  // until the client closes
    return true;
  }
  // Comes before the endings below, so open_ has already dropped when the server itself closes,
  // and that close is not taken for one by the peer.
  EndAnswer(c);
  if (c.end == End::Reset) {
    // Lingering for zero seconds makes the close in Run send a reset instead of an orderly end.
    linger hard{1, 0};
    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    return false;
  }
  if (c.end == End::Close || c.closeAfter) {
    ::shutdown(c.fd, SHUT_WR);
    return false;
  }
  // These bytes were already read, so poll would not report them again; without this call the
  // request could wait forever.
  if (!c.in.empty()) StartAnswer(c);  // a pipelined request
  return true;
}

void FaultServer::EndAnswer(Connection& c) {
  c.answering = false;
  {
    std::lock_guard<std::mutex> g(mutex_);
    --open_;
  }
  Notify();
}

}  // namespace tavrel::test
