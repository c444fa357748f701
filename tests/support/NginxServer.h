// A real nginx for tests: started as a child process on a free loopback port with a config
// written into a temporary folder (pid, logs and temporary files there too), serving a content
// folder with byte ranges, optionally on https as well, and "/redirect?to=URL" answered with a
// 302 to URL; "/slow/PATH" (plain http) serves PATH at 2 MB/s a connection. The constructor returns once the
// server answers (or throws with its error log); the destructor stops it (SIGTERM, then
// SIGKILL) and reaps it.
// Thread rules: make and destroy it on one thread; the accessors may be called from any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "TestSupport.h"

namespace tavrel::test {

struct TlsFiles {
  std::filesystem::path certificate;  // PEM; a self-signed one is its own CA bundle
  std::filesystem::path key;
};

// Makes a self-signed certificate for the address 127.0.0.1 (and no host name) with its key in
// `dir`, with `openssl req`. Throws when openssl fails.
TlsFiles MakeSelfSignedCertificate(const std::filesystem::path& dir);

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

class NginxServer {
 public:
  explicit NginxServer(std::filesystem::path contentRoot, std::optional<TlsFiles> tls = std::nullopt);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int Port() const { return port_; }
  int TlsPort() const { return tlsPort_; }  // 0 without tls
  // "http://127.0.0.1:PORT/" + path.
  std::string Url(const std::string& path) const;
  // "https://HOST:TLSPORT/" + path.
  std::string HttpsUrl(const std::string& path, const std::string& host = "127.0.0.1") const;
  std::string ErrorLog() const;

 private:
  bool Start();
  void Stop();

  TempDir dir_;
  std::filesystem::path root_;
  std::optional<TlsFiles> tls_;
  int port_ = 0;
  int tlsPort_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tavrel::test
