#include "settings/DeploymentSettings.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "content/ContentSubstitution.h"
#include "content/LayerManifest.h"
#include "content/LocalFile.h"
#include "settings/TomlReader.h"

namespace Common {

void PrintTo(const Secret& secret, std::ostream* out) { *out << (secret.Empty() ? "Secret(empty)" : "Secret(...)"); }

namespace {

// ---- value forms ------------------------------------------------------------------------

// The parts of an absolute URL "scheme://host[:port][path]"; `extra` marks user info, a query
// or a fragment, none of which a base URL may carry.
struct UrlParts {
  std::string_view scheme, host, port, path;
  bool extra = false;
};

std::optional<UrlParts> SplitUrl(std::string_view url) {
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  UrlParts u;
  u.scheme = url.substr(0, sep);
  std::string_view rest = url.substr(sep + 3);
  const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = rest.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos) u.extra = true;
  size_t hostEnd = authority.size();
  if (!authority.empty() && authority.front() == '[') {
    hostEnd = authority.find(']');
    if (hostEnd == std::string_view::npos) return std::nullopt;
    ++hostEnd;
  } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    hostEnd = colon;
  }
  u.host = authority.substr(0, hostEnd);
  if (hostEnd < authority.size()) {
    if (authority[hostEnd] != ':') return std::nullopt;
    u.port = authority.substr(hostEnd + 1);
    if (u.port.empty()) return std::nullopt;
  }
  const size_t pathEnd = std::min(tail.find_first_of("?#"), tail.size());
  u.path = tail.substr(0, pathEnd);
  if (pathEnd < tail.size()) u.extra = true;
  return u;
}

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A DNS name, a dotted address or a bracketed IPv6 address.
bool IsHost(std::string_view h) {
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') {
    const std::string_view inner = h.substr(1, h.size() - 2);
    if (inner.empty()) return false;
    for (char c : inner)
      if (!IsHexDigit(c) && c != ':' && c != '.') return false;
    return true;
  }
  if (h.empty() || !IsAlnum(h.front()) || !IsAlnum(h.back()) || h.find("..") != std::string_view::npos) return false;
  for (char c : h)
    if (!IsAlnum(c) && c != '-' && c != '.') return false;
  return true;
}

bool IsPort(std::string_view p) {
  if (p.empty() || p.size() > 5) return false;
  long value = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// A check returns the problem with a value, or an empty text when the value is good.
// Problems describe the expected form only: values may be secrets.
using Check = std::string (*)(std::string_view);

std::string NotEmpty(std::string_view v) { return v.empty() ? "must not be empty" : ""; }

std::string PublicContentServer(std::string_view v) {
  const auto u = SplitUrl(v);
  const bool ok = u && u->scheme == "https" && IsHost(u->host) && (u->port.empty() || IsPort(u->port)) && u->path == "/boxing" && !u->extra;
  return ok ? "" : "expected an https URL whose path is \"/boxing\", such as \"https://content.example.com/boxing\"";
}

std::string InternalTestServer(std::string_view v) {
  const auto u = SplitUrl(v);
  const bool ok = u && u->scheme == "http" && IsHost(u->host) && u->port == "8080" && u->path.empty() && !u->extra;
  return ok ? "" : "expected an http URL with port 8080 and no path, such as \"http://127.0.0.1:8080\"";
}

std::string HttpsHost(std::string_view v) {
  const auto u = SplitUrl(v);
  const bool ok = u && u->scheme == "https" && IsHost(u->host) && u->port.empty() && u->path.empty() && !u->extra;
  return ok ? "" : "expected \"https://\" followed by a host name, such as \"https://service.example.com\"";
}

std::string SiteRoot(std::string_view v) {
  const auto u = SplitUrl(v);
  const bool ok = u && (u->scheme == "https" || u->scheme == "http") && IsHost(u->host) && (u->port.empty() || IsPort(u->port)) &&
                  !u->extra && (u->path.empty() || u->path.back() != '/');
  return ok ? "" : "expected an http or https URL with no query and no trailing \"/\", such as \"https://agreement.example.com\"";
}

std::string PublicKeyHex(std::string_view v) {
  bool ok = v.size() == 64;
  for (char c : v) ok = ok && IsHexDigit(c);
  return ok ? "" : "expected 64 hexadecimal digits (an Ed25519 public key)";
}

std::string SigningKey(std::string_view v) {
  bool ok = v.size() == 32;
  for (char c : v) ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  return ok ? "" : "expected 32 lower-case hexadecimal digits";
}

const char* TypeName(toml::node_type t) {
  switch (t) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a floating-point number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
  }
}

