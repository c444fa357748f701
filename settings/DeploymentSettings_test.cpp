// The settings file: the shipped file loads; every malformed file stops with one line naming
// the file, the line and the key, and never the value of a secret; secrets may come from the
// environment instead of the file.
#include "settings/DeploymentSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "content/LayerManifest.h"

using Common::DeploymentSettings;
using Common::Secret;
using Common::SettingsError;
using tavrel::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The old value is copied into a std::string before the variable changes, because setenv or
  // unsetenv may invalidate the pointer getenv returned.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Guards on one variable may nest. They are destroyed in reverse order, so each puts back what
  // it found: an inner guard restores the state the outer one set, and the outer one then restores
  // the shell's value.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Held as a bare pointer and used again in the destructor, so the name must outlive the object.
  // The callers here pass string literals, which do.
  const char* name_;
  // nullopt records that the variable was not set at all, which differs from set but empty; the
  // destructor unsets it in that case instead of setting "".
  std::optional<std::string> old_;
};

// No secret from the developer's shell may leak into these tests.
struct NoSecretsInEnvironment {
  // The members do their work just by existing: each unsets one variable when the struct is built
  // and restores it when the test ends. A secret that gains an environment variable needs a member
  // here, or a value in the shell could replace the one a test wrote to its file.
  ScopedEnv a{"TAVREL_VENDOR_SIGNING_KEY", std::nullopt};
  ScopedEnv b{"TAVREL_OBJECT_STORAGE_ACCESS_KEY_ID", std::nullopt};
  ScopedEnv c{"TAVREL_OBJECT_STORAGE_ACCESS_KEY_SECRET", std::nullopt};
  ScopedEnv d{"TAVREL_SECRET_KEY", std::nullopt};
  ScopedEnv e{"TAVREL_LOGIN_CREDENTIAL", std::nullopt};
};

// Writes two lower-case digits per value, high half first: 252 gives 15 and 12, so "fc". Values
// must be 0..255, since a larger one would index past the digit string. A table of 256 values
// becomes the 512 digits the loader expects.
std::string Hex(const std::vector<int>& bytes) {
  static const char* const digits = "0123456789abcdef";
  std::string s;
  for (int b : bytes) s += {digits[b >> 4], digits[b & 15]};
  return s;
}

// The simplest valid substitution table: each byte value appears once, at its own index.
std::vector<int> Identity() {
  std::vector<int> t(256);
  for (int i = 0; i < 256; ++i) t[i] = i;
  return t;
}

// A second valid permutation that differs from Identity() at every index (i = 255 - i has no whole
// solution), so a loader that mixed up the two tables would be noticed. Element 3 is 252, or 0xfc,
// which the repeated-value case relies on.
std::vector<int> Reversed() {
  std::vector<int> t(256);
  for (int i = 0; i < 256; ++i) t[i] = 255 - i;
  return t;
}

// Exactly 32 lower-case hexadecimal digits, the form the loader demands. Like the constants below,
// it is distinctive enough that finding it in an error message can only mean the value was
// printed.
const std::string kSigningKey = "0123456789abcdef0123456789abcdef";
const std::string kKeyId = "KEYID-s3cr3t-4f1";
const std::string kKeySecret = "KEYSECRET-s3cr3t-9d2";
const std::string kSecretKey = "secret-key-s3cr3t-25chars";
const std::string kCredential = "Q1HZKAYUXTtCRC7lP6BbV0W=";
// Copies the strings above, so it must stay below them: objects in one source file are initialised
// in the order of their definitions.
const std::vector<std::string> kSecrets = {kSigningKey, kKeyId, kKeySecret, kSecretKey, kCredential};

