#include "NginxServer.h"

#include "ChildProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavrel::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("no free loopback port");
  ::close(fd);
  return ntohs(addr.sin_port);
}

TlsFiles MakeSelfSignedCertificate(const fs::path& dir) {
  TlsFiles files{dir / "server.crt", dir / "server.key"};
  const fs::path log = dir / "openssl.log";
  const pid_t pid = SpawnLogged({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                           "-subj", "/CN=tavrel test server", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", files.key.string(), "-out",
                           files.certificate.string()},
                          log);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("openssl req failed: " + ReadFile(log));
  return files;
}

NginxServer::NginxServer(fs::path contentRoot, std::optional<TlsFiles> tls) : root_(fs::absolute(contentRoot)), tls_(std::move(tls)) {
  // A port taken between the look-up and nginx's bind makes nginx exit; try again.
  for (int attempt = 0; attempt < 5; ++attempt)
    if (Start()) return;
  throw std::runtime_error("nginx did not start: " + ErrorLog());
}

NginxServer::~NginxServer() { Stop(); }

bool NginxServer::Start() {
  port_ = FreeLoopbackPort();
  tlsPort_ = tls_ ? FreeLoopbackPort() : 0;
  const std::string d = dir_.Str();
  std::string conf = "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + d + "/nginx.pid;\nerror_log " + d +
                     "/error.log warn;\nevents { worker_connections 1024; }\nhttp {\n  access_log " + d +
                     "/access.log;\n  default_type application/octet-stream;\n  sendfile on;\n  keepalive_requests 100000;\n";
  for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    conf += std::string("  ") + temp + "_temp_path " + d + "/" + temp + ";\n";
  // "/redirect?to=URL" answers 302 to URL, on http and https alike.
  const std::string redirect = "    location = /redirect { return 302 $arg_to; }\n";
  // "/slow/PATH" serves PATH at 2 MB/s a connection, for tests that need a transfer to take a while.
  const std::string slow = "    location /slow/ { alias " + root_.string() + "/; limit_rate 2m; }\n";
  conf += "  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n    root " + root_.string() + ";\n" + redirect + slow + "  }\n";
  if (tls_) {
    conf += "  server {\n    listen 127.0.0.1:" + std::to_string(tlsPort_) + " ssl;\n    ssl_certificate " + tls_->certificate.string() +
            ";\n    ssl_certificate_key " + tls_->key.string() + ";\n    root " + root_.string() + ";\n" + redirect + "  }\n";
  }
  conf += "}\n";
  dir_.Write("nginx.conf", conf);

  pid_ = SpawnLogged({"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"}, dir_.Path() / "stderr.log");
  if (pid_ < 0) throw std::runtime_error("cannot start /usr/sbin/nginx");
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it gave up (a port taken, a bad config)
      pid_ = -1;
      return false;
    }
    if (LoopbackAnswers(port_) && (!tls_ || LoopbackAnswers(tlsPort_))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Stop();
  throw std::runtime_error("nginx did not answer within 10 s: " + ErrorLog());
}

void NginxServer::Stop() { StopChild(pid_); }

std::string NginxServer::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }

std::string NginxServer::HttpsUrl(const std::string& path, const std::string& host) const {
  return "https://" + host + ":" + std::to_string(tlsPort_) + "/" + path;
}

std::string NginxServer::ErrorLog() const { return ReadFile(dir_.Path() / "error.log") + ReadFile(dir_.Path() / "stderr.log"); }

}  // namespace tavrel::test
