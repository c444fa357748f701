// The game layer's signed manifest: the one file the publisher signs. It names the layer's
// version and each of its files with its size and SHA-256, so one signature covers every byte
// of the layer that reaches the script runtime (the assembly and its symbols alike), and the
// version in it lets the host refuse an older layer than one it has loaded.
//
// The file is text, one item per line, each line ending in "\n", in this order:
//   tavrel-layer-manifest 1
//   version 1.4.0
//   file 10031 20480 <SHA-256 of the restored file, 64 lower-case hex digits>
//   file 10032 4096 <...>
//   signature <Ed25519 signature of every byte before this line, 128 hex digits>
// The manifest's place and the layer's file names are in content/GameLayerFiles.h.
// File names are plain names in the manifest's folder ("Data/1003/"); a version is one to
// four whole numbers joined by dots, compared number by number (1.10 is newer than 1.9).
// The host checks the signature before it reads anything else in the file.
// Thread rules: pure functions and values; callable from any thread.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tavrel {

// Manifests larger than this are refused unread.
inline constexpr size_t kLayerManifestMaxBytes = 64 * 1024;

// The public half of the development content key (tools/dev-keys/dev-content.pem), whose
// private half is in the source repository: it signs development content only, and a
// shipping build or a publication for one refuses it.
inline constexpr char kDevelopmentContentPublicKey[] = "a52e8092fb9e0f50d3f541bf16cc4ee2c641f2b76baba6c4e51393715bf38559";

// True when `publicKeyHex` (either case) is the development content key.
bool IsDevelopmentContentKey(std::string_view publicKeyHex);

class LayerVersion {
 public:
  // "1", "1.4" or "2.0.13.7": one to four numbers of up to nine digits; none otherwise.
  static std::optional<LayerVersion> Parse(std::string_view text);
  // The version as written in manifests ("1.4.0").
  std::string Text() const;
  // Missing trailing numbers count as 0: 1.4 and 1.4.0 are the same version.
  friend std::strong_ordering operator<=>(const LayerVersion& a, const LayerVersion& b);
  friend bool operator==(const LayerVersion& a, const LayerVersion& b) { return (a <=> b) == 0; }

 private:
  std::vector<uint32_t> parts_;
};

using Sha256Digest = std::array<uint8_t, 32>;
Sha256Digest Sha256(std::span<const uint8_t> bytes);

struct LayerManifestEntry {
  std::string name;
  uint64_t size = 0;
  Sha256Digest sha256{};
};

struct LayerManifest {
  LayerVersion version;
  std::vector<LayerManifestEntry> files;

  const LayerManifestEntry* Find(std::string_view name) const;
  // True when `bytes` are the file the manifest names `name`; otherwise false with the
  // reason (one line) in `whyNot`.
  bool Covers(std::string_view name, std::span<const uint8_t> bytes, std::string* whyNot) const;
};

// Checks the manifest's signature against the publisher's public key (64 hex digits), then
// reads it. None, with the reason (one line that names no key material) in `whyNot`, when it
// is empty, too large, not signed with that key or not well formed.
std::optional<LayerManifest> ReadSignedLayerManifest(std::span<const uint8_t> manifest, std::string_view publicKeyHex, std::string* whyNot);

// The publisher's side: the text to sign for a version and its files (name, restored bytes),
// and the manifest file made of that text and its signature. Throws std::invalid_argument for
// a file name the manifest cannot hold or a name given twice.
std::string LayerManifestBody(const LayerVersion& version, const std::vector<std::pair<std::string, std::span<const uint8_t>>>& files);
std::string SignedLayerManifest(std::string_view body, std::span<const uint8_t> signature);

}  // namespace Tavrel