// ---- the file ---------------------------------------------------------------------------

// A settings file is a page of text; anything past this is not one and is not read.
constexpr size_t kMaxSettingsBytes = 1 << 20;

std::string ReadWholeFile(const std::string& path) {
  Common::LocalFile::ReadResult read = Common::LocalFile::Read(path, kMaxSettingsBytes);
  if (!read.fault.empty()) {
    // The reader's fault starts with the path, which the error names once, first.
    const std::string_view why = std::string_view(read.fault).substr(read.fault.rfind(path + ": ", 0) == 0 ? path.size() + 2 : 0);
    throw SettingsError(path + ": cannot read the settings file: " + std::string(why));
  }
  return std::move(read.bytes);
}

// The number of the file's last line, where a missing table is reported.
int64_t LastLine(std::string_view text) {
  int64_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines > 0 ? lines : 1;
}

// Reads typed, checked values out of a parsed document and reports problems with their place.
class Reader {
 public:
  Reader(const std::string& path, const toml::table& root, int64_t lastLine) : path_(path), root_(root), lastLine_(lastLine) {}

  std::string Text(const char* table, const char* key, Check check = NotEmpty) {
    const toml::node* node = Find(table, key, nullptr);
    const auto* value = node->as_string();
    if (!value) Fail(node->source().begin.line, table, key, std::string("expected a string, found ") + TypeName(node->type()));
    if (std::string problem = check(value->get()); !problem.empty()) Fail(node->source().begin.line, table, key, problem);
    return value->get();
  }

  // A secret: the environment variable, when it is set, wins over the file.
  Secret SecretText(const char* table, const char* key, const char* envName, Check check = NotEmpty) {
    if (const char* env = std::getenv(envName)) {
      if (std::string problem = check(env); !problem.empty()) {
        throw SettingsError(path_ + ": key '" + Name(table, key) + "' from the environment variable " + envName + ": " + problem);
      }
      return Secret(env);
    }
    Find(table, key, envName);
    return Secret(Text(table, key, check));
  }

  // A text that may be absent (with its table): empty then.
  std::string OptionalText(const char* table, const char* key) {
    const toml::node* section = root_.get(table);
    if (!section || !section->as_table() || !section->as_table()->get(key)) return {};
    const toml::node* node = Find(table, key, nullptr);
    const auto* value = node->as_string();
    if (!value) Fail(node->source().begin.line, table, key, std::string("expected a string, found ") + TypeName(node->type()));
    return value->get();
  }

  // A yes/no value; `fallback` when the key (or its table) is absent.
  bool Boolean(const char* table, const char* key, bool fallback) {
    const toml::node* section = root_.get(table);
    if (!section || !section->as_table() || !section->as_table()->get(key)) return fallback;
    const toml::node* node = Find(table, key, nullptr);
    const auto* value = node->as_boolean();
    if (!value) Fail(node->source().begin.line, table, key, std::string("expected true or false, found ") + TypeName(node->type()));
    return value->get();
  }

  // The line of table.key (which must be there).
  int64_t Line(const char* table, const char* key) const { return Find(table, key, nullptr)->source().begin.line; }

