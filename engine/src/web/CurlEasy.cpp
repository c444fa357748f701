/*
 * Sets up one libcurl easy handle, receives its callbacks and turns the end of the transfer into
 * an error text. The constructor either completes the setup or leaves a setup error behind, so a
 * caller reads that before driving the handle. While curl runs, OnHeader gathers the newest head,
 * OnWrite passes body bytes on, and OnProgress watches for stalls and stop requests; they share
 * the collected headers, the reason phrase and the stop flags. Outcome reads that state together
 * with curl's result code, so it belongs after the transfer's end.
 */
#include "CurlEasy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <sstream>
#include <string_view>

#include "engine/Utf16.h"

namespace engine::web::detail {

namespace {

// The cast matters: std::isspace on a negative char is undefined. The result points into the
// caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

void EnsureCurlReady() {
  // Threads that arrive during the first call wait until curl_global_init has returned, so none of
  // them goes on to make a handle too early.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A refused URL or header ends the setup before curl is given the URL; the destructor still frees
// the handle and the header list made up to then.
CurlEasy::CurlEasy(const CurlOptions& options, std::string url, const std::string& method, const WebHeaders& headers,
                   const std::vector<uint8_t>& body, BodyReceiver onBody, ProgressReceiver onProgress, HeadReceiver onHead)
    : url_(std::move(url)), onBody_(std::move(onBody)), onProgress_(std::move(onProgress)), onHead_(std::move(onHead)) {
  EnsureCurlReady();
  easy_ = curl_easy_init();
  if (!easy_) {
    setupError_ = "cannot make a curl handle: " + url_;
    return;
  }
  if (std::string problem = CheckUrl(url_); !problem.empty()) {
    setupError_ = problem;
    return;
  }
  for (const auto& [name, value] : headers) {
    if (std::string problem = CheckHeaderField(name, value); !problem.empty()) {
      setupError_ = problem + ": " + url_;
      return;
    }
    headerList_ = curl_slist_append(headerList_, (name + ": " + value).c_str());
  }
  if (!body.empty()) headerList_ = curl_slist_append(headerList_, "Expect:");  // no 100-continue round trip

  curl_easy_setopt(easy_, CURLOPT_URL, EncodeUrl(url_).c_str());  // curl keeps its own copy
  // curl writes into this buffer during the transfer, so it is a member and lives as long as the
  // handle.
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
  // Keeps curl from using signals for its time-outs, which does not go together with several
  // threads.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  // No redirect from https down to http: what was asked for privately stays private.
  secure_ = UrlScheme(url_) == "https";
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, secure_ ? "https" : "http,https");
  curl_easy_setopt(easy_, CURLOPT_PROXY, "");  // never a proxy, whatever the environment says
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes curl match the certificate's name against the host, on top of the chain
  // check above.
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caBundlePath.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, options.caBundlePath.c_str());
  curl_easy_setopt(easy_, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, options.receiveBufferBytes);
  followRedirects_ = options.maxRedirects > 0;
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, options.maxRedirects);
  // Rounded up, so 0.0004 s becomes 1 ms and not 0, which curl reads as its default time-out. Zero
  // or less leaves that default in place.
  if (options.connectTimeoutSeconds > 0)
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::ceil(options.connectTimeoutSeconds * 1000)));
  stallSeconds_ = options.stallTimeoutSeconds;
  if (headerList_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);

  // NOBODY sends HEAD and expects no body; HEAD set as a custom method would leave curl waiting
  // for one.
  if (EqualsNoCase(method, "HEAD")) {
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (!body.empty() || EqualsNoCase(method, "POST")) {
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // An empty POST still needs a pointer that is not null, or curl would ask its read callback
    // for the body.
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    // POSTFIELDS has made the request a POST; for a PUT with a body this changes just the method
    // word.
    if (!EqualsNoCase(method, "POST")) curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (!EqualsNoCase(method, "GET")) {
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlEasy::OnWrite);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlEasy::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlEasy::OnProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  // curl has progress calls switched off by default; without this line OnProgress would not run.
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
}

CurlEasy::~CurlEasy() {
  // The handle goes first because it still refers to the header list.
  if (easy_) curl_easy_cleanup(easy_);
  curl_slist_free_all(headerList_);
}

// 0 as long as no status line has arrived, for instance after a refused connection.
long CurlEasy::ResponseCode() const {
  long code = 0;
  if (easy_) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// A return value other than `bytes` makes curl end the transfer with CURLE_WRITE_ERROR, which
// Words pairs with the receiver's own text.
size_t CurlEasy::OnWrite(char* data, size_t size, size_t count, void* self) {
  auto& me = *static_cast<CurlEasy*>(self);
  const size_t bytes = size * count;
  const long code = me.ResponseCode();
  // The body of a redirect that is being followed is not the answer.
  if (me.followRedirects_ && code >= 300 && code < 400 && !FindHeader(me.headers_, "Location").empty()) return bytes;
  if (!me.onBody_) return bytes;
  return me.onBody_(code, reinterpret_cast<const uint8_t*>(data), bytes) ? bytes : 0;
}

// curl calls this with one complete header line at a time: the status line resets the state,
// fields add to it, and the blank line closes the head.
size_t CurlEasy::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& me = *static_cast<CurlEasy*>(self);
  const size_t bytes = size * count;
  AnswerHeadLine line = ReadAnswerHeadLine(std::string_view(data, bytes));
  if (line.kind == AnswerHeadLine::Kind::Status) {
    // A new answer (after a redirect or an interim 1xx): only the last one's headers count.
    me.headers_.clear();
    me.reason_ = std::move(line.reason);
  } else if (line.kind == AnswerHeadLine::Kind::Header) {
    me.headers_.emplace_back(std::move(line.name), std::move(line.value));
  } else if (Trim(std::string_view(data, bytes)).empty() && me.onHead_) {
    // The end of a head: the final answer's, unless it is an interim 1xx or a redirect being followed.
    const long code = me.ResponseCode();
    // A 302 without a Location cannot be followed, so it counts as a final answer and goes to the
    // receiver.
    const bool followed = me.followRedirects_ && code >= 300 && code < 400 && !FindHeader(me.headers_, "Location").empty();
    if (code >= 200 && !followed && !me.onHead_(code, me.headers_)) return 0;
  }
  return bytes;
}

int CurlEasy::OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto& me = *static_cast<CurlEasy*>(self);
  // curl's own low-speed check averages over several seconds; this one counts from the last
  // byte that moved.
  const auto now = std::chrono::steady_clock::now();
  // The count starts at -1, so even a first call with 0 bytes differs and starts the clock.
  // Uploaded bytes count as movement too.
  if (dlnow + ulnow != me.lastBytes_) {
    me.lastBytes_ = dlnow + ulnow;
    me.lastChange_ = now;
  } else if (me.stallSeconds_ > 0 && now - me.lastChange_ >= std::chrono::duration<double>(me.stallSeconds_)) {
    me.stalled_ = true;
    return 1;
  }
  // Without a receiver the transfer simply goes on.
  if (!me.onProgress_ || me.onProgress_(dlnow, dltotal)) return 0;
  me.stoppedByProgress_ = true;
  return 1;
}

