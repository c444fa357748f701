/*
 * Sends web requests and brings their answers back to the frame loop, in memory or in a file.
 * WebRequest::Send builds a WebTransfer and gives it to WebRequestSystem, which picks a transport
 * by URL scheme and starts it directly or through a WebTransferGroup that limits how many run at
 * once. The transport feeds the transfer through TakeHead and WriteBody and ends it with Finish.
 * OnPreUpdate then looks at the transfers once a frame and copies progress and answer into the
 * request. A mutex in the transfer guards its end state and handlers, so Finish and Abort may come
 * from different threads.
 */
#include "engine/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // Through unsigned char because tolower is undefined for negative values, which a plain char may
  // hold beyond ASCII.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}


// Gives -1 for anything but a hex digit, so callers test for >= 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes decoded; a "%" not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // "%41" becomes 4 * 16 + 1 = 65, an "A". The test on i + 2 keeps both digits inside the text,
    // so a trailing "%4" is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Carries out "file:" URLs at once, on the calling thread.
class FileTransport : public WebTransport {
 public:
  void StartTransfer(std::shared_ptr<WebTransfer> transfer) override {
    WebTransfer& t = *transfer;
    // The head first, as a server's would come, so a body too large for memory is not read.
    WebResponse r = ReadFileUrl(t.Url(), "HEAD", t.RangeHeader(), {});
    // The first read passes for any method, since it is always a HEAD; the second, with the real
    // method, is what turns down a POST. When TakeHead refuses, the second read is skipped and
    // BodyError gives the reason below.
    if (!r.error.empty() || EqualsNoCase(t.Method(), "HEAD") || t.TakeHead(r.responseCode, r.headers))
      r = ReadFileUrl(t.Url(), t.Method(), t.RangeHeader(),
                      [&t](long code, const uint8_t* data, size_t size) { return t.WriteBody(code, data, size); });
    // Replaces the general "stopped by its receiver" text with the reason the transfer itself
    // recorded.
    if (!t.BodyError().empty()) r.error = t.BodyError() + ": " + t.Url();
    t.Finish(std::move(r));
  }
};

WebResponse Failure(std::string error, long code = 0) {
  WebResponse r;
  r.error = std::move(error);
  r.responseCode = code;
  return r;
}


}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first, so std::equal does not read past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string UrlScheme(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return Lower(url.substr(0, colon));
}

bool IsLocalUrl(std::string_view url) {
  const std::string scheme = UrlScheme(url);
  if (scheme == "file") return true;
  if (scheme.empty() || url.substr(scheme.size(), 3) != "://") return false;
  std::string_view rest = url.substr(scheme.size() + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string_view host = rest;
  if (host.starts_with('[')) {
    // Handled before the cut at ":", since an IPv6 address is full of colons. Without a "]" find
    // gives npos, npos + 1 wraps to 0, and the empty host does not match.
    host = host.substr(0, host.find(']') + 1);
    return host == "[::1]";
  }
  host = host.substr(0, host.find(':'));
  const std::string name = Lower(host);
  if (name == "localhost" || name.ends_with(".localhost")) return true;
  // 127.0.0.0/8, written as four decimal parts.
  if (!name.starts_with("127.")) return false;
  int parts = 0;
  // Going on while at equals the size gives "127.0.0." an empty last part, which is refused.
  // "127.1" passes the loop but has two parts, not four.
  for (size_t at = 0; at <= name.size();) {
    const size_t dot = std::min(name.find('.', at), name.size());
    const std::string_view part = std::string_view(name).substr(at, dot - at);
    // At most three digits reach std::stoi, so it can neither throw nor overflow.
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }) ||
        std::stoi(std::string(part)) > 255)
      return false;
    ++parts;
    at = dot + 1;
  }
  return parts == 4;
}

// A negative last leaves the end open: 500 and -1 give "bytes=500-".
std::string ByteRangeHeader(int64_t first, int64_t last) {
  return "bytes=" + std::to_string(first) + "-" + (last >= 0 ? std::to_string(last) : std::string());
}

