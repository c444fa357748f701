#include "engine/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "engine/Time.h"

namespace engine {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The scheme of an absolute URL, lower case; empty when the text has none.
std::string SchemeOf(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return Lower(url.substr(0, colon));
}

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
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Reads "file:" URLs: file:///abs/path, file://localhost/abs/path or file:/abs/path.
class FileTransport : public WebTransport {
 public:
  void StartTransfer(std::shared_ptr<WebTransfer> transfer) override { transfer->Finish(Read(*transfer)); }

 private:
  static WebResponse Failure(std::string error, long code = 0) {
    WebResponse r;
    r.error = std::move(error);
    r.responseCode = code;
    return r;
  }

  static WebResponse Read(const WebTransfer& transfer) {
    const std::string& url = transfer.Url();
    const std::string method = Lower(transfer.Method());
    if (method != "get" && method != "head") return Failure("file URLs take GET and HEAD only, not " + transfer.Method() + ": " + url);
    std::string_view rest = std::string_view(url).substr(url.find(':') + 1);
    if (rest.substr(0, 2) == "//") {
      rest.remove_prefix(2);
      const size_t slash = rest.find('/');
      const std::string host = Lower(rest.substr(0, slash));
      if (!host.empty() && host != "localhost") return Failure("file URL names another host (\"" + host + "\"): " + url);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    const std::string path = PercentDecode(rest);
    if (path.empty()) return Failure("file URL without a path: " + url);

    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return Failure("file not found: " + path, 404);
    if (std::filesystem::is_directory(status)) return Failure("cannot read file: " + path + " is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure("cannot read file: " + path + " (" + std::strerror(errno) + ")");
    WebResponse r;
    r.responseCode = 200;
    r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return Failure("cannot read file: " + path + " (read error)");
    r.headers.emplace_back("Content-Length", std::to_string(r.body.size()));
    if (method == "head") r.body.clear();
    return r;
  }
};

}  // namespace

// ---- WebTransfer --------------------------------------------------------------------------

WebTransfer::WebTransfer(std::string method, std::string url, WebHeaders headers, std::vector<uint8_t> body, double timeoutSeconds)
    : method_(std::move(method)), url_(std::move(url)), headers_(std::move(headers)), body_(std::move(body)), timeoutSeconds_(timeoutSeconds) {}

void WebTransfer::Finish(WebResponse response) {
  std::lock_guard<std::mutex> g(mutex_);
  if (finished_) return;
  finished_ = true;
  response_ = std::move(response);
  progress_.store(1.0f, std::memory_order_relaxed);
}

bool WebTransfer::Finished() const {
  std::lock_guard<std::mutex> g(mutex_);
  return finished_;
}

WebResponse WebTransfer::TakeResponse() {
  std::lock_guard<std::mutex> g(mutex_);
  return std::move(response_);
}

// ---- WebRequest ---------------------------------------------------------------------------

WebRequest::WebRequest(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_shared<WebRequest>("GET", std::move(url)); }

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  const std::string key = Lower(name);
  for (auto& [n, v] : requestHeaders_) {
    if (Lower(n) == key) {
      v = std::move(value);
      return;
    }
  }
  requestHeaders_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::Send() {
  if (sent_ || done_) throw std::logic_error("the web request for " + url_ + " was sent or aborted already");
  std::shared_ptr<WebRequest> self = weak_from_this().lock();
  if (!self) throw std::logic_error("a web request must be owned by a std::shared_ptr to be sent: " + url_);
  WebRequestSystem& system = WebRequestSystem::Current();
  sent_ = true;
  sentFrame_ = Time::FrameCount();
  sentTime_ = Time::UnscaledTime();
  transfer_ = std::make_shared<WebTransfer>(method_, url_, requestHeaders_, requestBody_, timeout_);
  system.Begin(self);
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  const std::string key = Lower(name);
  for (const auto& [n, v] : response_.headers)
    if (Lower(n) == key) return v;
  return {};
}

float WebRequest::DownloadProgress() const {
  if (done_) return 1.0f;
  return transfer_ ? transfer_->Progress() : 0.0f;
}

void WebRequest::Abort() {
  if (done_) return;
  if (transfer_) transfer_->Abort();
  WebResponse r;
  r.error = "request aborted: " + url_;
  Complete(std::move(r));
}

void WebRequest::Complete(WebResponse response) {
  done_ = true;
  response_ = std::move(response);
  transfer_.reset();
}

// ---- WebRequestSystem ---------------------------------------------------------------------

WebRequestSystem::WebRequestSystem() { transports_["file"] = std::make_shared<FileTransport>(); }

WebRequestSystem& WebRequestSystem::Current() {
  Engine& engine = Engine::Current();
  if (auto* system = engine.GetSystem<WebRequestSystem>()) return *system;
  return *static_cast<WebRequestSystem*>(engine.AddSystem(std::make_unique<WebRequestSystem>()));
}

void WebRequestSystem::SetTransport(std::string scheme, std::shared_ptr<WebTransport> transport) {
  transports_[Lower(scheme)] = std::move(transport);
}

void WebRequestSystem::Begin(const std::shared_ptr<WebRequest>& request) {
  const std::shared_ptr<WebTransfer>& transfer = request->transfer_;
  inFlight_.push_back(request);
  auto it = transports_.find(SchemeOf(request->Url()));
  if (it == transports_.end() || !it->second) {
    WebResponse r;
    r.error = "unsupported URL scheme: \"" + request->Url() + "\"";
    transfer->Finish(std::move(r));
    return;
  }
  try {
    it->second->StartTransfer(transfer);
  } catch (const std::exception& e) {
    WebResponse r;
    r.error = "request could not start: " + request->Url() + " (" + e.what() + ")";
    transfer->Finish(std::move(r));
  }
}

void WebRequestSystem::OnPreUpdate() {
  const int64_t frame = Time::FrameCount();
  const double now = Time::UnscaledTime();
  std::erase_if(inFlight_, [&](const std::shared_ptr<WebRequest>& request) {
    if (request->done_) return true;  // aborted
    if (frame <= request->sentFrame_) return false;
    if (request->transfer_->Finished()) {
      request->Complete(request->transfer_->TakeResponse());
      return true;
    }
    if (request->timeout_ > 0 && now - request->sentTime_ >= request->timeout_) {
      request->transfer_->Abort();
      WebResponse r;
      std::ostringstream text;
      text << "request timed out after " << request->timeout_ << " s: " << request->Url();
      r.error = text.str();
      request->Complete(std::move(r));
      return true;
    }
    return false;
  });
}

void WebRequestSystem::OnShutdown() {
  auto requests = std::move(inFlight_);
  inFlight_.clear();
  for (auto& request : requests) request->Abort();
}

}  // namespace engine