// A valid file, one entry per line; line N of the file is element N-1.
std::vector<std::string> ValidLines() {
  return {
      "# settings for the tests",                                   // 1
      "[content]",                                                  // 2
      "public_server = \"https://content.example.com/boxing\"",     // 3
      "internal_test_server = \"http://10.0.0.5:8080\"",            // 4
      "",                                                           // 5
      "[agreement]",                                                // 6
      "site_root = \"https://agreement.example.com\"",              // 7
      "display_name = \"拳击测试\"",                                // 8
      "[vendor]",                                                   // 9
      "service_base = \"https://vendor.example.com\"",              // 10
      "signing_key = \"" + kSigningKey + "\"",                      // 11
      "[web_time]",                                                 // 12
      "source = \"https://time.example.com\"",                      // 13
      "[object_storage]",                                           // 14
      "endpoint = \"storage.example.com\"",                         // 15
      "bucket = \"logs\"",                                          // 16
      "access_key_id = \"" + kKeyId + "\"",                         // 17
      "access_key_secret = \"" + kKeySecret + "\"",                 // 18
      "[substitution]",                                             // 19
      "table_a = \"" + Hex(Identity()) + "\"",                      // 20
      "table_b = \"" + Hex(Reversed()) + "\"",                      // 21
      "[tokens]",                                                   // 22
      "secret_key = \"" + kSecretKey + "\"",                        // 23
      "[login]",                                                    // 24
      "credential = \"" + kCredential + "\"",                       // 25
      "[later_section]",                                            // 26: unknown, ignored
      "public_key = 7",                                             // 27
      "[script_domain]",                                            // 28
      "assembly_public_key = \"" + std::string(64, 'a') + "\"",      // 29
      "debugger_port = 56001",                                      // 30
  };
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The valid file with some lines (numbered from 1) replaced.
std::string Edited(const std::vector<std::pair<int, std::string>>& edits) {
  auto lines = ValidLines();
  for (const auto& [line, text] : edits) lines.at(line - 1) = text;
  return Join(lines);
}

std::string WithLine(int line, const std::string& text) { return Edited({{line, text}}); }

// The digits go in unchecked, so callers can build tables of the wrong length or with a bad
// character.
std::string TableLine(const char* key, const std::string& hex) { return std::string(key) + " = \"" + hex + "\""; }

// Turns "can this be written to a stream" into a compile-time bool. A missing operator<< makes it
// false instead of breaking the build, so a test can assert that the operator is absent.
template <class T>
concept Streamable = requires(std::ostream& out, const T& value) { out << value; };

// Returns the error text, or a fixed sentence when the file loads; that sentence matches no
// expected error, so an unexpected success shows up as a plain mismatch. Only SettingsError is
// caught: any other exception escapes and fails the calling test.
std::string LoadError(const std::string& path) {
  try {
    DeploymentSettings::Load(path);
  } catch (const SettingsError& e) {
    return e.what();
  }
  return "(loaded without an error)";
}

}  // namespace

TEST(DeploymentSettings, TheShippedFileLoads) {
  // Environment values win over the file, so without this guard a variable set in the shell would
  // be compared with what the file says.
  NoSecretsInEnvironment clean;
  const auto s = DeploymentSettings::Load(TAVREL_SOURCE_DIR "/config/tavrel.toml");
  EXPECT_EQ(s.publicContentServer, "https://content.example.com/boxing");
  EXPECT_EQ(s.internalTestServer, "http://127.0.0.1:8080");
  EXPECT_EQ(s.objectStorageEndpoint, "http://127.0.0.1:4568");
  EXPECT_EQ(s.objectStorageBucket, "tavrel-logs");
  EXPECT_EQ(s.objectStorageAccessKeyId.Reveal(), "S3RVER");
  EXPECT_EQ(s.objectStorageAccessKeySecret.Reveal(), "S3RVER");
  EXPECT_EQ(s.secretKey.Reveal().size(), 25u);
  // Only the length and the alphabet of the credential are checked, so a failure does not depend
  // on its exact text. MatchesRegex must match the whole string, not a part of it.
  EXPECT_EQ(s.loginCredential.Reveal().size(), 312u);
  EXPECT_THAT(s.loginCredential.Reveal(), testing::MatchesRegex("[A-Za-z0-9+/]+=*"));
  // Catches both tables being filled from the same key.
  EXPECT_NE(s.tableA, s.tableB);
  EXPECT_FALSE(s.agreementDisplayName.empty());
}

