// The deployment settings: every value that differs between deployments of the app (server
// base URLs, the agreement site, the vendor service, object storage, the two content
// substitution tables and the secrets), read once from the TOML file shipped with the app.
// Secrets may come from environment variables instead, and never reach a log line.
// Thread rules: Load may run on any thread. SetCurrent runs on the main thread at start-up,
// before any other thread reads Current(); a reference from Current() stays valid for the
// life of the process, even after a later SetCurrent (tests set the settings many times).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Common {

// A secret value (key, password, credential). It converts to nothing and cannot be streamed,
// so it only leaves this type through an explicit Reveal() at the place that needs it.
class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string value) : value_(std::move(value)) {}
  const std::string& Reveal() const { return value_; }
  bool Empty() const { return value_.empty(); }
  friend bool operator==(const Secret&, const Secret&) = default;
  friend std::ostream& operator<<(std::ostream&, const Secret&) = delete;
  // Test frameworks print values through PrintTo when it exists; show no content.
  friend void PrintTo(const Secret&, std::ostream* out);

 private:
  std::string value_;
};

// A settings file that cannot be used. what() is one line: "FILE:LINE: key 'TABLE.KEY': problem"
// (or "FILE: ..." when there is no line to name). It never contains a secret's value.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DeploymentSettings {
  // Content servers. The public one is an https URL whose path is "/boxing"; the internal
  // test server an http URL with port 8080 and no path. Neither ends in "/".
  std::string publicContentServer;
  std::string internalTestServer;
  // Optional: a second content server with the same tree (http or https, no trailing "/"), which
  // the update check turns to after several failed checks in a row; empty for none.
  std::string fallbackContentServer;

  // The maker's agreement site: its root (no trailing "/") and the app's display name.
  std::string agreementSiteRoot;
  std::string agreementDisplayName;

  // The vendor resource service: "https://" + host, and the key its requests are signed with
  // (32 lower-case hexadecimal digits).
  std::string vendorServiceBase;
  Secret vendorSigningKey;

  // A public site whose answers carry a date header: "https://" + host.
  std::string webTimeSource;

  // Object storage for log uploads.
  std::string objectStorageEndpoint;  // host name (with a port for a local peer)
  std::string objectStorageBucket;
  Secret objectStorageAccessKeyId;
  Secret objectStorageAccessKeySecret;

  // Byte substitution tables (stored byte value -> plain byte value); each a permutation of 0..255.
  std::array<uint8_t, 256> tableA{};
  std::array<uint8_t, 256> tableB{};

  // The key the scripted layer signs its tokens with.
  Secret secretKey;

  // The login service's credential for this app.
  Secret loginCredential;

  // The game layer's assembly is loaded only when its signature checks against this Ed25519
  // public key (64 hex digits); the publisher signs with the matching private key.
  std::string assemblyPublicKey;
  // The script domain's debugging service, for development: started only when asked for
  // (here or by the runner's flag), on the loopback address and this port, and never in the
  // shipping flavours (stable, release).
  bool debugger = false;
  int debuggerPort = 56000;
  // A call into the game layer that has run this long without returning is reported, with its
  // managed stack; 0: never.
  int callReportSeconds = 5;
  // How long a stop request (SIGTERM, SIGINT) waits for the host to end cleanly before it is
  // ended anyway.
  int stopGraceSeconds = 2;
  // The most the game layer's managed heap may grow to, in MiB; 0: no bound.
  int scriptHeapLimitMib = 1024;
  // A CA bundle for https to a private server; empty: the system's certificates.
  std::string caBundle;
  // The largest picture decoded from outside (pack textures, web pictures), in pixels a side,
  // and the most memory one asset pack's decoded pictures and texts may take, in MiB.
  int pictureMaxWidth = 8192;
  int pictureMaxHeight = 8192;
  int packLimitMib = 512;
  // The most options one dropdown of the game layer may hold; more are refused in the layer
  // with ArgumentOutOfRangeException.
  int dropdownMaxOptions = 10000;
  // The most bytes of one web answer's body kept in memory (loaded bytes and texts, pictures,
  // the web API's and the game layer's requests), in MiB; a larger one is refused.
  int webBodyLimitMib = 256;
  // The most seconds one web load whose body is kept in memory may take, however its server
  // trickles it (downloads into files are not bound by it); a longer one fails as a time-out.
  int webLoadTimeoutSeconds = 300;

  // Reads and checks the file at `path`; throws SettingsError naming the file, line and key.
  static DeploymentSettings Load(const std::string& path);
  // The same for the file's text; `path` names it in errors.
  static DeploymentSettings Parse(std::string_view text, const std::string& path);

  // Throws SettingsError naming the file, line and key when these settings cannot serve a
  // build in a shipping flavour (named by `flavour`): they trust the development content
  // key, whose private half is in the source repository.
  void CheckForShippingFlavour(const std::string& flavour) const;

  // Where the settings were read from, for the problems found after loading.
  std::string sourceFile;
  int64_t assemblyPublicKeyLine = 0;

  // The process-wide settings; Current() throws std::logic_error before the first SetCurrent.
  static const DeploymentSettings& Current();
  static void SetCurrent(DeploymentSettings settings);
};

}  // namespace Common