namespace {

std::string_view TrimSpaces(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// A run of decimal digits that fits in 18 of them (so never overflows); false otherwise.
bool ParseCount(std::string_view t, int64_t& out) {
  // 18 digits stay below 10^18, while int64_t reaches about 9.2 * 10^18. On a bad character out
  // keeps the digits read so far, so it counts only when the result is true.
  if (t.empty() || t.size() > 18) return false;
  out = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace

// Takes one range with a start: "bytes=5-9", or "bytes=5-" with last set to -1. "bytes=-500" has
// no first number, and in "bytes=0-1,5-6" the end is not all digits, so both give false.
bool ParseByteRange(std::string_view text, int64_t& first, int64_t& last) {
  text = TrimSpaces(text);
  if (Lower(text.substr(0, 6)) != "bytes=") return false;
  text = text.substr(6);
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos || !ParseCount(TrimSpaces(text.substr(0, dash)), first)) return false;
  const std::string_view end = TrimSpaces(text.substr(dash + 1));
  if (end.empty()) {
    last = -1;
    return true;
  }
  return ParseCount(end, last) && last >= first;
}

int64_t ParseContentLength(std::string_view text) {
  int64_t value = -1;
  // After a failure value may hold part of a number, so -1 is returned in its place.
  return ParseCount(TrimSpaces(text), value) ? value : -1;
}

bool ParseContentRange(std::string_view text, ContentRange& range) {
  range = {};
  text = TrimSpaces(text);
  if (Lower(text.substr(0, 6)) != "bytes ") return false;
  text = TrimSpaces(text.substr(6));
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view span = TrimSpaces(text.substr(0, slash)), size = TrimSpaces(text.substr(slash + 1));
  if (size != "*" && !ParseCount(size, range.size)) return false;
  if (span == "*") return range.size >= 0;  // "bytes */SIZE": only with a known size
  const size_t dash = span.find('-');
  // Both ends are inclusive, so "bytes 0-99/100" is good and "bytes 0-100/100" is not. The fields
  // may be partly filled by then and are reset before false is returned.
  if (dash == std::string_view::npos || !ParseCount(TrimSpaces(span.substr(0, dash)), range.first) ||
      !ParseCount(TrimSpaces(span.substr(dash + 1)), range.last) || range.first > range.last ||
      (range.size >= 0 && range.last >= range.size)) {
    range = {};
    return false;
  }
  return true;
}

// An empty result means the answer carries the file. A 200 is accepted even when a range was
// asked, because OpenTarget then replaces the file with the whole body; a 206 has to start at the
// very byte asked, as its body is written from there on.
std::string CheckDownloadAnswer(long responseCode, int64_t rangeFirst, std::string_view contentRange, std::string_view url) {
  const std::string code = std::to_string(responseCode);
  if (responseCode == 200) return {};
  if (responseCode == 206) {
    if (rangeFirst < 0) return "answer 206 to a request that asked for no range: " + std::string(url);
    ContentRange range;
    if (!ParseContentRange(contentRange, range) || range.first < 0)
      return "answer 206 without a usable Content-Range (\"" + std::string(contentRange) + "\"): " + std::string(url);
    if (range.first != rangeFirst)
      return "answer 206 starts at byte " + std::to_string(range.first) + ", not at the byte asked (" + std::to_string(rangeFirst) +
             "): " + std::string(url);
    return {};
  }
  if (responseCode >= 300 && responseCode < 400)
    return "answer " + code + " carries no file (a redirect that was not followed, or nothing new): " + std::string(url);
  return "answer " + code + " carries no file: " + std::string(url);
}

std::string CheckUrl(std::string_view url) {
  // Quoted with its control characters written out, so the text cannot forge log lines.
  auto quoted = [url] {
    std::string out = "\"";
    for (unsigned char c : url) {
      if (c >= 0x20 && c != 0x7f) {
        out += static_cast<char>(c);
        continue;
      }
      static const char* hex = "0123456789abcdef";
      // The two hex digits are the high and low four bits: byte 0x1b is written as \x1b.
      out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
    return out + "\"";
  };
  // Tested before the scheme, so a URL with both problems is reported for its control character.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return "the URL holds a control character: " + quoted();
  if (UrlScheme(url).empty()) return "not a URL (no scheme): " + quoted();
  return {};
}

std::string EncodeUrl(std::string_view url) {
  static constexpr std::string_view kMustEncode = " \"<>\\^`{|}";
  static const char* hex = "0123456789ABCDEF";
  // The scheme and the authority stay as they are.
  size_t from = 0;
  if (const size_t colon = url.find(':'); colon != std::string_view::npos) {
    from = colon + 1;
    if (url.substr(from, 2) == "//") from = std::min(url.size(), url.find_first_of("/?#", from + 2));
  }
  std::string out(url.substr(0, from));
  out.reserve(url.size());
  for (size_t i = from; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    // Escapes already there are kept, so encoding twice changes nothing more: "%20" stays, while
    // "100%" becomes "100%25".
    const bool escape = c == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0;
    // Bytes from 0x7f up are escaped one by one, so a two-byte UTF-8 character becomes two
    // escapes.
    if (c >= 0x7f || kMustEncode.find(static_cast<char>(c)) != std::string_view::npos || (c == '%' && !escape)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The first match wins. A header with an empty value and one that is absent both give an empty
// string.
std::string FindHeader(const WebHeaders& headers, std::string_view name) {
  for (const auto& [n, v] : headers)
    if (EqualsNoCase(n, name)) return v;
  return {};
}

AnswerHeadLine ReadAnswerHeadLine(std::string_view text) {
  auto trim = [](std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    return t;
  };
  const std::string_view line = trim(text);
  AnswerHeadLine out;
  if (line.substr(0, 5) == "HTTP/") {
    out.kind = AnswerHeadLine::Kind::Status;
    // The reason starts after the second space: "HTTP/1.1 404 Not Found" gives "Not Found", and
    // "HTTP/2 200" leaves it empty.
    const size_t codeAt = line.find(' ');
    const size_t reasonAt = codeAt == std::string_view::npos ? codeAt : line.find(' ', codeAt + 1);
    if (reasonAt != std::string_view::npos) out.reason = trim(line.substr(reasonAt + 1));
  } else if (const size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    out.kind = AnswerHeadLine::Kind::Header;
    out.name = trim(line.substr(0, colon));
    out.value = trim(line.substr(colon + 1));
  }
  return out;
}

// Returns the problem as text, or an empty string when the field may be sent. The name may hold
// letters, digits and the marks below; an empty value is accepted.
std::string CheckHeaderField(std::string_view name, std::string_view value) {
  static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
  if (name.empty()) return "a request header needs a name";
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && kTokenMarks.find(c) == std::string_view::npos)
      return "request header name \"" + std::string(name) + "\" holds a character headers do not allow";
  }
  // The length is given because a view made from the bare literal would end before the NUL. A line
  // break in a value would start another header line.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return "request header " + std::string(name) + " has a line break or NUL in its value";
  return {};
}

std::string FileUrlPath(std::string_view url, std::string* problem) {
  std::string_view rest = url.substr(url.find(':') + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    const std::string host = Lower(rest.substr(0, slash));
    if (!host.empty() && host != "localhost") {
      if (problem) *problem = "file URL names another host (\"" + host + "\")";
      return {};
    }
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  }
  // Decoded only after the host is split off, so an encoded slash cannot move the border between
  // host and path.
  std::string path = PercentDecode(rest);
  if (path.empty() && problem) *problem = "file URL without a path";
  return path;
}

WebResponse ReadFileUrl(std::string_view url, std::string_view method, std::string_view rangeHeader, const WebBodySink& sink) {
  const std::string lowerMethod = Lower(method);
  const std::string urlText(url);
  if (lowerMethod != "get" && lowerMethod != "head") return Failure("file URLs take GET and HEAD only, not " + std::string(method) + ": " + urlText);
  std::string problem;
  const std::string path = FileUrlPath(url, &problem);
  if (path.empty()) return Failure(problem + ": " + urlText);

  std::error_code ec;
  // This overload reports a failed look through ec and the status, where the other one would
  // throw.
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return Failure("file not found: " + path, 404);
  if (std::filesystem::is_directory(status)) return Failure("cannot read file: " + path + " is a folder");
  // A pipe or a device would never end (or never start: opening a pipe waits for a writer).
  if (!std::filesystem::is_regular_file(status)) return Failure("cannot read file: " + path + " is not a plain file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure("cannot read file: " + path + " (" + std::strerror(errno) + ")");
  in.seekg(0, std::ios::end);
  const int64_t size = static_cast<int64_t>(in.tellg());
  in.seekg(0);

  WebResponse r;
  r.responseCode = 200;
  // Both ends are inclusive, so an empty file has last = -1, a length of 0, and no pass through
  // the read loop.
  int64_t first = 0, last = size - 1;
  // A range that cannot be parsed is ignored and the whole file is answered with 200. For a file
  // of 100 bytes, "bytes=90-200" is cut to 90-99 with a length of 10, and "bytes=100-" gets the
  // 416.
  if (int64_t f, l; !rangeHeader.empty() && ParseByteRange(rangeHeader, f, l)) {
    if (f >= size) {
      WebResponse refused = Failure("requested range not satisfiable: " + path + " holds " + std::to_string(size) + " bytes, asked for " +
                                        std::string(rangeHeader),
                                    416);
      refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      return refused;
    }
    first = f;
    last = l < 0 || l >= size ? size - 1 : l;
    r.responseCode = 206;
    r.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
  }
  r.headers.emplace_back("Content-Length", std::to_string(last - first + 1));
  // The headers are complete by now, so HEAD reports the same ones as GET.
  if (lowerMethod == "head") return r;

  in.seekg(first);
  std::vector<uint8_t> buffer(64 * 1024);
  // Goes through one 64 KiB buffer, so memory use does not grow with the file. A file that got
  // shorter since its size was taken ends in the read error, not in a short body.
  for (int64_t left = last - first + 1; left > 0;) {
    const auto want = static_cast<std::streamsize>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    in.read(reinterpret_cast<char*>(buffer.data()), want);
    const std::streamsize got = in.gcount();
    if (got <= 0) return Failure("cannot read file: " + path + " (read error)", r.responseCode);
    if (!sink(r.responseCode, buffer.data(), static_cast<size_t>(got))) return Failure("reading " + path + " was stopped by its receiver", r.responseCode);
    left -= got;
  }
  return r;
}

// ---- WebTransfer --------------------------------------------------------------------------

WebTransfer::WebTransfer(std::string method, std::string url, WebHeaders headers, std::vector<uint8_t> body, double timeoutSeconds,
                         WebDownloadTarget target)
    : method_(std::move(method)),
      url_(std::move(url)),
      headers_(std::move(headers)),
      body_(std::move(body)),
      timeoutSeconds_(timeoutSeconds),
      target_(std::move(target)) {}

// Closes the file of a transfer that is dropped before Finish ran.
WebTransfer::~WebTransfer() { CloseFile(); }

bool WebTransfer::OpenTarget(long responseCode) {
  // Set before anything can fail and for memory bodies too, so WriteBody opens the target only
  // once.
  bodyOpened_ = true;
  // Answers other than 200 and 206, such as an error page, are kept in memory and do not touch the
  // file.
  if (target_.file.empty() || (responseCode != 200 && responseCode != 206)) return true;  // memory
  const std::string& file = target_.file;
  // A link where the file should be is not followed: the body goes nowhere it was not sent.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (target_.resumeFrom < 0 ? O_APPEND : 0);
  fd_ = ::open(file.c_str(), flags, 0644);
  if (fd_ < 0) {
    bodyError_ = "cannot write " + file + " (" + std::strerror(errno) + ")";
    return false;
  }
  // A negative offset appends. The old end is kept in bodyStart_, so Finish can cut the file back
  // to it.
  if (target_.resumeFrom < 0) {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    bodyStart_ = end > 0 ? end : 0;
    writeBack_.emplace(fd_, bodyStart_);
    return true;
  }
  // A ranged request answered 200 carries the whole body: it replaces the file.
  const int64_t keep = responseCode == 200 && !RangeHeader().empty() ? 0 : target_.resumeFrom;
  struct stat st {};
  // The file must already hold the bytes to keep: resuming at 500 fails on a file of 300 bytes,
  // which ftruncate would fill up with zeros, while one of 800 bytes is cut to 500.
  if (::fstat(fd_, &st) != 0 || st.st_size < keep) {
    bodyError_ = "cannot resume " + file + " at byte " + std::to_string(keep) + ": it holds " + std::to_string(st.st_size) + " bytes";
  } else if (::ftruncate(fd_, keep) != 0 || ::lseek(fd_, keep, SEEK_SET) < 0) {
    bodyError_ = "cannot write " + file + " (" + std::strerror(errno) + ")";
  }
  bodyStart_ = keep;
  writeBack_.emplace(fd_, bodyStart_);
  if (bodyError_.empty()) return true;
  // CloseFile records an error only where none is set, so the reason found above survives.
  CloseFile();
  return false;
}

bool WebTransfer::TakeHead(long responseCode, const WebHeaders& headers) {
  if (target_.memoryLimit < 0 || EqualsNoCase(method_, "HEAD")) return true;
  if (!target_.file.empty() && (responseCode == 200 || responseCode == 206)) return true;  // the body goes to the file
  const int64_t length = ParseContentLength(FindHeader(headers, "Content-Length"));
  // A missing or unreadable length is -1 and passes; WriteBody then counts the bytes as they come.
  if (length <= target_.memoryLimit) return true;
  bodyError_ = "the answer announces a body of " + std::to_string(length) + " bytes, more than the " + std::to_string(target_.memoryLimit) +
               " bytes a body kept in memory may have";
  return false;
}

// False tells the transport to stop. The error stays in bodyError_, so later calls are refused too
// and Finish reports it.
bool WebTransfer::WriteBody(long responseCode, const uint8_t* data, size_t size) {
  if (!bodyError_.empty()) return false;
  if (!bodyOpened_ && !OpenTarget(responseCode)) return false;
  if (fd_ < 0) {
    // Tested before the insert, so the body kept does not pass the limit; a negative limit means
    // none.
    if (target_.memoryLimit >= 0 && memoryBody_.size() + size > static_cast<uint64_t>(target_.memoryLimit)) {
      bodyError_ = "the answer's body grew past the " + std::to_string(target_.memoryLimit) + " bytes a body kept in memory may have";
      // The swap gives the memory back now, where clear() would keep the capacity.
      std::vector<uint8_t>().swap(memoryBody_);
      return false;
    }
    memoryBody_.insert(memoryBody_.end(), data, data + size);
  } else {
    // write may take fewer bytes than asked or be interrupted by a signal; the loop goes on from
    // what was taken.
    for (size_t done = 0; done < size;) {
      const ssize_t n = ::write(fd_, data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        bodyError_ = "cannot write " + target_.file + " (" + std::strerror(errno) + ")";
        return false;
      }
      done += static_cast<size_t>(n);
    }
    writeBack_->Wrote(size);
  }
  // Relaxed is enough for a plain byte count: no other data is read on the strength of it.
  downloaded_.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
  return true;
}

void WebTransfer::CloseFile() {
  // close can be the first to report a failed write, so its result counts, but an earlier error is
  // kept. With fd_ at -1 a second call does nothing.
  if (fd_ >= 0 && ::close(fd_) != 0 && bodyError_.empty()) bodyError_ = "cannot write " + target_.file + " (" + std::strerror(errno) + ")";
  fd_ = -1;
}

void WebTransfer::Finish(WebResponse response) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    // The first call wins: if a transport finishes the transfer and then throws, the second Finish
    // from WebRequestSystem::Start has no effect.
    if (finished_ || finishing_) return;
    finishing_ = true;
  }
  // The target is closed (and moved) outside the lock, so the frame's look at Finished()
  // never waits on the file system.
  const bool download = !target_.file.empty() && !EqualsNoCase(method_, "head");
  std::string refused;  // why the answer is not the file asked for
  if (download) {
    int64_t first = -1, last = -1;
    // CheckDownloadAnswer takes -1 as "no range asked", so a 206 is then refused.
    if (const std::string range = RangeHeader(); range.empty() || !ParseByteRange(range, first, last)) first = -1;
    refused = CheckDownloadAnswer(response.responseCode, first, FindHeader(response.headers, "Content-Range"), url_);
    // A 206 for other bytes than those asked: what it wrote goes again.
    if (!refused.empty() && fd_ >= 0 && ::ftruncate(fd_, bodyStart_) != 0 && bodyError_.empty())
      bodyError_ = "cannot cut " + target_.file + " back to " + std::to_string(bodyStart_) + " bytes (" + std::strerror(errno) + ")";
  }
  // A download needs the 200 or the matching 206 that CheckDownloadAnswer lets through; a body in
  // memory may come with any code from 200 to 299.
  const bool success = response.error.empty() && (download ? refused.empty() : response.responseCode >= 200 && response.responseCode < 300);
  // WriteBody opens the target on the first bytes, so with none the file has to be created or cut
  // here.
  if (success && !bodyOpened_ && download) OpenTarget(response.responseCode);  // an empty body
  if (fd_ >= 0 && writeBack_) writeBack_->Start();
  CloseFile();
  // The transport's own error comes first, then trouble with the file, then an answer that is not
  // the file.
  if (response.error.empty() && !bodyError_.empty()) response.error = bodyError_ + ": " + url_;
  if (response.error.empty() && !refused.empty()) response.error = refused;
  // Measured after CloseFile, on the file as a whole, so bytes from an earlier part of a resumed
  // download count too.
  if (success && response.error.empty() && target_.expectLength >= 0) {
    struct stat st {};
    const int64_t size = ::lstat(target_.file.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    if (size != target_.expectLength)
      response.error = target_.file + " holds " + std::to_string(size) + " bytes, not the " + std::to_string(target_.expectLength) +
                       " of the file: " + url_;
  }
  // The move comes after the checks above, so moveTo is replaced only when the body and its length
  // were accepted.
  if (success && response.error.empty() && bodyOpened_ && !target_.file.empty() && !target_.moveTo.empty() &&
      ::rename(target_.file.c_str(), target_.moveTo.c_str()) != 0)
    response.error = "cannot move " + target_.file + " onto " + target_.moveTo + " (" + std::strerror(errno) + "): " + url_;
  // A body that did not arrive whole (cut, stalled, refused) is not handed on; an error page is.
  if (response.body.empty() && (response.error.empty() || response.responseCode >= 400)) response.body = std::move(memoryBody_);
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> g(mutex_);
    finished_ = true;
    response_ = std::move(response);
    progress_.store(1.0f, std::memory_order_relaxed);
    // Moved out under the lock, so the handler runs once, whether Finish or Abort gets to it
    // first.
    handler = std::move(endHandler_);
  }
  // Called without the lock, because a group's handler may start other transfers from here and a
  // handler may ask this transfer for its state.
  if (handler) handler();
}

bool WebTransfer::Finished() const {
  std::lock_guard<std::mutex> g(mutex_);
  return finished_;
}

// Moves the answer out, so it is there for one call, after Finished() is true.
WebResponse WebTransfer::TakeResponse() {
  std::lock_guard<std::mutex> g(mutex_);
  return std::move(response_);
}

void WebTransfer::SetAbortHandler(std::function<void()> handler) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Abort sets its flag under the same lock: either the handler is stored in time for Abort to
    // run it, or the abort is seen here and the handler runs at once.
    if (!Aborted()) {
      abortHandler_ = std::move(handler);
      return;
    }
  }
  if (handler) handler();
}

void WebTransfer::SetEndHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> g(mutex_);
  endHandler_ = std::move(handler);
}

