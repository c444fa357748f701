/*
 * Reads a local file whole, sends it to the object store as a signed put and reports the result in
 * the log. Both uploads go through Put, which builds the request, and Interpret, which turns the
 * answer into an Outcome; Redact then replaces connection settings in the text to be logged.
 * AsyncPutObject uses the cached client and waits for a worker thread, while SyncUpload builds its
 * own client and sends on the calling thread. One mutex guards the cached client and the
 * time-outs, and both are copied out so that no put runs under it.
 */
#include "services/ObjectStorageAPI.h"

#include <pugixml.hpp>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "settings/DeploymentSettings.h"

namespace Tavrel {

namespace {

using engine::Debug;

// The connection settings one client was built from.
struct Client {
  std::string base;  // scheme://host[:port], no trailing "/"
  std::string endpoint;
  std::string host;  // the endpoint's host name alone, as transfer errors word it
  std::string bucket;
  Common::Secret keyId;
  Common::Secret secret;
  std::string caBundle;
};

// Starts out as a failure; only Interpret sets `ok`. With `service` set there is also a code, and
// Text() appends it, as in "HTTP 403: Access Denied (AccessDenied)"; otherwise the message stands
// alone.
struct Outcome {
  bool ok = false;
  bool service = false;  // the store answered with an error of its own
  std::string code, message, requestId, hostId;
  std::string Text() const { return service ? message + " (" + code + ")" : message; }
};

Outcome Failed(std::string message) {
  Outcome outcome;
  outcome.message = std::move(message);
  return outcome;
}

std::mutex g_lock;  // the shared client and the time-outs
std::optional<Client> g_client;
PutTimeouts g_timeouts;

Client BuildClient() {
  const Common::DeploymentSettings& settings = Common::DeploymentSettings::Current();
  Client client{.base = {},
                .endpoint = settings.objectStorageEndpoint,
                .host = {},
                .bucket = settings.objectStorageBucket,
                .keyId = settings.objectStorageAccessKeyId,
                .secret = settings.objectStorageAccessKeySecret,
                .caBundle = settings.caBundle};
  if (client.endpoint.empty() || client.bucket.empty()) throw std::runtime_error("object storage has no endpoint or bucket in the settings");
  client.base = client.endpoint.find("://") == std::string::npos ? "https://" + client.endpoint : client.endpoint;
  while (client.base.ends_with('/')) client.base.pop_back();
  std::string_view host(client.base);
  host.remove_prefix(host.find("://") + 3);
  host = host.substr(0, host.find('/'));
  // An IPv6 address has colons of its own, so the cut at the first colon would break it.
  // "[::1]:9000" gives "::1".
  if (host.starts_with('[')) {
    host = host.substr(1, host.find(']') - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  client.host = host;
  return client;
}

// Building under the lock means that simultaneous first uploads share one client. If the settings
// are incomplete the exception leaves the cache empty, so the next call tries again. The caller
// gets a copy, which a later reset cannot touch.
Client SharedClient() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_client) g_client = BuildClient();
  return *g_client;
}

// Replaces every connection setting in a text meant for the log by its name.
std::string Redact(std::string text, const Client* client) {
  if (!client) return text;
  std::vector<std::pair<std::string, const char*>> values = {{client->secret.Reveal(), "<secret>"},
                                                              {client->keyId.Reveal(), "<key id>"},
                                                              {client->endpoint, "<endpoint>"},
                                                              {client->host, "<endpoint>"},
                                                              {client->bucket, "<bucket>"}};
  // Longest first, because the endpoint contains the host name: replacing the host first would
  // break up the endpoint and leave its scheme and port in the text.
  std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [value, name] : values) {
    if (value.empty()) continue;
    // The search goes on behind the inserted name, so a value that also occurs in its own
    // placeholder cannot loop for ever.
    for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + std::char_traits<char>::length(name))) {
      text.replace(at, value.size(), name);
    }
  }
  return text;
}

std::string ReadSnapshot(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open \"" + path + "\" for reading");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Only a real read error counts. An empty file sets no bad bit on `in` and gives an empty body.
  if (in.bad()) throw std::runtime_error("cannot read \"" + path + "\"");
  return std::move(bytes).str();
}

Outcome Interpret(const PutAnswer& answer) {
  Outcome outcome;
  // A transfer error is handled first, since there is then no HTTP answer to judge.
  if (!answer.transportError.empty()) {
    outcome.message = answer.transportError;
    return outcome;
  }
  const std::string status = "HTTP " + std::to_string(answer.status);
  if (answer.status >= 200 && answer.status < 300) {
    // A store answers a stored object with its ETag; a portal or proxy page does not.
    outcome.ok = !engine::FindHeader(answer.headers, "ETag").empty();
    if (!outcome.ok) outcome.message = status + " without an ETag: the object was not stored";
    return outcome;
  }
  pugi::xml_document doc;
  // A body that is not XML gives an empty node, whose child values are empty strings. The code is
  // then empty too, and only the HTTP status is reported.
  const pugi::xml_node error = doc.load_buffer(answer.body.data(), answer.body.size()) ? doc.child("Error") : pugi::xml_node();
  outcome.code = error.child_value("Code");
  if (outcome.code.empty()) {
    outcome.message = status + " from the store";
    return outcome;
  }
  outcome.service = true;
  outcome.message = status + ": " + error.child_value("Message");
  outcome.requestId = error.child_value("RequestId");
  outcome.hostId = error.child_value("HostId");
  // The ids in the body take precedence; the response headers fill in only what the body lacks.
  if (outcome.requestId.empty()) outcome.requestId = engine::FindHeader(answer.headers, "x-amz-request-id");
  if (outcome.hostId.empty()) outcome.hostId = engine::FindHeader(answer.headers, "x-amz-id-2");
  return outcome;
}