TEST(DeploymentSettings, AValidFileGivesEveryValue) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  // Load takes a path, so the text goes through a real file in a temporary folder that is removed
  // with the test.
  const auto s = DeploymentSettings::Load(dir.Write("s.toml", Join(ValidLines())).string());
  EXPECT_EQ(s.publicContentServer, "https://content.example.com/boxing");
  EXPECT_EQ(s.internalTestServer, "http://10.0.0.5:8080");
  EXPECT_EQ(s.agreementSiteRoot, "https://agreement.example.com");
  EXPECT_EQ(s.agreementDisplayName, "拳击测试");
  EXPECT_EQ(s.vendorServiceBase, "https://vendor.example.com");
  EXPECT_EQ(s.vendorSigningKey.Reveal(), kSigningKey);
  EXPECT_EQ(s.webTimeSource, "https://time.example.com");
  EXPECT_EQ(s.objectStorageEndpoint, "storage.example.com");
  EXPECT_EQ(s.objectStorageBucket, "logs");
  EXPECT_EQ(s.objectStorageAccessKeyId.Reveal(), kKeyId);
  EXPECT_EQ(s.objectStorageAccessKeySecret.Reveal(), kKeySecret);
  EXPECT_EQ(s.secretKey.Reveal(), kSecretKey);
  EXPECT_EQ(s.loginCredential.Reveal(), kCredential);
  EXPECT_EQ(s.assemblyPublicKey, std::string(64, 'a'));
  EXPECT_EQ(s.debuggerPort, 56001);
  EXPECT_EQ(DeploymentSettings::Load(dir.Write("p.toml", Edited({{30, ""}})).string()).debuggerPort, 56000)
      << "the debugger port is optional";
  EXPECT_FALSE(s.debugger) << "the debugging service is off unless asked for";
  EXPECT_TRUE(DeploymentSettings::Load(dir.Write("d.toml", Edited({{30, "debugger = true"}})).string()).debugger);
  for (int i = 0; i < 256; ++i) {
    // ASSERT rather than EXPECT: a wrong table stops at its first bad byte instead of reporting
    // hundreds.
    ASSERT_EQ(s.tableA[i], i);
    ASSERT_EQ(s.tableB[i], 255 - i);
  }
}

// The accepting side of the URL rules that the malformed cases below test from the other side: a
// public server may name a port, the internal server may be an IPv6 address or a host name as long
// as the port is 8080, and a site root may have a path.
TEST(DeploymentSettings, OtherGoodUrlFormsLoad) {
  NoSecretsInEnvironment clean;
  const std::vector<std::pair<int, std::string>> variants = {
      {3, "public_server = \"https://content.example.com:8443/boxing\""},
      {4, "internal_test_server = \"http://[::1]:8080\""},
      {4, "internal_test_server = \"http://build-box.lan:8080\""},
      {7, "site_root = \"http://agreement.example.com:8000/pages\""},
      {5, "fallback_server = \"http://127.0.0.1:9000/boxing\""},
  };
  for (const auto& [line, text] : variants) {
    SCOPED_TRACE(text);
    TempDir dir;
    EXPECT_NO_THROW(DeploymentSettings::Load(dir.Write("s.toml", WithLine(line, text)).string()));
  }
}