void WebTransfer::Abort() {
  std::function<void()> handler, ended;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Only the first call gets past this, so the handlers run once.
    if (aborted_.exchange(true, std::memory_order_acq_rel)) return;
    handler = std::move(abortHandler_);
    ended = std::move(endHandler_);
  }
  if (handler) handler();
  // Gives the place in a group back without waiting for the transport to call Finish. The transfer
  // does not count as finished by this.
  if (ended) ended();
}

// ---- WebTransferGroup ---------------------------------------------------------------------

WebTransferGroup::WebTransferGroup(size_t maxActive) : maxActive_(std::max<size_t>(maxActive, 1)) {}

size_t WebTransferGroup::Active() const {
  std::lock_guard<std::mutex> g(mutex_);
  return active_;
}

size_t WebTransferGroup::Queued() const {
  std::lock_guard<std::mutex> g(mutex_);
  return queue_.size();
}

void WebTransferGroup::Submit(std::shared_ptr<WebTransport> transport, std::shared_ptr<WebTransfer> transfer) {
  // Weak: the queue holds the transfer, and the transfer must not keep its group alive.
  transfer->SetEndHandler([weak = weak_from_this(), key = transfer.get()] {
    if (auto group = weak.lock()) group->Ended(key);
  });
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Queued only once the end handler is set, so a transfer that Drain starts can report its end.
    queue_.push_back({std::move(transport), std::move(transfer)});
  }
  Drain();
}

