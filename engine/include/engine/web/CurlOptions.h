// Settings of the engine's curl-based web clients: the network thread's transport and the
// blocking client share them. Certificate checks are always on; a private server is trusted
// by naming its CA bundle. Proxies are not used, and only http and https are spoken, also
// after a redirect (a redirect to a file: URL is refused, and so is one from https to http).
// Thread rules: a plain value; each client copies it when it is made.
#pragma once

#include <string>

namespace engine::web {

struct CurlOptions {
  // PEM file of the certificate authorities to trust instead of the system's; empty: the
  // system's bundle.
  std::string caBundlePath = {};
  // Open connections per host name and port; transfers beyond it wait for a free connection,
  // so keep it above the largest batch sent at once. 0: no limit.
  long maxHostConnections = 100;
  // Open connections in all; 0: no limit.
  long maxTotalConnections = 0;
  double connectTimeoutSeconds = 10;
  // A transfer that moves no byte for this long fails (checked about four times a second);
  // 0: never.
  double stallTimeoutSeconds = 30;
  // Redirects followed before a transfer fails; 0: none are followed (the 3xx is the answer).
  long maxRedirects = 10;
  std::string userAgent = "tavrel-host";
  // Bytes curl reads from a socket at a time (one buffer per transport on recent libcurl):
  // larger pieces mean fewer writes to download files. 1024 to 10 MiB.
  long receiveBufferBytes = 128 * 1024;

  bool operator==(const CurlOptions&) const = default;
};

}  // namespace engine::web