TEST(DeploymentSettings, AMalformedFileStopsWithOneLineNamingFileLineAndKey) {
  NoSecretsInEnvironment clean;
  const std::string a = Hex(Identity());
  std::vector<int> repeated = Reversed();
  // Element 200 was 55 and becomes 252, the value of element 3. The table still has 512 good
  // digits, so it passes the length and digit checks and fails only as a permutation.
  repeated[200] = repeated[3];  // 0xfc twice
  std::string nonHex = a;
  // Index 100 counts from 0; the message counts characters from 1 and so says 101.
  nonHex[100] = 'g';
  const std::string publicForm = "expected an https URL whose path is \"/boxing\", such as \"https://content.example.com/boxing\"";
  const std::string internalForm = "expected an http URL with port 8080 and no path, such as \"http://127.0.0.1:8080\"";
  const std::string hostForm = "expected \"https://\" followed by a host name, such as \"https://service.example.com\"";

  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file at all
    std::string expected;             // the error text after the file's path
  };
  const std::vector<Case> cases = {
      {"missing file", std::nullopt, ": cannot read the settings file: no such file"},
      {"syntax error", WithLine(16, "bucket = logs"),
       ":16: TOML syntax error at column 10: Error while parsing value: could not determine value type"},
      {"missing key", WithLine(13, ""), ":12: key 'web_time.source': missing from the [web_time] table"},
      {"missing secret", WithLine(11, ""),
       ":9: key 'vendor.signing_key': missing from the [vendor] table (or set the environment variable TAVREL_VENDOR_SIGNING_KEY)"},
      {"missing table", Edited({{12, ""}, {13, ""}}), ":30: key 'web_time.source': missing: the file has no [web_time] table"},
      {"fallback server with a trailing slash", WithLine(5, "fallback_server = \"https://mirror.example.com/\""),
       ":5: key 'content.fallback_server': expected an http or https URL with no query and no trailing \"/\", such as \"https://agreement.example.com\""},
      {"wrong type", WithLine(16, "bucket = 42"), ":16: key 'object_storage.bucket': expected a string, found an integer"},
      {"wrong type of a secret", WithLine(23, "secret_key = true"), ":23: key 'tokens.secret_key': expected a string, found a boolean"},
      {"section that is not a table", Edited({{1, "web_time = 5"}, {12, ""}, {13, ""}}),
       ":1: key 'web_time': expected a table, found an integer"},
      {"empty text", WithLine(8, "display_name = \"\""), ":8: key 'agreement.display_name': must not be empty"},
      {"table A of 510 digits", WithLine(20, TableLine("table_a", a.substr(0, 510))),
       ":20: key 'substitution.table_a': expected 512 hexadecimal digits (256 bytes), found 510"},
      {"table A of 514 digits", WithLine(20, TableLine("table_a", a + "00")),
       ":20: key 'substitution.table_a': expected 512 hexadecimal digits (256 bytes), found 514"},
      {"table with a non-hex digit", WithLine(20, TableLine("table_a", nonHex)),
       ":20: key 'substitution.table_a': character 101 is not a hexadecimal digit"},
      {"table that is not a permutation", WithLine(21, TableLine("table_b", Hex(repeated))),
       ":21: key 'substitution.table_b': not a permutation of 0..255: byte 200 repeats the value 0xfc of byte 3"},
      {"public server over http", WithLine(3, "public_server = \"http://content.example.com/boxing\""),
       ":3: key 'content.public_server': " + publicForm},
      {"public server with a trailing slash", WithLine(3, "public_server = \"https://content.example.com/boxing/\""),
       ":3: key 'content.public_server': " + publicForm},
      {"public server with user info", WithLine(3, "public_server = \"https://u:p@content.example.com/boxing\""),
       ":3: key 'content.public_server': " + publicForm},
      {"internal server with a path", WithLine(4, "internal_test_server = \"http://10.0.0.5:8080/boxing\""),
       ":4: key 'content.internal_test_server': " + internalForm},
      {"internal server on another port", WithLine(4, "internal_test_server = \"http://10.0.0.5:8081\""),
       ":4: key 'content.internal_test_server': " + internalForm},
      {"vendor base with a path", WithLine(10, "service_base = \"https://vendor.example.com/api\""),
       ":10: key 'vendor.service_base': " + hostForm},
      {"web time without a scheme", WithLine(13, "source = \"time.example.com\""),
       ":13: key 'web_time.source': " + hostForm},
      {"site root with a trailing slash", WithLine(7, "site_root = \"https://agreement.example.com/\""),
       ":7: key 'agreement.site_root': expected an http or https URL with no query and no trailing \"/\", such as "
       "\"https://agreement.example.com\""},
      {"signing key in upper case", WithLine(11, "signing_key = \"0123456789ABCDEF0123456789ABCDEF\""),
       ":11: key 'vendor.signing_key': expected 32 lower-case hexadecimal digits"},
      {"signing key of 31 digits", WithLine(11, "signing_key = \"" + kSigningKey.substr(1) + "\""),
       ":11: key 'vendor.signing_key': expected 32 lower-case hexadecimal digits"},
      {"public key of 63 digits", WithLine(29, "assembly_public_key = \"" + std::string(63, 'a') + "\""),
       ":29: key 'script_domain.assembly_public_key': expected 64 hexadecimal digits (an Ed25519 public key)"},
      {"missing public key", WithLine(29, ""), ":28: key 'script_domain.assembly_public_key': missing from the [script_domain] table"},
      {"debugger port out of range", WithLine(30, "debugger_port = 70000"),
       ":30: key 'script_domain.debugger_port': expected a number from 1 to 65535"},
      {"debugger port as text", WithLine(30, "debugger_port = \"56000\""),
       ":30: key 'script_domain.debugger_port': expected an integer, found a string"},
      {"debugger as a number", WithLine(30, "debugger = 1"), ":30: key 'script_domain.debugger': expected true or false, found an integer"},
  };

  // The secrets of the file, and the malformed secret values of the cases above.
  std::vector<std::string> forbidden = kSecrets;
  // The search is case-sensitive, so the lower-case key in kSecrets would not find this upper-case
  // one.
  forbidden.push_back("0123456789ABCDEF0123456789ABCDEF");
  // The 31-digit key needs its own entry: a message quoting it would not contain the full 32
  // digits.
  forbidden.push_back(kSigningKey.substr(1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so the "missing file" case cannot find a file written by an
    // earlier one.
    TempDir dir;
    const std::string path = (dir.Path() / "tavrel.toml").string();
    if (c.file) dir.Write("tavrel.toml", *c.file);
    const std::string error = LoadError(path);
    // The folder's name changes from run to run, so the path is put in front of the expected text
    // here.
    EXPECT_EQ(error, path + c.expected);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Also checked apart from the exact comparison, so that an expected text which itself quoted a
    // secret would fail.
    for (const auto& secret : forbidden) EXPECT_EQ(error.find(secret), std::string::npos) << "secret in: " << error;
  }
}

