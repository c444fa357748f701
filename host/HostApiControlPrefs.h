// The game layer's stored key-value settings: whole numbers, floats and texts by key, kept in
// memory and written to one small file under the persistent data root ("/PlayerPrefs.txt")
// by Save and when the engine stops. The file is read once, at the first use in an engine.
//
//   PrefsStore& prefs = PrefsStore::Current();
//   prefs.SetInt("volume", 7);
//   prefs.Save();                      // replaces the file whole (LocalFile::Write)
//
// Bounds: a key of at most kMaxKeyBytes, a text of at most kMaxTextBytes, and all keys and
// texts together at most kMaxStoreBytes; a set past them throws std::length_error naming the key
// and leaves the store as it was. A file that is not a settings file (another header, a line
// that does not read, a number that does not parse, a key twice, a file past the bounds) is
// logged as an error and moved aside to "PlayerPrefs.txt.damaged" (or .damaged.1, .2, ...), and
// the store starts empty; the next Save writes a fresh file.
//
// File format, UTF-8: the header line "tavrel-prefs 1", then one line a key,
// KIND<TAB>KEY<TAB>VALUE, KIND "i" (decimal int32), "f" (a float as text) or "s" (a text);
// in keys and texts a backslash, tab, line feed, carriage return and NUL are written \\ \t \n
// \r \0.
// Thread rules: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Tavrel {

class PrefsStore {
 public:
  static constexpr const char* kFileName = "/PlayerPrefs.txt";
  static constexpr const char* kHeader = "tavrel-prefs 1";
  static constexpr size_t kMaxKeyBytes = 1024;
  static constexpr size_t kMaxTextBytes = 256 * 1024;
  static constexpr size_t kMaxStoreBytes = 2 * 1024 * 1024;

  // The store of the running engine, read from its data root at the first call; it is saved
  // when the engine stops if anything changed.
  static PrefsStore& Current();

  explicit PrefsStore(std::string path);

  // The value of `key`, or `fallback` when the key is missing or holds another kind.
  int32_t GetInt(const std::string& key, int32_t fallback) const;
  float GetFloat(const std::string& key, float fallback) const;
  std::string GetString(const std::string& key, const std::string& fallback) const;
  void SetInt(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the file when something changed since it was read or last written, so that a
  // crash or a power loss leaves the old or the new file whole (LocalFile::Write). Throws
  // std::runtime_error naming the file and the reason; the values stay.
  void Save();

  // Reads a settings file's text into `into` (replacing its values) and gives "", or gives what
  // is wrong with it (with the line) and leaves `into` as it was.
  static std::string Parse(std::string_view text, PrefsStore& into);
  // The settings file's text for the values held.
  std::string Text() const;

  const std::string& Path() const { return path_; }
  bool Changed() const { return changed_; }

 private:
  using Value = std::variant<int32_t, float, std::string>;
  void Load();
  void Put(const std::string& key, Value value);
  static size_t SizeOf(const std::string& key, const Value& value);

  std::string path_;
  std::map<std::string, Value> values_;
  size_t bytes_ = 0;
  bool changed_ = false;
};

}  // namespace Tavrel
