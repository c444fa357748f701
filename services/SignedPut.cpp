#include "services/SignedPut.h"

#include "engine/web/CurlApi.h"
#include "engine/CryptoApi.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace Tavrel {

namespace {

size_t OnBody(char* data, size_t size, size_t count, void* out) {
  // Error answers are short XML; a peer that sends megabytes gets the first 64 KiB read.
  auto* body = static_cast<std::string*>(out);
  const size_t n = size * count;
  if (body->size() < 64 * 1024) body->append(data, std::min(n, 64 * 1024 - body->size()));
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* out) {
  auto* headers = static_cast<engine::WebHeaders*>(out);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) headers->clear();  // a 100 Continue before the final answer
  const size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    headers->emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

struct CurlFree {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

std::string Sha256Hex(std::string_view data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  std::string hex;
  hex.reserve(2 * SHA256_DIGEST_LENGTH);
  char pair[3];
  for (unsigned char byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

std::string EncodeObjectName(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                            c == '.' || c == '~' || c == '/';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

PutAnswer SendSignedPut(const SignedPut& request) {
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  PutAnswer answer;
  std::unique_ptr<CURL, CurlFree> easy(curl_easy_init());
  if (!easy) {
    answer.transportError = "cannot make a transfer";
    return answer;
  }
  CURL* h = easy.get();
  curl_slist* list = nullptr;
  list = curl_slist_append(list, ("x-amz-content-sha256: " + Sha256Hex(request.body)).c_str());
  for (const std::string& header : request.headers) list = curl_slist_append(list, header.c_str());
  // No header removals ("Name:") here: curl would sign them as empty headers it never sends.
  std::unique_ptr<curl_slist, CurlFree> headers(list);
  curl_slist* connectTo = nullptr;
  for (const std::string& entry : request.connectTo) connectTo = curl_slist_append(connectTo, entry.c_str());
  std::unique_ptr<curl_slist, CurlFree> connectToList(connectTo);

  char errorText[CURL_ERROR_SIZE] = {};
  const std::string provider = "aws:amz:" + request.region + ":s3";
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  // A body from memory, so curl hashes the same bytes that the header names.
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  if (connectTo) curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectTo);
  curl_easy_setopt(h, CURLOPT_AWS_SIGV4, provider.c_str());
  curl_easy_setopt(h, CURLOPT_USERNAME, request.keyId ? request.keyId->Reveal().c_str() : "");
  curl_easy_setopt(h, CURLOPT_PASSWORD, request.secret ? request.secret->Reveal().c_str() : "");
  if (!request.caBundlePath.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.caBundlePath.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeouts.connectSeconds * 1000));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeouts.totalSeconds * 1000));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(request.timeouts.stallSeconds)));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer.headers);

  const CURLcode result = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  if (result != CURLE_OK) {
    answer.transportError = errorText[0] ? errorText : curl_easy_strerror(result);
    if (result == CURLE_OPERATION_TIMEDOUT) answer.transportError = "timed out: " + answer.transportError;
  }
  return answer;
}

}  // namespace Tavrel