TEST(DeploymentSettings, WhatIsNoSettingsFileStopsWithOneLineWithoutBeingRead) {
  TempDir dir;
  fs::create_directory(dir.Path() / "folder.toml");
  // Opening a pipe for reading blocks until something opens it for writing, and nothing does here.
  // A loader that opened the path before checking its kind would hang instead of failing.
  ASSERT_EQ(::mkfifo((dir.Path() / "pipe.toml").c_str(), 0600), 0);
  std::ofstream(dir.Path() / "huge.toml").close();
  // The file must exist before it can be resized, hence the empty one above. 6 << 30 is
  // 6442450944, too big for int, so the shift is done in uintmax_t; it also exceeds 32 bits, so a
  // size cut short on the way would show in the message.
  fs::resize_file(dir.Path() / "huge.toml", uintmax_t{6} << 30);  // holes: no room taken
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {(dir.Path() / "folder.toml").string(), "a folder, not a file"},
      {(dir.Path() / "pipe.toml").string(), "not a plain file"},
      {"/dev/zero", "not a plain file"},
      {(dir.Path() / "huge.toml").string(), "6442450944 bytes, more than the 1048576"},
  };
  for (const auto& c : cases) {
    const std::string error = LoadError(c.path);
    // rfind with position 0 looks only at the start, so this is a prefix test: the message may go
    // on after the reason.
    EXPECT_EQ(error.rfind(c.path + ": cannot read the settings file: " + c.why, 0), 0u) << error;
  }
}

// The development content key's private half is in the repository: a shipping flavour refuses
// settings that trust it, naming the file, line and key; any other key serves every flavour.
TEST(DeploymentSettings, AShippingFlavourRefusesTheDevelopmentContentKey) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  const std::string own = dir.Write("own.toml", Join(ValidLines())).string();
  // The valid file's key of 64 letters "a" is not the development key, so a shipping flavour takes
  // it.
  EXPECT_NO_THROW(DeploymentSettings::Load(own).CheckForShippingFlavour("release"));
  // The same key in upper case: hexadecimal digits mean the same in either case, so the refusal
  // must not depend on how the key is spelled. toupper is undefined for negative values, hence the
  // cast to unsigned char.
  std::string upper = Tavrel::kDevelopmentContentPublicKey;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& key : {std::string(Tavrel::kDevelopmentContentPublicKey), upper}) {
    const std::string dev = dir.Write("dev.toml", WithLine(29, "assembly_public_key = \"" + key + "\"")).string();
    // Loading stays outside the try block: the development key is well formed and must load. Only
    // the flavour check may refuse it, so development builds can go on using it.
    const DeploymentSettings settings = DeploymentSettings::Load(dev);
    try {
      settings.CheckForShippingFlavour("stable");
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(dev + ":29: key 'script_domain.assembly_public_key': the development content key", 0), 0u)
          << e.what();
      EXPECT_NE(std::string(e.what()).find("a build in the stable flavour"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(DeploymentSettings::Load(TAVREL_SOURCE_DIR "/config/tavrel.toml").CheckForShippingFlavour("release"), SettingsError)
      << "the shipped development settings";
}

TEST(DeploymentSettings, SecretsFromTheEnvironmentWinAndMayBeAbsentFromTheFile) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  const std::string full = dir.Write("full.toml", Join(ValidLines())).string();
  // No secrets at all in this file, and no [tokens] or [login] tables.
  auto lines = ValidLines();
  for (int line : {11, 17, 18, 22, 23, 24, 25}) lines[line - 1] = "";
  const std::string bare = dir.Write("bare.toml", Join(lines)).string();

  // Well formed but different from the file's key: environment values pass through the same format
  // check, and the difference shows which source won.
  const std::string envSigning = "fedcba9876543210fedcba9876543210";
  ScopedEnv signing("TAVREL_VENDOR_SIGNING_KEY", envSigning);
  ScopedEnv id("TAVREL_OBJECT_STORAGE_ACCESS_KEY_ID", "env-id");
  ScopedEnv secret("TAVREL_OBJECT_STORAGE_ACCESS_KEY_SECRET", "env-secret");
  ScopedEnv token("TAVREL_SECRET_KEY", "env-token-key");
  ScopedEnv credential("TAVREL_LOGIN_CREDENTIAL", "ZW89YDCsPEYoupUiWTi=");

  // The full file shows that the environment overrides a value that is present; the bare one shows
  // that it stands in for missing keys and even missing tables.
  for (const std::string& path : {full, bare}) {
    SCOPED_TRACE(path);
    const auto s = DeploymentSettings::Load(path);
    EXPECT_EQ(s.vendorSigningKey.Reveal(), envSigning);
    EXPECT_EQ(s.objectStorageAccessKeyId.Reveal(), "env-id");
    EXPECT_EQ(s.objectStorageAccessKeySecret.Reveal(), "env-secret");
    EXPECT_EQ(s.secretKey.Reveal(), "env-token-key");
    EXPECT_EQ(s.loginCredential.Reveal(), "ZW89YDCsPEYoupUiWTi=");
    // The bucket is not a secret and still comes from the file, in both cases.
    EXPECT_EQ(s.objectStorageBucket, "logs");
  }
}

TEST(DeploymentSettings, AMalformedSecretFromTheEnvironmentIsNamedButNotShown) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  const std::string path = dir.Write("s.toml", Join(ValidLines())).string();
  // 32 characters long, the same as a good key, so it is refused for its characters and not for
  // its length.
  const std::string badKey = "NOT-A-HEX-KEY-but-a-secret-value";
  ScopedEnv signing("TAVREL_VENDOR_SIGNING_KEY", badKey);
  const std::string error = LoadError(path);
  // No line number follows the path, because the value did not come from a line of the file. The
  // file itself holds a good key, so this also shows that a bad environment value is an error and
  // does not fall back to the file.
  EXPECT_EQ(error, path + ": key 'vendor.signing_key' from the environment variable TAVREL_VENDOR_SIGNING_KEY: "
                          "expected 32 lower-case hexadecimal digits");
  EXPECT_EQ(error.find(badKey), std::string::npos);
}