void WebTransferGroup::Ended(const WebTransfer* transfer) {
  {
    // Started is set under this lock (in Drain), so a transfer ending as its turn comes is
    // counted exactly once.
    std::lock_guard<std::mutex> g(mutex_);
    // A started transfer gives its place back; one still waiting held none and only leaves the
    // queue.
    if (transfer->Started()) {
      if (active_ > 0) --active_;
    } else {
      std::erase_if(queue_, [&](const Entry& e) { return e.transfer.get() == transfer; });
    }
  }
  Drain();
}

void WebTransferGroup::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Start may end a transfer before it returns, as FileTransport does, and its end handler calls
  // Drain again. That inner call leaves here, and the outer loop sees the freed place and goes on,
  // so a long queue does not recurse.
  if (draining_) return;
  draining_ = true;
  while (active_ < maxActive_ && !queue_.empty()) {
    Entry next = std::move(queue_.front());
    queue_.pop_front();
    // A transfer aborted while waiting is dropped without taking a place.
    if (next.transfer->Aborted()) continue;
    next.transfer->MarkStarted();
    ++active_;
    // Released for the start: a transfer that ends at once calls Ended, which locks the same
    // mutex.
    lock.unlock();
    WebRequestSystem::Start(*next.transport, next.transfer);
    lock.lock();
  }
  draining_ = false;
}

