/*
 * Packs are zip archives with a tab-separated manifest that lists each asset's kind, name and
 * entry. Loading works on bytes in memory: a zip reader fetches the manifest, then the entry of
 * each line, and images and texts are decoded at once against a shared memory limit. Textures are
 * made from the decoded images on first request. The asynchronous load does the reading and
 * decoding on a worker thread and hands over its result under a mutex. The writer collects items
 * in memory and produces manifest and entries in one save.
 */
#include "engine/assets/AssetPack.h"

#include <zip.h>

#include <exception>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/SharedLibrary.h"
#include "engine/ui/Texture.h"

namespace engine {

namespace {

// libzip is loaded when the first pack is read or written, not linked: it brings libcrypto,
// whose symbol bindings every start would otherwise pay before main. Each function used below
// is a macro for its loaded entry point.
#define TAVREL_ZIP_FUNCTIONS(X) \
  X(zip_close) \
  X(zip_discard) \
  X(zip_error_fini) \
  X(zip_error_init) \
  X(zip_error_init_with_code) \
  X(zip_error_strerror) \
  X(zip_fclose) \
  X(zip_file_add) \
  X(zip_file_strerror) \
  X(zip_fopen_index) \
  X(zip_fread) \
  X(zip_name_locate) \
  X(zip_open) \
  X(zip_open_from_source) \
  X(zip_source_buffer) \
  X(zip_source_buffer_create) \
  X(zip_source_free) \
  X(zip_stat_index) \
  X(zip_stat_init) \
  X(zip_strerror)

struct ZipApi {
  TAVREL_ZIP_FUNCTIONS(TAVREL_ENTRY_POINT)
};

// Each zip call in this file goes through here, so the first one brings the library in.
const ZipApi& Zip() { TAVREL_LOAD_ENTRY_POINTS(ZipApi, TAVREL_ZIP_FUNCTIONS, "libzip.so.4"); }

// These come after ZipApi and Zip(), whose lists need the plain names. A macro is not expanded
// again inside itself, so zip_close becomes Zip().zip_close and stops there. A function added to
// the list needs its line here too, or calls to it would refer to the linked symbol.
#define TAVREL_ZIP_MACRO(name) Zip().name
#define zip_close TAVREL_ZIP_MACRO(zip_close)
#define zip_discard TAVREL_ZIP_MACRO(zip_discard)
#define zip_error_fini TAVREL_ZIP_MACRO(zip_error_fini)
#define zip_error_init TAVREL_ZIP_MACRO(zip_error_init)
#define zip_error_init_with_code TAVREL_ZIP_MACRO(zip_error_init_with_code)
#define zip_error_strerror TAVREL_ZIP_MACRO(zip_error_strerror)
#define zip_fclose TAVREL_ZIP_MACRO(zip_fclose)
#define zip_file_add TAVREL_ZIP_MACRO(zip_file_add)
#define zip_file_strerror TAVREL_ZIP_MACRO(zip_file_strerror)
#define zip_fopen_index TAVREL_ZIP_MACRO(zip_fopen_index)
#define zip_fread TAVREL_ZIP_MACRO(zip_fread)
#define zip_name_locate TAVREL_ZIP_MACRO(zip_name_locate)
#define zip_open TAVREL_ZIP_MACRO(zip_open)
#define zip_open_from_source TAVREL_ZIP_MACRO(zip_open_from_source)
#define zip_source_buffer TAVREL_ZIP_MACRO(zip_source_buffer)
#define zip_source_buffer_create TAVREL_ZIP_MACRO(zip_source_buffer_create)
#define zip_source_free TAVREL_ZIP_MACRO(zip_source_free)
#define zip_stat_index TAVREL_ZIP_MACRO(zip_stat_index)
#define zip_stat_init TAVREL_ZIP_MACRO(zip_stat_init)
#define zip_strerror TAVREL_ZIP_MACRO(zip_strerror)

// An archive opened over bytes in memory (which must outlive it).
class ZipReader {
 public:
  // The 0 passed with the buffer tells libzip not to free the bytes. A successful open hands the
  // source to the archive, so it is freed by hand only when opening fails. The reason is copied
  // before zip_error_fini, which may release its text.
  ZipReader(std::span<const uint8_t> bytes, const std::string& what) : what_(what) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) {
      archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
      if (!archive_) zip_source_free(source);
    }
    if (!archive_) {
      const std::string reason = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw std::runtime_error("asset pack " + what + " is not a zip archive (" + reason + ")");
    }
    zip_error_fini(&error);
  }
  // Discarding closes the archive without writing anything, which suits one opened read-only.
  ~ZipReader() { zip_discard(archive_); }
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // The entry's bytes; throws naming the pack and the entry, also when it holds more than
  // `maxBytes`.
  std::vector<uint8_t> Read(const std::string& entry, uint64_t maxBytes = AssetPack::kMaxEntryBytes) const {
    const zip_int64_t index = zip_name_locate(archive_, entry.c_str(), 0);
    if (index < 0) throw std::runtime_error("asset pack " + what_ + " has no entry \"" + entry + "\"");
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A stat can succeed without knowing the size, so the valid bit is checked before stat.size is
    // used.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
      throw Failure(entry, "its size cannot be read");
    // Both limits are checked before the buffer is allocated, so an entry that states a huge size
    // costs no memory. The fixed cap holds even when the caller's maxBytes is higher.
    if (stat.size > AssetPack::kMaxEntryBytes) throw Failure(entry, "it is larger than " + std::to_string(AssetPack::kMaxEntryBytes) + " bytes");
    if (stat.size > maxBytes)
      throw Failure(entry, "its " + std::to_string(stat.size) + " bytes are more than the " + std::to_string(maxBytes) + " left of the limit");
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) throw Failure(entry, zip_strerror(archive_));
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.size));
    // An empty entry skips the read, as the data pointer of an empty vector may be null.
    const zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
    // The message belongs to the open file, so it is copied before zip_fclose.
    const std::string reason = got < 0 ? zip_file_strerror(file) : "";
    zip_fclose(file);
    if (got < 0) throw Failure(entry, reason);
    if (static_cast<size_t>(got) != bytes.size()) throw Failure(entry, "it ends early");
    return bytes;
  }

 private:
  std::runtime_error Failure(const std::string& entry, const std::string& problem) const {
    return std::runtime_error("asset pack " + what_ + ": entry \"" + entry + "\" cannot be read: " + problem);
  }

  std::string what_;
  zip_t* archive_ = nullptr;
};