TEST(DeploymentSettings, ASecretCannotBeStreamedOrPrintedByAccident) {
  // These are compile-time checks: giving Secret a conversion or an operator<< stops the build of
  // this test.
  static_assert(!std::is_convertible_v<Secret, std::string>);
  static_assert(!Streamable<Secret>);
  // The counterpart of the line above: if the concept were false for every type, that check would
  // pass without meaning anything.
  static_assert(Streamable<std::string>);
  const Secret s("hunter2-very-secret");
  // GoogleTest prints the operands of a failed comparison through PrintToString, even for types
  // without operator<<, so that route has to hide the text as well.
  EXPECT_EQ(testing::PrintToString(s).find("hunter2"), std::string::npos);
  EXPECT_EQ(s.Reveal(), "hunter2-very-secret");
}

TEST(DeploymentSettings, CurrentBeforeSetCurrentIsALogicError) {
  // In this style the child process starts the test program afresh and runs only this test, so a
  // value set by another test in the parent is not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing set yet
  EXPECT_EXIT(
      {
        try {
          DeploymentSettings::Current();
        } catch (const std::logic_error& e) {
          // EXPECT_EXIT matches its pattern against the child's standard error, so the message has
          // to be written there. Exit code 0 is reached only through this handler; a call that
          // returns normally ends with 1.
          std::cerr << e.what();
          std::exit(0);
        }
        std::exit(1);
      },
      testing::ExitedWithCode(0), "SetCurrent must run at start-up");
}

TEST(DeploymentSettings, SetCurrentReplacesTheValueAndEarlierReferencesStayValid) {
  DeploymentSettings first;
  first.publicContentServer = "https://one.example.com/boxing";
  DeploymentSettings::SetCurrent(first);
  // The reference is taken before the second SetCurrent and read after it. It must still show the
  // first address, so the new value may neither overwrite the old object nor free it. Code that
  // holds a reference therefore keeps seeing the settings it started with until it calls Current()
  // again.
  const DeploymentSettings& before = DeploymentSettings::Current();
  DeploymentSettings second;
  second.publicContentServer = "https://two.example.com/boxing";
  DeploymentSettings::SetCurrent(second);
  EXPECT_EQ(DeploymentSettings::Current().publicContentServer, "https://two.example.com/boxing");
  EXPECT_EQ(before.publicContentServer, "https://one.example.com/boxing");
}