// ---- WebRequest ---------------------------------------------------------------------------

namespace {
std::atomic<int64_t> g_defaultBodyLimit{WebRequest::kDefaultBodyLimit};
std::atomic<double> g_defaultLoadTimeout{WebRequest::kDefaultLoadTimeout};
}

WebRequest::WebRequest(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {
  target_.memoryLimit = DefaultBodyLimit();
}

// Any negative number is stored as -1, the value for no limit.
void WebRequest::SetDefaultBodyLimit(int64_t bytes) { g_defaultBodyLimit.store(bytes < 0 ? -1 : bytes, std::memory_order_relaxed); }
int64_t WebRequest::DefaultBodyLimit() { return g_defaultBodyLimit.load(std::memory_order_relaxed); }
// Zero, negative numbers and NaN all fail the test and become 0, which Send takes as no limit.
void WebRequest::SetDefaultLoadTimeout(double seconds) { g_defaultLoadTimeout.store(seconds > 0 ? seconds : 0, std::memory_order_relaxed); }
double WebRequest::DefaultLoadTimeout() { return g_defaultLoadTimeout.load(std::memory_order_relaxed); }

// A failed transfer gives its own error; an answer that came through but lies outside 200 to 299
// gives one made from its code.
std::string WebRequest::ContentError() const {
  if (!response_.error.empty()) return response_.error;
  if (const long code = response_.responseCode; code < 200 || code >= 300) return "answer " + std::to_string(code) + " carries no content: " + url_;
  return {};
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_shared<WebRequest>("GET", std::move(url)); }

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  if (const std::string problem = CheckHeaderField(name, value); !problem.empty()) throw std::invalid_argument(problem + " (" + url_ + ")");
  for (auto& [n, v] : requestHeaders_) {
    // Names match without regard to case, so setting "range" after "Range" replaces the value and
    // keeps the first spelling.
    if (EqualsNoCase(n, name)) {
      v = std::move(value);
      return;
    }
  }
  requestHeaders_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetRange(int64_t first, int64_t last) {
  // -1 as last leaves the end open; other values must not lie before first, so 5 to 5 asks for a
  // single byte.
  if (first < 0 || (last != -1 && last < first))
    throw std::invalid_argument("bad byte range " + std::to_string(first) + "-" + std::to_string(last) + " for " + url_);
  SetRequestHeader("Range", ByteRangeHeader(first, last));
}

void WebRequest::SetDownloadFile(std::string path, int64_t resumeFrom, std::string moveTo) {
  if (resumeFrom < -1) throw std::invalid_argument("bad resume offset " + std::to_string(resumeFrom) + " for " + url_);
  if (path.empty()) throw std::invalid_argument("empty download file for " + url_);
  // Builds the target anew: of what it held before, only the memory limit is carried over.
  target_ = {std::move(path), resumeFrom, std::move(moveTo), -1, target_.memoryLimit};
}

void WebRequest::SetGroup(std::shared_ptr<WebTransferGroup> group) {
  // Submit gives the end handler a weak pointer to the group. Without a shared owner that pointer
  // would be empty and places would not be given back.
  if (group && group->weak_from_this().expired())
    throw std::invalid_argument("a transfer group must be owned by a std::shared_ptr: " + url_);
  group_ = std::move(group);
}

void WebRequest::Send() {
  // A request is good for one Send, and none after an Abort.
  if (sent_ || done_) throw std::logic_error("the web request for " + url_ + " was sent or aborted already");
  // The system keeps a shared pointer to the request while it runs, so one that is not owned that
  // way cannot be sent.
  std::shared_ptr<WebRequest> self = weak_from_this().lock();
  if (!self) throw std::logic_error("a web request must be owned by a std::shared_ptr to be sent: " + url_);
  WebRequestSystem& system = WebRequestSystem::Current();
  sent_ = true;
  sentFrame_ = Time::FrameCount();
  sentTime_ = Time::UnscaledTime();
  limit_ = timeout_;
  // A download file has its own resume and retry; a body in memory is bound in time as in size.
  const double loadLimit = DefaultLoadTimeout();
  // The shorter time wins, and 0 means none: with a load limit of 30, a time-out of 0 or 60 gives
  // 30, and one of 10 stays 10. loadLimited_ remembers which of the two it was, for the warning in
  // OnPreUpdate.
  loadLimited_ = target_.file.empty() && loadLimit > 0 && (timeout_ == 0 || loadLimit < timeout_);
  if (loadLimited_) limit_ = loadLimit;
  WebHeaders headers = requestHeaders_;
  // Resuming at 0 needs the whole file and so no range. A Range header the caller set is kept.
  if (target_.resumeFrom > 0 && FindHeader(headers, "Range").empty())
    headers.emplace_back("Range", ByteRangeHeader(target_.resumeFrom));
  transfer_ = std::make_shared<WebTransfer>(method_, url_, std::move(headers), requestBody_, timeout_, target_);
  system.Begin(self);
}

std::string WebRequest::GetResponseHeader(std::string_view name) const { return FindHeader(response_.headers, name); }

float WebRequest::DownloadProgress() const { return done_ ? 1.0f : progress_; }

int64_t WebRequest::DownloadedBytes() const { return downloadedBytes_; }

void WebRequest::Abort() {
  if (done_) return;
  // The transfer is stopped first, because Complete lets go of it.
  if (transfer_) transfer_->Abort();
  WebResponse r;
  r.error = "request aborted: " + url_;
  Complete(std::move(r));
}

void WebRequest::Complete(WebResponse response) {
  done_ = true;
  // Read before the reset below, after which the count could no longer be asked for.
  if (transfer_) downloadedBytes_ = transfer_->DownloadedBytes();
  response_ = std::move(response);
  transfer_.reset();
}

// ---- WebRequestSystem ---------------------------------------------------------------------

WebRequestSystem::WebRequestSystem() { transports_["file"] = std::make_shared<FileTransport>(); }

WebRequestSystem& WebRequestSystem::Current() {
  Engine& engine = Engine::Current();
  // Created on first use and then owned by the engine, so later calls find the same one.
  if (auto* system = engine.GetSystem<WebRequestSystem>()) return *system;
  return *static_cast<WebRequestSystem*>(engine.AddSystem(std::make_unique<WebRequestSystem>()));
}

void WebRequestSystem::SetTransport(std::string scheme, std::shared_ptr<WebTransport> transport) {
  // Stored in lower case, the form UrlScheme returns, so Begin finds it however the URL spells its
  // scheme.
  transports_[Lower(scheme)] = std::move(transport);
}

std::shared_ptr<WebTransport> WebRequestSystem::Transport(std::string_view scheme) const {
  auto it = transports_.find(Lower(scheme));
  return it == transports_.end() ? nullptr : it->second;
}

void WebRequestSystem::Begin(const std::shared_ptr<WebRequest>& request) {
  const std::shared_ptr<WebTransfer>& transfer = request->transfer_;
  // Added before anything can fail, so an unsupported scheme is reported through OnPreUpdate like
  // any other answer and not out of Send.
  inFlight_.push_back(request);
  auto it = transports_.find(UrlScheme(request->Url()));
  if (it == transports_.end() || !it->second) {
    WebResponse r;
    r.error = "unsupported URL scheme: \"" + request->Url() + "\"";
    transfer->Finish(std::move(r));
    return;
  }
  if (request->group_) {
    request->group_->Submit(it->second, transfer);  // started when its turn comes
  } else {
    // OnPreUpdate counts the time-out only for started transfers; in a group Drain makes this
    // mark.
    transfer->MarkStarted();
    Start(*it->second, transfer);
  }
}

void WebRequestSystem::Start(WebTransport& transport, const std::shared_ptr<WebTransfer>& transfer) {
  // The exception becomes an ordinary failed answer. If it left through Drain, draining_ would
  // stay set and the group would start nothing more.
  try {
    transport.StartTransfer(transfer);
  } catch (const std::exception& e) {
    WebResponse r;
    r.error = "request could not start: " + transfer->Url() + " (" + e.what() + ")";
    transfer->Finish(std::move(r));
  }
}

size_t WebRequestSystem::UnfinishedLocalTransfers() const {
  return static_cast<size_t>(std::count_if(inFlight_.begin(), inFlight_.end(), [](const std::shared_ptr<WebRequest>& request) {
    // Transfer_ is tested before use because Complete resets it.
    return !request->done_ && request->transfer_ && !request->transfer_->Finished() && IsLocalUrl(request->Url());
  }));
}

void WebRequestSystem::OnPreUpdate() {
  const int64_t frame = Time::FrameCount();
  const double now = Time::UnscaledTime();
  // Dropped requests still waiting in a group go first, so the places that dropped running
  // ones give back are not handed to transfers no one wants any more.
  for (const auto& request : inFlight_)
    if (request.use_count() == 1 && !request->done_ && !request->transfer_->Started()) request->Abort();
  std::erase_if(inFlight_, [&](const std::shared_ptr<WebRequest>& request) {
    if (request->done_) return true;  // aborted
    // A count of 1 means that only inFlight_ still holds the request.
    if (request.use_count() == 1) {  // dropped by its owner: the transport lets go of it
      request->Abort();
      return true;
    }
    // Nothing is delivered in the frame of the Send, even if the transfer ended inside it, so the
    // caller sees the request finish in a later frame at the earliest.
    if (frame <= request->sentFrame_) return false;
    // What the transfer has received so far, as of this frame.
    request->progress_ = request->transfer_->Progress();
    request->downloadedBytes_ = request->transfer_->DownloadedBytes();
    // Looked at before the time-out, so an answer that has arrived is used even if the limit has
    // passed by this frame.
    if (request->transfer_->Finished()) {
      request->Complete(request->transfer_->TakeResponse());
      return true;
    }
    if (!request->transfer_->Started()) {
      request->sentTime_ = now;  // its time-out counts from its turn
      return false;
    }
    if (request->limit_ > 0 && now - request->sentTime_ >= request->limit_) {
      // Stopped before Complete drops the request's hold on the transfer, as the transport may
      // still be working on it.
      request->transfer_->Abort();
      WebResponse r;
      std::ostringstream text;
      text << "request timed out after " << request->limit_ << " s: " << request->Url();
      r.error = text.str();
      if (request->loadLimited_) {
        std::ostringstream why;
        why << "web load ended: " << request->Url() << " ran past the " << request->limit_ << " s a load kept in memory may take";
        Debug::LogWarning(why.str());
      }
      request->Complete(std::move(r));
      return true;
    }
    return false;
  });
}

void WebRequestSystem::OnShutdown() {
  // Moved out so that inFlight_ is already empty while the abort handlers run.
  auto requests = std::move(inFlight_);
  inFlight_.clear();
  // Waiting ones first, so no place given back starts another transfer.
  for (auto& request : requests)
    if (!request->done_ && !request->transfer_->Started()) request->Abort();
  // Abort returns at once for a request that is done, so those ended in the loop above are not
  // touched twice.
  for (auto& request : requests) request->Abort();
  std::vector<WebTransport*> done;
  for (auto& [scheme, transport] : transports_) {
    // One transport may serve several schemes; the list of those done makes Shutdown run once for
    // each object.
    if (!transport || std::find(done.begin(), done.end(), transport.get()) != done.end()) continue;
    done.push_back(transport.get());
    transport->Shutdown();
  }
}

}  // namespace engine