  // A whole number in [min, max]; `fallback` when the key (or its table) is absent.
  int64_t Integer(const char* table, const char* key, int64_t fallback, int64_t min, int64_t max) {
    const toml::node* section = root_.get(table);
    if (!section || !section->as_table() || !section->as_table()->get(key)) return fallback;
    const toml::node* node = Find(table, key, nullptr);
    const auto* value = node->as_integer();
    if (!value) Fail(node->source().begin.line, table, key, std::string("expected an integer, found ") + TypeName(node->type()));
    if (value->get() < min || value->get() > max) {
      Fail(node->source().begin.line, table, key, "expected a number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return value->get();
  }

  std::array<uint8_t, 256> ByteTable(const char* table, const char* key) {
    const std::string hex = Text(table, key, [](std::string_view) { return std::string(); });
    std::string problem;
    const auto decoded = Tavrel::TableFromHex(hex, &problem);
    if (!decoded) Fail(root_[table][key].node()->source().begin.line, table, key, problem);
    return *decoded;
  }

 private:
  static std::string Name(const char* table, const char* key) { return std::string(table) + "." + key; }

  [[noreturn]] void Fail(int64_t line, const char* table, const char* key, const std::string& problem) const {
    throw SettingsError(path_ + ":" + std::to_string(line) + ": key '" + Name(table, key) + "': " + problem);
  }

  // The node of table.key; a missing table or key is reported with its place. `envName`,
  // when given, is named as the other place the value may come from.
  const toml::node* Find(const char* table, const char* key, const char* envName) const {
    const std::string orEnv = envName ? std::string(" (or set the environment variable ") + envName + ")" : "";
    const toml::node* section = root_.get(table);
    if (!section) Fail(lastLine_, table, key, std::string("missing: the file has no [") + table + "] table" + orEnv);
    const auto* t = section->as_table();
    if (!t) {
      throw SettingsError(path_ + ":" + std::to_string(section->source().begin.line) + ": key '" + table + "': expected a table, found " +
                          TypeName(section->type()));
    }
    const toml::node* node = t->get(key);
    if (!node) {
      const int64_t line = t->source().begin.line > 0 ? t->source().begin.line : lastLine_;
      Fail(line, table, key, std::string("missing from the [") + table + "] table" + orEnv);
    }
    return node;
  }

  const std::string& path_;
  const toml::table& root_;
  int64_t lastLine_;
};

// The TOML reader of this platform (3.3) reaches code it marks unreachable, which is undefined
// behaviour in its optimised library, when it tests some non-ASCII characters for whitespace:
// any that stands outside a string or comment (also after a quote that follows a value with no
// separator, which it reads as part of a bare value), one that opens a multi-line string's line
// after a line-ending backslash, and one right after a backslash (and blanks) in a string. It
// also assumes a key where a table header's opening bracket is followed by anything but a name,
// a quote or the closing bracket. None of these is valid TOML (and neither is a control
// character but tab, CR and LF outside strings and comments), so such a file is refused here,
// before the reader sees it, with the line it is on. Empty when the text may be handed over.
std::string UnsafeForTomlReader(std::string_view text, int64_t& line) {
  enum class In { Plain, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Plain;
  line = 1;
  auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
  // Brackets and braces open in values (arrays, inline tables), and whether the line has only
  // had blanks so far: a bracket at depth 0 that opens its line opens a table header.
  int depth = 0;
  bool lineStart = true;
  // The last character outside strings and comments that was no blank: a quote opens a string
  // only where a key or a value begins (else the reader takes what follows for a bare value).
  char last = '\n';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
    }
    const bool ascii = static_cast<unsigned char>(c) < 0x80;
    switch (in) {
      case In::Plain:
        if (!ascii) return "a non-ASCII character outside a quoted string or comment";
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
          return "a control character outside a quoted string or comment";
        if (c == '[' && depth == 0 && lineStart) {
          size_t next = i + 1;
          if (at(next) == '[') ++next;
          while (at(next) == ' ' || at(next) == '\t') ++next;
          const char first = at(next);
          const bool name = std::isalnum(static_cast<unsigned char>(first)) || first == '_' || first == '-' || first == '"' ||
                            first == '\'' || first == ']';
          if (next < text.size() && !name) return "a table header without a name";
          i = next - 1;
          lineStart = false;
          last = '[';
          break;
        }
        if ((c == '"' || c == '\'') && !lineStart && std::string_view("=.[{,").find(last) == std::string_view::npos)
          return "a quote right after a value";
        if (c == '[' || c == '{') ++depth;
        if ((c == ']' || c == '}') && depth > 0) --depth;
        if (c != '\n' && c != ' ' && c != '\t' && c != '\r') {
          lineStart = false;
          last = c;
        }
        if (c == '#') in = In::Comment;
        if (c == '"') in = at(i + 1) == '"' && at(i + 2) == '"' ? (i += 2, In::MultiBasic) : In::Basic;
        if (c == '\'') in = at(i + 1) == '\'' && at(i + 2) == '\'' ? (i += 2, In::MultiLiteral) : In::Literal;
        break;
      case In::Comment:
        if (c == '\n') in = In::Plain;
        break;
      case In::Basic:
        if (c == '\\' && static_cast<unsigned char>(at(i + 1)) >= 0x80) return "a non-ASCII character right after a backslash";
        if (c == '\\' && at(i + 1) != '\n') ++i;
        else if (c == '"' || c == '\n') in = In::Plain;
        break;
      case In::Literal:
        if (c == '\'' || c == '\n') in = In::Plain;
        break;
      case In::MultiBasic:
        if (c == '\\') {
          size_t next = i + 1;
          while (at(next) == ' ' || at(next) == '\t' || at(next) == '\r') ++next;
          if (at(next) != '\n') {
            // The reader takes blanks after a backslash for a line-ending one and tests what follows.
            if (static_cast<unsigned char>(at(next)) >= 0x80) return "a non-ASCII character right after a backslash";
            ++i;  // an escape: the next character is its letter
            break;
          }
          // A line-ending backslash: the reader skips the whitespace that follows.
          while (at(next) == ' ' || at(next) == '\t' || at(next) == '\r' || at(next) == '\n') line += at(next++) == '\n';
          if (static_cast<unsigned char>(at(next)) >= 0x80) return "a non-ASCII character right after a line-ending backslash";
          i = next - 1;
        } else if (c == '"' && at(i + 1) == '"' && at(i + 2) == '"') {
          i += 2;
          while (at(i + 1) == '"') ++i;  // up to two quotes of the text before the closing three
          in = In::Plain;
          lineStart = false;
        }
        break;
      case In::MultiLiteral:
        if (c == '\'' && at(i + 1) == '\'' && at(i + 2) == '\'') {
          i += 2;
          while (at(i + 1) == '\'') ++i;
          in = In::Plain;
          lineStart = false;
        }
        break;
    }
  }
  return {};
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

std::atomic<const DeploymentSettings*> g_current{nullptr};

}  // namespace

DeploymentSettings DeploymentSettings::Load(const std::string& path) { return Parse(ReadWholeFile(path), path); }

DeploymentSettings DeploymentSettings::Parse(std::string_view text, const std::string& path) {
  int64_t unsafeLine = 0;
  if (const std::string problem = UnsafeForTomlReader(text, unsafeLine); !problem.empty())
    throw SettingsError(path + ":" + std::to_string(unsafeLine) + ": TOML syntax error: " + problem);
  toml::table root;
  try {
    root = toml::parse(text, std::string_view(path));
  } catch (const toml::parse_error& e) {
    throw SettingsError(path + ":" + std::to_string(e.source().begin.line) + ": TOML syntax error at column " +
                        std::to_string(e.source().begin.column) + ": " + OneLine(e.description()));
  }  catch (const TomlReaderFault& e) {
    throw SettingsError(path + ": TOML syntax error: " + OneLine(e.what()));
  }

  Reader r(path, root, LastLine(text));
  DeploymentSettings s;
  s.publicContentServer = r.Text("content", "public_server", PublicContentServer);
  s.internalTestServer = r.Text("content", "internal_test_server", InternalTestServer);
  if (!r.OptionalText("content", "fallback_server").empty()) s.fallbackContentServer = r.Text("content", "fallback_server", SiteRoot);
  s.agreementSiteRoot = r.Text("agreement", "site_root", SiteRoot);
  s.agreementDisplayName = r.Text("agreement", "display_name");
  s.vendorServiceBase = r.Text("vendor", "service_base", HttpsHost);
  s.vendorSigningKey = r.SecretText("vendor", "signing_key", "TAVREL_VENDOR_SIGNING_KEY", SigningKey);
  s.webTimeSource = r.Text("web_time", "source", HttpsHost);
  s.objectStorageEndpoint = r.Text("object_storage", "endpoint");
  s.objectStorageBucket = r.Text("object_storage", "bucket");
  s.objectStorageAccessKeyId = r.SecretText("object_storage", "access_key_id", "TAVREL_OBJECT_STORAGE_ACCESS_KEY_ID");
  s.objectStorageAccessKeySecret = r.SecretText("object_storage", "access_key_secret", "TAVREL_OBJECT_STORAGE_ACCESS_KEY_SECRET");
  s.tableA = r.ByteTable("substitution", "table_a");
  s.tableB = r.ByteTable("substitution", "table_b");
  s.secretKey = r.SecretText("tokens", "secret_key", "TAVREL_SECRET_KEY");
  s.loginCredential = r.SecretText("login", "credential", "TAVREL_LOGIN_CREDENTIAL");
  s.assemblyPublicKey = r.Text("script_domain", "assembly_public_key", PublicKeyHex);
  s.assemblyPublicKeyLine = r.Line("script_domain", "assembly_public_key");
  s.debugger = r.Boolean("script_domain", "debugger", false);
  s.debuggerPort = static_cast<int>(r.Integer("script_domain", "debugger_port", 56000, 1, 65535));
  s.callReportSeconds = static_cast<int>(r.Integer("script_domain", "call_report_seconds", 5, 0, 3600));
  s.stopGraceSeconds = static_cast<int>(r.Integer("script_domain", "stop_grace_seconds", 2, 1, 600));
  s.scriptHeapLimitMib = static_cast<int>(r.Integer("script_domain", "heap_limit_mib", s.scriptHeapLimitMib, 0, 65536));
  s.caBundle = r.OptionalText("tls", "ca_bundle");
  s.sourceFile = path;
  s.pictureMaxWidth = static_cast<int>(r.Integer("pictures", "max_width", s.pictureMaxWidth, 1, 32768));
  s.pictureMaxHeight = static_cast<int>(r.Integer("pictures", "max_height", s.pictureMaxHeight, 1, 32768));
  s.packLimitMib = static_cast<int>(r.Integer("pictures", "pack_limit_mib", s.packLimitMib, 1, 16384));
  s.dropdownMaxOptions = static_cast<int>(r.Integer("widgets", "dropdown_max_options", s.dropdownMaxOptions, 1, 1'000'000));
  s.webBodyLimitMib = static_cast<int>(r.Integer("web", "body_limit_mib", s.webBodyLimitMib, 1, 4096));
  // 0, like an absent key, keeps the default: no setting turns the limit off.
  if (const int64_t seconds = r.Integer("web", "load_timeout_seconds", 0, 0, 86400)) s.webLoadTimeoutSeconds = static_cast<int>(seconds);
  return s;
}

void DeploymentSettings::CheckForShippingFlavour(const std::string& flavour) const {
  if (!Tavrel::IsDevelopmentContentKey(assemblyPublicKey)) return;
  throw SettingsError(sourceFile + ":" + std::to_string(assemblyPublicKeyLine) +
                      ": key 'script_domain.assembly_public_key': the development content key, whose private half is in the source "
                      "repository, is not trusted by a build in the " + flavour +
                      " flavour: set the public key of the deployment's own key pair (see README.md, \"Signing keys\")");
}

const DeploymentSettings& DeploymentSettings::Current() {
  const DeploymentSettings* current = g_current.load(std::memory_order_acquire);
  if (!current) {
    throw std::logic_error("the deployment settings are not loaded: DeploymentSettings::SetCurrent must run at start-up");
  }
  return *current;
}

void DeploymentSettings::SetCurrent(DeploymentSettings settings) {
  // Every value ever set is kept, so a reference handed out earlier never dangles.
  static std::mutex mutex;
  static auto* all = new std::vector<std::unique_ptr<const DeploymentSettings>>();
  std::lock_guard<std::mutex> lock(mutex);
  all->push_back(std::make_unique<const DeploymentSettings>(std::move(settings)));
  g_current.store(all->back().get(), std::memory_order_release);
}

}  // namespace Common
