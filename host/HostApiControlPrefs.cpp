/*
 * Holds typed settings in a map and carries them to and from a tab-separated text file. Current
 * ties one store to the running engine by adding a PrefsSystem, whose shutdown saves it.
 * Constructing a store runs Load, which hands the file's bytes to Parse; Text is the inverse of
 * Parse and feeds Save. The setters meet in Put, which checks the bounds and keeps bytes_ equal to
 * the sum of SizeOf over the map, while changed_ tells Save whether there is anything to write.
 */
#include "host/HostApiControlPrefs.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "content/LocalFile.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace Tavrel {

namespace fs = std::filesystem;

namespace {

// A key as it may appear in a message: at most 64 bytes of it.
std::string Shown(const std::string& key) {
  // A key of 64 bytes is shown whole, one of 65 as its first 64 bytes and "...".
  return "\"" + (key.size() > 64 ? key.substr(0, 64) + "..." : key) + "\"";
}

// Tab and line feed separate fields and lines in the file, so they may not appear raw in a key or
// text. The backslash is doubled so that a text holding a backslash and a "t" does not come back
// as a tab. A byte grows to two at most, which Load's size limit relies on.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  return out;
}

// False for a backslash that starts no escape of Escape's.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps over the backslash to its letter; a backslash at the very end has none and fails. On
    // failure `out` holds what was read so far, which Parse discards.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      default: return false;
    }
  }
  return true;
}

// The store of one engine, saved when the engine stops.
class PrefsSystem : public engine::EngineSystem {
 public:
  explicit PrefsSystem(std::string path) : store(std::move(path)) {}
  ~PrefsSystem() override;
  // A failed save is logged here rather than thrown into the engine's shutdown. An unchanged store
  // returns from Save at once, so it logs nothing even without a path.
  void OnShutdown() override {
    try {
      store.Save();
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("PlayerPrefs: the settings were not saved when the app stopped: ") + e.what());
    }
  }
  PrefsStore store;
};

// The running engine's system; null when none was made for it yet.
engine::Engine* g_owner = nullptr;
// Not owning: the engine holds the system once AddSystem has taken it.
PrefsSystem* g_system = nullptr;

PrefsSystem::~PrefsSystem() {
  // Clearing both pointers makes the next Current build a new store. Comparing g_owner alone would
  // not do, since a later engine may stand at the same address. The test against `this` keeps an
  // older system from clearing a newer one's entry.
  if (g_system == this) {
    g_system = nullptr;
    g_owner = nullptr;
  }
}

}  // namespace

PrefsStore& PrefsStore::Current() {
  engine::Engine& engine = engine::Engine::Current();
  if (g_owner != &engine || !g_system) {
    // Without a data root the store lives in memory only: never a file in the file system's root.
    const std::string& root = engine::Application::PersistentDataPath();
    auto system = std::make_unique<PrefsSystem>(root.empty() ? std::string() : root + kFileName);
    // Taken before the move, which leaves `system` null. The globals are set after AddSystem, so
    // they do not point at a system that was never added.
    PrefsSystem* raw = system.get();
    engine.AddSystem(std::move(system));
    g_owner = &engine;
    g_system = raw;
  }
  return g_system->store;
}

PrefsStore::PrefsStore(std::string path) : path_(std::move(path)) { Load(); }

// Everything is collected in locals and moved into `into` at the end, so an early return changes
// nothing. changed_ is not touched: a store just read has nothing to save.
std::string PrefsStore::Parse(std::string_view text, PrefsStore& into) {
  std::map<std::string, Value> read;
  size_t bytes = 0;
  std::string_view rest(text);
  int number = 0;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    // The last line needs its line feed too, which shows up a file that lost its end. `number`
    // still counts the finished lines, hence the + 1.
    if (end == std::string_view::npos) return "line " + std::to_string(number + 1) + " is cut short";
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    ++number;
    const std::string where = "line " + std::to_string(number);
    if (number == 1) {
      // Line ends are a line feed alone: with CR LF the CR stays in `line` and the header does not
      // match.
      if (line != kHeader) return "it does not start with \"" + std::string(kHeader) + "\"";
      continue;
    }
    const size_t tab1 = line.find('\t');
    // Without a first tab the second search is skipped, as npos + 1 wraps to 0 and would search
    // from the start.
    const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos) return where + " is not KIND, KEY and VALUE";
    const std::string_view kind = line.substr(0, tab1), value = line.substr(tab2 + 1);
    std::string key;
    if (!Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), key) || key.size() > kMaxKeyBytes) return where + " has a key that does not read";
    Value parsed;
    if (kind == "i") {
      int32_t v = 0;
      const auto [p, err] = std::from_chars(value.data(), value.data() + value.size(), v);
      // from_chars stops at the first character it cannot use, so "4x" is caught by `p` falling
      // short of the end, and 2147483648 by `err`.
      if (err != std::errc() || p != value.data() + value.size() || value.empty()) return where + " holds no whole number";
      parsed = v;
    } else if (kind == "f") {
      // Numbers are read and written without the locale, so a file reads the same anywhere.
      float v = 0;
      const auto [p, err] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (err != std::errc() || p != value.data() + value.size() || value.empty()) return where + " holds no number";
      parsed = v;
    } else if (kind == "s") {
      std::string v;
      if (!Unescape(value, v) || v.size() > kMaxTextBytes) return where + " holds a text that does not read";
      parsed = std::move(v);
    } else {
      return where + " is of no known kind";
    }
    // Counted before emplace, which moves key and parsed away.
    bytes += SizeOf(key, parsed);
    if (bytes > kMaxStoreBytes) return "its settings pass the " + std::to_string(kMaxStoreBytes) + " bytes kept";
    if (!read.emplace(std::move(key), std::move(parsed)).second) return where + " repeats a key";
  }
  // A file of no bytes counts as damaged; the header alone is a valid, empty store.
  if (number == 0) return "it is empty";
  into.values_ = std::move(read);
  into.bytes_ = bytes;
  return {};
}

