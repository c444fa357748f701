// Asset packs: named textures and texts delivered together as one content file and loaded from
// a stream (a plain file, or a content stream that restores the stored bytes as it reads).
//
// Pack format, version 1: a zip archive (entries stored or deflated) with an entry
// "manifest.txt", UTF-8, one line per asset after a header line, fields split by one tab:
//
//   tavrel-asset-pack 1
//   texture<TAB>ui/logo<TAB>images/logo.png      a picture (PNG or JPEG) -> Texture
//   text<TAB>lang/zh<TAB>texts/zh.txt            any bytes, read as UTF-8 text -> PackText
//
// A line is KIND, asset NAME and ENTRY (the archive entry that holds it). Names are unique
// and not empty; empty lines and a "\r" before a line feed are ignored; archive entries that no
// line names are ignored. Anything else (no manifest, another header, an unknown kind, a
// missing entry, a duplicate name, a picture that does not decode or passes the picture
// limits, an entry above kMaxEntryBytes, decoded pictures and texts that together pass
// PictureLimits::maxPackBytes, or a pack file larger than that) makes the whole pack fail, with an error naming the pack, the
// manifest line or entry, and the problem.
//
//   auto load = engine::AssetPack::LoadAsync(reader, "ui.pack");
//   engine::WaitUntil loaded([load] { return load->IsDone(); });
//   co_await loaded;
//   if (auto pack = load->Pack()) logo = pack->LoadTexture("ui/logo");
//
// Thread rules: a load reads its stream, unpacks and decodes on a worker thread of its own;
// the request, the pack and its assets are main thread only. The reader runs on the worker, so
// the stream must stay open and untouched until IsDone(); destroying an unfinished request
// waits for the worker.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/assets/ImageDecode.h"

namespace engine {

class Texture;

class PackText {
 public:
  std::string name;
  std::vector<uint8_t> bytes;
  std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

class AssetPackLoad;

class AssetPack {
 public:
  static constexpr const char* kManifestEntry = "manifest.txt";
  static constexpr const char* kHeader = "tavrel-asset-pack 1";
  static constexpr size_t kMaxEntryBytes = size_t{256} << 20;

  // Fills `buffer` with up to `capacity` bytes of the stream and returns how many; 0 at its
  // end. A failure is thrown.
  using Reader = std::function<size_t(uint8_t* buffer, size_t capacity)>;

  // Reads a pack held in memory; throws std::runtime_error as described above. `what` names
  // the pack in errors (its file path).
  static std::shared_ptr<AssetPack> LoadFromMemory(std::span<const uint8_t> bytes, const std::string& what);
  // Starts reading a pack from `read` on a worker thread.
  static std::shared_ptr<AssetPackLoad> LoadAsync(Reader read, std::string what);

  const std::string& Name() const { return name_; }
  // Every asset name, in manifest order.
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(const std::string& name) const;
  // The texture or text of that name; null when the pack has none (or holds the other kind).
  // A texture is made on the first call and the same one is returned after.
  std::shared_ptr<Texture> LoadTexture(const std::string& name);
  std::shared_ptr<PackText> LoadText(const std::string& name);
  // Lets go of the pack's data. Assets handed out stay valid for their holders.
  void Unload();

 private:
  struct Entry {
    bool isTexture = false;
    RgbaImage image;  // textures, until first loaded
    std::shared_ptr<Texture> texture;
    std::shared_ptr<PackText> text;
  };
  std::string name_;
  std::vector<std::string> order_;
  std::unordered_map<std::string, Entry> assets_;
};

// An asynchronous pack load, polled from the main thread.
class AssetPackLoad {
 public:
  AssetPackLoad(AssetPack::Reader read, std::string what);
  ~AssetPackLoad();
  AssetPackLoad(const AssetPackLoad&) = delete;
  AssetPackLoad& operator=(const AssetPackLoad&) = delete;

  bool IsDone() const;
  // The pack once done; null before and when it failed.
  std::shared_ptr<AssetPack> Pack() const;
  // Why it failed; empty on success and while running.
  std::string Error() const;
  const std::string& What() const { return what_; }
  // Loads of the process whose worker has not finished yet (any thread): a stepped run waits
  // for them before its next frame.
  static int32_t Running() { return running_.load(std::memory_order_acquire); }

 private:
  static inline std::atomic<int32_t> running_{0};
  const std::string what_;
  mutable std::mutex mutex_;
  bool done_ = false;
  std::shared_ptr<AssetPack> pack_;
  std::string error_;
  std::thread worker_;
};

// Writes packs in the format above (the content tools and tests make them with it).
class AssetPackWriter {
 public:
  // `encoded` is the picture file's bytes; the entry defaults to "textures/" + name.
  void AddTexture(std::string name, std::vector<uint8_t> encoded, std::string entry = {});
  // The entry defaults to "texts/" + name.
  void AddText(std::string name, std::string text, std::string entry = {});
  // Writes the archive; throws std::runtime_error naming the path when it cannot.
  void Save(const std::string& path) const;

 private:
  struct Item {
    std::string kind, name, entry;
    std::vector<uint8_t> bytes;
  };
  std::vector<Item> items_;
};

}  // namespace engine