Outcome Put(const Client& client, const std::string& objectName, const std::string& body, std::vector<std::string> headers,
            const PutTimeouts& timeouts) {
  std::string key = objectName;
  while (key.starts_with('/')) key.erase(0, 1);
  if (key.empty()) return Failed("an upload needs an object name");
  // The bucket goes into the path and not into the host name, so "/logs/a.txt" becomes
  // base/bucket/logs/a.txt. Leading slashes were removed above because the separator is added
  // here. The key pointers refer to `client`, which has to outlive the send.
  const SignedPut put{.url = client.base + "/" + EncodeObjectName(client.bucket) + "/" + EncodeObjectName(key),
                      .region = ObjectStorageAPI::kRegion,
                      .keyId = &client.keyId,
                      .secret = &client.secret,
                      .headers = std::move(headers),
                      .body = body,
                      .timeouts = timeouts,
                      .caBundlePath = client.caBundle};
  return Interpret(SendSignedPut(put));
}

void RunOnException() {
  // Runs a copy, so the function stays alive even if the action assigns OnException itself.
  if (const std::function<void()> action = ObjectStorageAPI::OnException) action();
}

// One asynchronous put's completion: signalled once, by the thread that finished the put.
struct Completion {
  std::mutex lock;
  std::condition_variable signalled;
  std::optional<Outcome> outcome;
};

}  // namespace

void ObjectStorageAPI::AsyncPutObject(const std::string& localFilename, const std::string& objectName) {
  // Declared outside the try so that the handler below can redact with it. It is still empty if
  // building the client was what failed.
  std::optional<Client> client;
  try {
    client = SharedClient();
    auto body = std::make_shared<const std::string>(ReadSnapshot(localFilename));
    const PutTimeouts timeouts = Timeouts();
    auto completion = std::make_shared<Completion>();
    // The worker gets copies or shared ownership of everything it uses, because after a detach it
    // can outlive this call and its locals.
    std::thread worker([client = *client, body, objectName, timeouts, completion] {
      Outcome outcome = Put(client, objectName, *body,
                            {"x-amz-meta-mykey1: myval1", "x-amz-meta-mykey2: myval2", "Cache-Control: No-Cache", "Content-Type: text/txt"},
                            timeouts);
      // The completion handler: its line, the caller released, then the action.
      if (outcome.ok) {
        Debug::Log("Log异步上传成功");
      } else {
        Debug::LogError("Log异步上传失败, " + Redact(outcome.Text(), &client));
      }
      {
        // The outcome is stored under the lock that the waiting caller checks it with, so the
        // signal cannot be missed. It is moved only here, after the log line that still needs it.
        std::lock_guard<std::mutex> guard(completion->lock);
        completion->outcome = std::move(outcome);
      }
      completion->signalled.notify_all();
      RunOnException();
    });
    // The put ends by its own time-out; this bound only guards against a transfer that
    // ignores it, so the caller is never held for ever.
    const auto limit = std::chrono::duration<double>(timeouts.totalSeconds + timeouts.connectSeconds + 5);
    std::unique_lock<std::mutex> lock(completion->lock);
    // The predicate covers both a put that finished before the wait began and a wake-up without a
    // signal.
    if (!completion->signalled.wait_for(lock, limit, [&] { return completion->outcome.has_value(); })) {
      lock.unlock();
      // A std::thread destroyed while joinable ends the program, so it is detached before the
      // throw. The worker may still write its line and run the action later.
      worker.detach();
      throw std::runtime_error("the upload did not complete in time");
    }
    const Outcome outcome = *completion->outcome;
    lock.unlock();
    worker.join();  // the handler has run whole, its action included
    // Adds a second line with the request and host ids for errors the store itself reported; other
    // failures have only the worker's line.
    if (outcome.service) {
      Debug::LogError(Redact("Failed with error code: " + outcome.code + "; \nError info: " + outcome.message + ". \nRequestID:" +
                                 outcome.requestId + "\tHostID:" + outcome.hostId,
                             &*client));
    }
  } catch (const std::exception& e) {
    Debug::LogError("Failed with error info: " + Redact(e.what(), client ? &*client : nullptr));
  }
}

void ObjectStorageAPI::SyncUpload(const std::string& localFilename, const std::string& objectName) {
  std::optional<Client> client;
  Outcome outcome;
  try {
    // Built from the settings as they are now; the cached client is neither used nor changed.
    client = BuildClient();
    // A plain put: no metadata, and a neutral type instead of curl's form type.
    outcome = Put(*client, objectName, ReadSnapshot(localFilename), {"Content-Type: application/octet-stream"}, Timeouts());
  } catch (const std::exception& e) {
    // A missing setting or an unreadable file becomes an ordinary failed outcome, so it is logged
    // by the same line as a failed put.
    outcome = Failed(e.what());
  }
  if (outcome.ok) {
    Debug::Log("Log同步上传成功");
  } else {
    Debug::LogError("Log同步上传失败, " + Redact(outcome.Text(), client ? &*client : nullptr));
  }
  RunOnException();
}

void ObjectStorageAPI::SetTimeouts(PutTimeouts timeouts) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Uploads that have already copied the time-outs keep the old ones.
  g_timeouts = timeouts;
}

PutTimeouts ObjectStorageAPI::Timeouts() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_timeouts;
}

void ObjectStorageAPI::ResetClient() {
  std::lock_guard<std::mutex> guard(g_lock);
  // Puts under way hold their own copy of the client and are not affected.
  g_client.reset();
}

}  // namespace Tavrel