TEST(DeploymentSettings, PictureLimitsHaveDefaultsAndAreChecked) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  const auto defaults = DeploymentSettings::Load(dir.Write("d.toml", Join(ValidLines())).string());
  EXPECT_EQ(defaults.pictureMaxWidth, 8192);
  EXPECT_EQ(defaults.pictureMaxHeight, 8192);
  EXPECT_EQ(defaults.packLimitMib, 512);
  const std::string base = Join(ValidLines()) + "[pictures]\n";  // line 31
  // Three different numbers, so a value stored in the wrong field is noticed.
  const auto set = DeploymentSettings::Load(dir.Write("s.toml", base + "max_width = 640\nmax_height = 480\npack_limit_mib = 16\n").string());
  EXPECT_EQ(set.pictureMaxWidth, 640);
  EXPECT_EQ(set.pictureMaxHeight, 480);
  EXPECT_EQ(set.packLimitMib, 16);
  const std::string path = dir.Write("bad.toml", base + "max_width = 0\n").string();
  EXPECT_EQ(LoadError(path), path + ":32: key 'pictures.max_width': expected a number from 1 to 32768");
  // The number fits TOML's 64-bit integers but not 32 bits. It must be reported as out of range,
  // which means comparing it with the limits before it is narrowed.
  const std::string huge = dir.Write("huge.toml", base + "pack_limit_mib = 99999999999\n").string();
  EXPECT_EQ(LoadError(huge), huge + ":32: key 'pictures.pack_limit_mib': expected a number from 1 to 16384");
}

TEST(DeploymentSettings, TheDropdownOptionLimitHasADefaultAndIsChecked) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  // Without a [widgets] table the default applies; a table that is missing is an error only when
  // it holds a required key.
  EXPECT_EQ(DeploymentSettings::Load(dir.Write("d.toml", Join(ValidLines())).string()).dropdownMaxOptions, 10000);
  const std::string base = Join(ValidLines()) + "[widgets]\n";  // line 31
  EXPECT_EQ(DeploymentSettings::Load(dir.Write("s.toml", base + "dropdown_max_options = 50\n").string()).dropdownMaxOptions, 50);
  const std::string path = dir.Write("bad.toml", base + "dropdown_max_options = 0\n").string();
  EXPECT_EQ(LoadError(path), path + ":32: key 'widgets.dropdown_max_options': expected a number from 1 to 1000000");
}

TEST(DeploymentSettings, TheScriptHeapLimitHasADefaultAndMayBeOff) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  EXPECT_EQ(DeploymentSettings::Load(dir.Write("d.toml", Join(ValidLines())).string()).scriptHeapLimitMib, 1024);
  const std::string base = Join(ValidLines());  // its last table is [script_domain]
  // Here 0 is a value of its own and is kept as 0, neither refused nor replaced by the default
  // 1024. The allowed range therefore starts at 0, and -1 is the first value refused.
  EXPECT_EQ(DeploymentSettings::Load(dir.Write("off.toml", base + "heap_limit_mib = 0\n").string()).scriptHeapLimitMib, 0);
  EXPECT_NE(LoadError(dir.Write("bad.toml", base + "heap_limit_mib = -1\n").string()).find("key 'script_domain.heap_limit_mib': expected a number from 0 to 65536"),
            std::string::npos);
}

TEST(DeploymentSettings, TheWebLimitsHaveDefaultsAndAreChecked) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  const DeploymentSettings plain = DeploymentSettings::Load(dir.Write("d.toml", Join(ValidLines())).string());
  EXPECT_EQ(plain.webBodyLimitMib, 256);
  EXPECT_EQ(plain.webLoadTimeoutSeconds, 300);
  const std::string base = Join(ValidLines()) + "[web]\n";  // line 31
  struct Case {
    std::string line;
    // The defaults match those of the settings, so a row names only what it changes:
    // {"body_limit_mib = 8", 8} still expects a timeout of 300.
    int bodyMib = 256, loadSeconds = 300;
    std::string error = {};  // after "PATH:32: key 'web."
  };
  // The two keys treat 0 differently: a body limit of 0 is refused, while a load timeout of 0
  // gives 300. The rows sit on both sides of the limits: 86400 loads and 86401 does not.
  const std::vector<Case> cases = {
      {"body_limit_mib = 8", 8},
      {"load_timeout_seconds = 2", 256, 2},
      {"load_timeout_seconds = 86400", 256, 86400},
      {"load_timeout_seconds = 0", 256, 300},  // the default, never no limit
      {"body_limit_mib = 0", 0, 0, "body_limit_mib': expected a number from 1 to 4096"},
      {"body_limit_mib = 4097", 0, 0, "body_limit_mib': expected a number from 1 to 4096"},
      {"body_limit_mib = -1", 0, 0, "body_limit_mib': expected a number from 1 to 4096"},
      {"load_timeout_seconds = -1", 0, 0, "load_timeout_seconds': expected a number from 0 to 86400"},
      {"load_timeout_seconds = 86401", 0, 0, "load_timeout_seconds': expected a number from 0 to 86400"},
      {"load_timeout_seconds = 1.5", 0, 0, "load_timeout_seconds': expected an integer, found a floating-point number"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write("s.toml", base + c.line + "\n").string();
    // A row with an error text expects the load to fail, so its two numbers are never compared.
    if (!c.error.empty()) {
      EXPECT_EQ(LoadError(path), path + ":32: key 'web." + c.error) << c.line;
      continue;
    }
    const DeploymentSettings s = DeploymentSettings::Load(path);
    EXPECT_EQ(s.webBodyLimitMib, c.bodyMib) << c.line;
    EXPECT_EQ(s.webLoadTimeoutSeconds, c.loadSeconds) << c.line;
  }
}