std::string CurlEasy::Outcome(CURLcode result, const std::string& bodyError) const {
  // The server's words (a reason phrase, a Location) are in it: bytes that are not UTF-8 become
  // U+FFFD, so every reader of the text (the script domain's among them) can take it.
  const std::string text = Words(result, bodyError);
  return Utf16ToUtf8(Utf8ToUtf16(text, BadText::Replace), BadText::Replace);
}

std::string CurlEasy::Words(CURLcode result, const std::string& bodyError) const {
  // curl reports CURLE_OK for a 404 as well, so the status decides: 404 with a reason gives "HTTP
  // 404 Not Found" and the URL.
  if (result == CURLE_OK) {
    const long code = ResponseCode();
    if (code < 400) return {};
    return "HTTP " + std::to_string(code) + (reason_.empty() ? "" : " " + reason_) + ": " + url_;
  }
  // A stall and a stop by the receiver end with the same curl code; the flags set in OnProgress
  // tell them apart.
  if (result == CURLE_ABORTED_BY_CALLBACK && stalled_) {
    std::ostringstream text;
    text << "transfer stalled: no data for " << stallSeconds_ << " s: " << url_;
    return text.str();
  }
  if (result == CURLE_ABORTED_BY_CALLBACK && stoppedByProgress_) return "request aborted: " + url_;
  if (result == CURLE_WRITE_ERROR && !bodyError.empty()) return bodyError + ": " + url_;
  if (result == CURLE_UNSUPPORTED_PROTOCOL && followRedirects_) {
    // The refused redirect's head is still in headers_, since no later status line has cleared it.
    const std::string location = FindHeader(headers_, "Location");
    if (!location.empty() && UrlScheme(location) == "http" && secure_)
      return "redirect from https to http refused (" + location + "): " + url_;
    if (!location.empty()) return "redirect to a scheme other than http and https refused (" + location + "): " + url_;
  }
  // curl may leave its buffer empty; the general text for the result code then takes its place.
  const std::string text = error_[0] ? std::string(Trim(error_)) : std::string(curl_easy_strerror(result));
  return text + ": " + url_;
}

}  // namespace engine::web::detail