// Empty fields are kept: "a\t\tb" gives "a", "" and "b", and an empty line gives one empty field.
// For the last field tab is npos, and substr cuts the huge count down to the end of the line.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

std::shared_ptr<AssetPack> AssetPack::LoadFromMemory(std::span<const uint8_t> bytes, const std::string& what) {
  ZipReader zip(bytes, what);
  const std::vector<uint8_t> manifestBytes = zip.Read(kManifestEntry);
  std::istringstream manifest(std::string(manifestBytes.begin(), manifestBytes.end()));
  auto pack = std::make_shared<AssetPack>();
  pack->name_ = what;
  std::string line;
  int number = 0;
  // Returns the exception for the caller to throw. It captures number by reference, so the message
  // names the line being read at that moment.
  auto fail = [&](const std::string& problem) {
    return std::runtime_error("asset pack " + what + ": " + kManifestEntry + " line " + std::to_string(number) + ": " + problem);
  };
  // Every line counts against the pack's decoded memory, also one naming an entry already read.
  const PictureLimits limits = PictureLimits::Current();
  uint64_t decodedBytes = 0;
  while (std::getline(manifest, line)) {
    ++number;
    // Goes before the header comparison, so that manifests with CRLF line ends match as well.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
      if (line != kHeader) throw fail(std::string("expected the header \"") + kHeader + "\", found \"" + line + "\"");
      continue;
    }
    if (line.empty()) continue;
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != 3) throw fail("expected KIND, NAME and ENTRY separated by tabs");
    const std::string& kind = fields[0];
    const std::string& name = fields[1];
    if (kind != "texture" && kind != "text") throw fail("unknown asset kind \"" + kind + "\"");
    if (name.empty() || fields[2].empty()) throw fail("an asset needs a name and an entry");
    // Textures and texts share one map, so a name must be unique across both kinds. Two names may
    // still point to the same entry.
    if (pack->assets_.count(name)) throw fail("the name \"" + name + "\" is used twice");
    // With a limit of 100 bytes and a text of 60 already read, 40 are left, and a text of 41 is
    // refused. The subtraction must not wrap, so no asset may decode to more than left.
    const uint64_t left = limits.maxPackBytes - decodedBytes;
    Entry entry;
    entry.isTexture = kind == "texture";
    if (entry.isTexture) {
      // The encoded size is held only to the per-entry cap; what counts against the pack is the
      // decoded pixels.
      const std::vector<uint8_t> data = zip.Read(fields[2]);
      const std::string entryName = "asset pack " + what + " entry \"" + fields[2] + "\" (" + kManifestEntry + " line " + std::to_string(number) + ")";
      entry.image = DecodeImage(data.data(), data.size(), entryName, limits, left);
      decodedBytes += entry.image.pixels.size();
    } else {
      std::vector<uint8_t> data = zip.Read(fields[2], left);
      decodedBytes += data.size();
      entry.text = std::make_shared<PackText>(PackText{name, std::move(data)});
    }
    pack->order_.push_back(name);
    pack->assets_.emplace(name, std::move(entry));
  }
  // Reached with zero only when the manifest holds no bytes. One with just the header gives an
  // empty pack.
  if (number == 0) throw fail("the manifest is empty");
  return pack;
}