TEST(DeploymentSettings, TextTheTomlReaderCannotTakeSafelyIsRefusedWithItsLine) {
  NoSecretsInEnvironment clean;
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // after "PATH:"; empty: only the file's other problems remain
  };
  const std::string multi = "m = \"\"\"\\\n  \xc2\xa7\"\"\"\n";
  // The NUL is built with std::string(1, '\0') because a plain literal would end at it. The last
  // row expects a blank instead of a line number: the reader's failed assertion arrives as
  // TomlReaderFault, which carries only a text and no position.
  const std::vector<Case> cases = {
      {"combining mark opening the file", "\xcc\xaa", "1: TOML syntax error: a non-ASCII character outside a quoted string or comment"},
      {"after a value", Join(ValidLines()) + "x = 1 \xc2\xa7\n", "31: TOML syntax error: a non-ASCII character outside a quoted string or comment"},
      {"after a line-ending backslash", "# é is fine in a comment\n" + multi,
       "3: TOML syntax error: a non-ASCII character right after a line-ending backslash"},
      {"NUL in a table's name", "a = 1\n[" + std::string(1, '\0') + "t]\n", "2: TOML syntax error: a table header without a name"},
      {"a control character after a value", "a = 1\nb = 2\x7f\n", "2: TOML syntax error: a control character outside a quoted string or comment"},
      {"an escape of a non-ASCII character", "s = \"\"\"\n\\\xc2\xa7\"\n", "2: TOML syntax error: a non-ASCII character right after a backslash"},
      {"blanks and a non-ASCII character after a backslash", "s = \"\"\"\\  \xc2\xa7\"\"\"\n", "1: TOML syntax error: a non-ASCII character right after a backslash"},
      {"a quote right after a value", "a = 0\"\xe3\x80\x83t\"\n", "1: TOML syntax error: a quote right after a value"},
      {"a comment for a table's name", "a = 1\n\t[#t]\n", "2: TOML syntax error: a table header without a name"},
      {"a dot for an array table's name", "[[ .t]]\n", "1: TOML syntax error: a table header without a name"},
      // Found by fuzzing the reader itself: refused by the reader's own checks, in every build.
      {"nested arrays closed by braces", "a = [[[[}}}}", " TOML syntax error: a text the reader cannot take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("bad.toml", c.text).string();
    // Compares only the start of the message: the path, one character for the colon, and the
    // expected text. A shorter message is not an error for substr; it just compares unequal.
    EXPECT_EQ(LoadError(path).substr(0, path.size() + 1 + c.expected.size()), path + ":" + c.expected);
  }
  // Non-ASCII text in strings of every kind and in comments still loads.
  const std::string fine = Join(ValidLines()) + "[later]\n# 注释 §\na = \"§ \\\" é\"\nb = 'é'\nc = \"\"\"\né \\\n  x§\"\"\"\"\nd = '''§'''\n" +
                           "e = [\n  [1, 2],\n  [3], # [x\n]\nf = { g = [4] }\n[ \"quoted\" . 'name' ]\n[[ list ]]\n";
  // These are near misses of the refused texts: after the line-ending backslash an ASCII x comes
  // before the non-ASCII sign, four quotes end a string whose last character is a quote, and a
  // bracket inside a comment must not count as an open array.
  EXPECT_EQ(LoadError(dir.Write("fine.toml", fine).string()), "(loaded without an error)");
}