std::string PrefsStore::Text() const {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [key, value] : values_) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
      text += "i\t" + Escape(key) + "\t" + std::to_string(*i) + "\n";
    } else if (const auto* f = std::get_if<float>(&value)) {
      char number[32];
      // The shortest text that from_chars reads back to the same float. to_chars writes no closing
      // NUL, so written.ptr marks the end.
      const auto written = std::to_chars(number, number + sizeof number, *f);
      text += "f\t" + Escape(key) + "\t" + std::string(number, written.ptr) + "\n";
    } else {
      text += "s\t" + Escape(key) + "\t" + Escape(std::get<std::string>(value)) + "\n";
    }
  }
  return text;
}

void PrefsStore::Load() {
  // Escaped texts take at most twice their bytes; the rest is a line's kind and tabs.
  const Common::LocalFile::ReadResult file = Common::LocalFile::Read(path_, kMaxStoreBytes * 2 + 4096, false);
  // No file yet is the ordinary first run: the store stays empty and nothing is logged.
  if (file.missing) return;
  const std::string damage = file.fault.empty() ? Parse(file.bytes, *this) : file.fault;
  if (damage.empty()) return;
  // Keep the damaged file aside, under a name no earlier damaged file has.
  std::error_code ec;
  // With .damaged and .damaged.1 taken, the next name is .damaged.2. symlink_status does not
  // follow links, so a dangling link counts as taken.
  std::string aside = path_ + ".damaged";
  for (int i = 1; fs::exists(fs::symlink_status(aside, ec)) && i < 100; ++i) aside = path_ + ".damaged." + std::to_string(i);
  // Moves a link itself, not its target. rename sets or clears `ec`, so the log reports the move
  // and not what symlink_status left there.
  fs::rename(path_, aside, ec);
  engine::Debug::LogError("PlayerPrefs: the settings file " + path_ + " is damaged (" + damage + "); " +
                          (ec ? "it could not be moved aside (" + ec.message() + ")" : "it was kept as " + aside) +
                          ", and the settings start empty");
}

// Numbers count 4 bytes whatever their digits: "volume" with 7 counts 6 + 4 = 10.
size_t PrefsStore::SizeOf(const std::string& key, const Value& value) {
  return key.size() + (std::holds_alternative<std::string>(value) ? std::get<std::string>(value).size() : sizeof(int32_t));
}

void PrefsStore::Put(const std::string& key, Value value) {
  if (key.size() > kMaxKeyBytes) {
    throw std::length_error("PlayerPrefs: the key " + Shown(key) + " is " + std::to_string(key.size()) + " bytes; at most " +
                            std::to_string(kMaxKeyBytes) + " are kept");
  }
  if (const auto* text = std::get_if<std::string>(&value); text && text->size() > kMaxTextBytes) {
    throw std::length_error("PlayerPrefs: the text of key " + Shown(key) + " is " + std::to_string(text->size()) + " bytes; at most " +
                            std::to_string(kMaxTextBytes) + " are kept");
  }
  const auto it = values_.find(key);
  const size_t before = it == values_.end() ? 0 : SizeOf(key, it->second);
  // The old entry's bytes come off first, so replacing a 100-byte text by a 10-byte one frees 90
  // even in a full store.
  const size_t after = bytes_ - before + SizeOf(key, value);
  if (after > kMaxStoreBytes) {
    throw std::length_error("PlayerPrefs: setting key " + Shown(key) + " would make the settings " + std::to_string(after) +
                            " bytes; at most " + std::to_string(kMaxStoreBytes) + " are kept");
  }
  values_[key] = std::move(value);
  bytes_ = after;
  changed_ = true;
}

int32_t PrefsStore::GetInt(const std::string& key, int32_t fallback) const {
  const auto it = values_.find(key);
  // The kind is tested first because std::get throws on another kind; an int is not converted to a
  // float or back.
  return it != values_.end() && std::holds_alternative<int32_t>(it->second) ? std::get<int32_t>(it->second) : fallback;
}
float PrefsStore::GetFloat(const std::string& key, float fallback) const {
  const auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : fallback;
}
std::string PrefsStore::GetString(const std::string& key, const std::string& fallback) const {
  const auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : fallback;
}
void PrefsStore::SetInt(const std::string& key, int32_t value) { Put(key, value); }
void PrefsStore::SetFloat(const std::string& key, float value) { Put(key, value); }
void PrefsStore::SetString(const std::string& key, const std::string& value) { Put(key, value); }
bool PrefsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefsStore::DeleteKey(const std::string& key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  // Subtracted before the erase, which invalidates `it`.
  bytes_ -= SizeOf(key, it->second);
  values_.erase(it);
  changed_ = true;
}

void PrefsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  bytes_ = 0;
  changed_ = true;
}

void PrefsStore::Save() {
  // Comes before the path check, so an unchanged store without a path does not throw.
  if (!changed_) return;
  if (path_.empty()) throw std::runtime_error("PlayerPrefs: the settings cannot be written: no persistent data root is set");
  if (const std::string fault = Common::LocalFile::Write(path_, Text(), 0600); !fault.empty())
    throw std::runtime_error("PlayerPrefs: the settings file " + path_ + " cannot be written: " + fault);
  // Reached only after a good write; a failed one leaves changed_ set, and the next Save tries
  // again.
  changed_ = false;
}

}  // namespace Tavrel