std::shared_ptr<AssetPackLoad> AssetPack::LoadAsync(Reader read, std::string what) {
  return std::make_shared<AssetPackLoad>(std::move(read), std::move(what));
}

// Names come in manifest order, which order_ keeps alongside the map.
std::vector<std::string> AssetPack::GetAllAssetNames() const { return order_; }

bool AssetPack::Contains(const std::string& name) const { return assets_.count(name) != 0; }

// Gives null for an unknown name or a text. The first call gives up the decoded image to make the
// texture, and later calls share the cached one. No lock is taken while the entry changes, so
// calls on one pack must not overlap.
std::shared_ptr<Texture> AssetPack::LoadTexture(const std::string& name) {
  auto it = assets_.find(name);
  if (it == assets_.end() || !it->second.isTexture) return nullptr;
  Entry& entry = it->second;
  if (!entry.texture) entry.texture = MakeTexture(std::move(entry.image), name);
  return entry.texture;
}

std::shared_ptr<PackText> AssetPack::LoadText(const std::string& name) {
  auto it = assets_.find(name);
  if (it == assets_.end() || it->second.isTexture) return nullptr;
  return it->second.text;
}

// Textures and texts already handed out stay alive through their shared pointers; only the pack's
// own references go.
void AssetPack::Unload() {
  order_.clear();
  assets_.clear();
}

// ---- AssetPackLoad ---------------------------------------------------------------

AssetPackLoad::AssetPackLoad(AssetPack::Reader read, std::string what) : what_(std::move(what)) {
  // Raised before the thread starts, so the worker's decrement can't come first.
  running_.fetch_add(1, std::memory_order_acq_rel);
  // The worker uses this throughout, which holds because the destructor joins it. The reader is
  // moved in and runs only on this thread.
  worker_ = std::thread([this, read = std::move(read)] {
    std::shared_ptr<AssetPack> pack;
    std::string error;
    try {
      std::vector<uint8_t> bytes;
      std::vector<uint8_t> chunk(64 * 1024);
      // The file itself is held in memory too: one larger than all it may decode to is refused
      // before it is read whole.
      const uint64_t limit = PictureLimits::Current().maxPackBytes;
      // A read of 0 ends the input. The size is checked before appending: with a limit of 100 KiB,
      // a first full chunk of 64 KiB is kept and a second is refused.
      while (const size_t got = read(chunk.data(), chunk.size())) {
        if (bytes.size() + got > limit)
          throw std::runtime_error("asset pack " + what_ + " is larger than the limit of " + std::to_string(limit) + " bytes");
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
      }
      pack = AssetPack::LoadFromMemory(bytes, what_);
    } catch (const std::exception& e) {
      error = e.what();
      // Errors from the reader may not say which pack failed, while those from LoadFromMemory
      // already do.
      if (error.find(what_) == std::string::npos) error = "asset pack " + what_ + " cannot be read: " + error;
    }
    {
      // Result, error and flag change under one lock, so whoever sees IsDone() return true also
      // gets the final pack and error.
      std::lock_guard<std::mutex> g(mutex_);
      pack_ = std::move(pack);
      error_ = std::move(error);
      done_ = true;
    }
    running_.fetch_sub(1, std::memory_order_acq_rel);
  });
}

// Blocks until reading and decoding have finished, as the load can't be cancelled.
AssetPackLoad::~AssetPackLoad() {
  if (worker_.joinable()) worker_.join();
}

bool AssetPackLoad::IsDone() const {
  std::lock_guard<std::mutex> g(mutex_);
  return done_;
}

// Null while the load is running and also after a failure; IsDone() and Error() tell these apart.
std::shared_ptr<AssetPack> AssetPackLoad::Pack() const {
  std::lock_guard<std::mutex> g(mutex_);
  return pack_;
}

std::string AssetPackLoad::Error() const {
  std::lock_guard<std::mutex> g(mutex_);
  return error_;
}

// ---- AssetPackWriter ------------------------------------------------------------------------

void AssetPackWriter::AddTexture(std::string name, std::vector<uint8_t> encoded, std::string entry) {
  // The default is built before name is moved from: "logo" becomes "textures/logo".
  if (entry.empty()) entry = "textures/" + name;
  items_.push_back({"texture", std::move(name), std::move(entry), std::move(encoded)});
}

void AssetPackWriter::AddText(std::string name, std::string text, std::string entry) {
  if (entry.empty()) entry = "texts/" + name;
  items_.push_back({"text", std::move(name), std::move(entry), std::vector<uint8_t>(text.begin(), text.end())});
}

void AssetPackWriter::Save(const std::string& path) const {
  int code = 0;
  // ZIP_TRUNCATE starts from an empty archive, so entries of an existing file at this path are not
  // carried over.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("cannot write asset pack " + path + ": " + reason);
  }
  std::string manifest = std::string(AssetPack::kHeader) + "\n";
  // A line looks like "texture\tlogo\ttextures/logo". Names and entries must hold no tab or line
  // break, since the loader splits on them.
  for (const Item& item : items_) manifest += item.kind + "\t" + item.name + "\t" + item.entry + "\n";
  auto add = [&](const std::string& entry, const void* data, size_t size) {
    // The archive copies nothing until it is closed, so the bytes must live until then.
    zip_source_t* source = zip_source_buffer(archive, data, size, 0);
    // The archive owns the source once it is added; until then it is freed here. With
    // ZIP_FL_OVERWRITE, a later item of the same entry name replaces the earlier one.
    if (!source || zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      const std::string reason = zip_strerror(archive);
      zip_discard(archive);
      throw std::runtime_error("cannot write asset pack " + path + ": entry \"" + entry + "\": " + reason);
    }
  };
  add(AssetPack::kManifestEntry, manifest.data(), manifest.size());
  for (const Item& item : items_) add(item.entry, item.bytes.data(), item.bytes.size());
  // The contents are written here, so manifest and items_ must still be unchanged. A failed close
  // leaves the archive open, which is why its error can be read and it must then be discarded.
  if (zip_close(archive) != 0) {
    const std::string reason = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error("cannot write asset pack " + path + ": " + reason);
  }
}

}  // namespace engine
