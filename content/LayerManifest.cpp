/*
 * Writes, checks and reads the text manifest that ties a game layer's version to the size and
 * SHA-256 of its files. On the publisher's side the body is built first, signed elsewhere, and
 * then joined to its signature line. On the reading side the last line is split off, the signature
 * is verified over the bytes before it, and the body is parsed only after that. The manifest that
 * results can then be asked whether given bytes are the file of a given name. Refusals come back
 * as an empty or false result with an optional reason, while a failed hash or a bad publisher
 * argument throws.
 */
#include "content/LayerManifest.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "content/PublisherSignature.h"
#include "content/ContentSubstitution.h"
#include "engine/CryptoApi.h"

namespace Tavrel {

namespace {

constexpr std::string_view kHeaderLine = "tavrel-layer-manifest 1";
constexpr std::string_view kSignaturePrefix = "signature ";
constexpr size_t kMaxVersionParts = 4;
// Nine digits reach at most 999,999,999, which fits uint32_t, so parsing a version part cannot
// overflow.
constexpr size_t kMaxVersionDigits = 9;
constexpr size_t kMaxFiles = 64;
constexpr size_t kMaxNameLength = 64;
// No layer file comes near this; it keeps the sizes far from any overflow.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 40;

// Always returns false, so a caller can store the reason and return in one statement; a null
// whyNot drops the reason.
bool Fail(std::string* whyNot, std::string why) {
  if (whyNot) *whyNot = std::move(why);
  return false;
}

std::nullopt_t Refuse(std::string* whyNot, std::string why) {
  Fail(whyNot, std::move(why));
  return std::nullopt;
}

// from_chars stops quietly at the first character that is not a digit and would read "1x" as 1, so
// callers test the whole text here first. Empty text is refused too.
bool IsDigits(std::string_view text, size_t maxDigits) {
  return !text.empty() && text.size() <= maxDigits && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name of a file in the manifest's folder: letters, digits, '.', '_' and '-', not "." or "..".
bool IsFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  // Space and "\n" are outside this set because they separate fields and lines in the manifest,
  // and "/" because a name must stay in its folder.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// Keeps empty pieces, so "1." gives "1" and "" and two spaces in a row give an extra field, which
// the callers then refuse. The pieces are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

// The signed body, line by line (each without its "\n"); the body ends with a "\n".
std::optional<LayerManifest> ParseBody(std::string_view body, std::string* whyNot) {
  std::vector<std::string_view> lines = Split(body, '\n');
  lines.pop_back();  // the empty text after the last "\n"
  auto bad = [&](size_t line, const std::string& what) {
    return Refuse(whyNot, "the manifest is not well formed (line " + std::to_string(line + 1) + ": " + what + ")");
  };
  // An empty body leaves no lines after the pop above, so emptiness is tested before the first
  // line is read.
  if (lines.empty() || lines[0] != kHeaderLine) return bad(0, "expected \"" + std::string(kHeaderLine) + "\"");
  if (lines.size() < 2 || lines[1].substr(0, 8) != "version ") return bad(1, "expected \"version N[.N...]\"");
  const auto version = LayerVersion::Parse(lines[1].substr(8));
  if (!version) return bad(1, "the version is not one to four whole numbers joined by dots");
  LayerManifest manifest{*version, {}};
  for (size_t i = 2; i < lines.size(); ++i) {
    const auto fields = Split(lines[i], ' ');
    if (fields.size() != 4 || fields[0] != "file") return bad(i, "expected \"file NAME SIZE SHA-256\"");
    if (!IsFileName(fields[1])) return bad(i, "the file name is not a plain name in the manifest's folder");
    // The name goes into the message, so this comes after IsFileName has limited its length and
    // characters. Find searches the entries accepted so far.
    if (manifest.Find(fields[1])) return bad(i, "the file " + std::string(fields[1]) + " is named twice");
    LayerManifestEntry entry;
    entry.name = std::string(fields[1]);
    // The limit of 2^40 is 1,099,511,627,776, which has 13 digits. Longer text is refused before
    // parsing, and a 13-digit number above the limit is caught by the comparison.
    if (!IsDigits(fields[2], 13) || std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), entry.size).ec != std::errc() ||
        entry.size > kMaxFileSize)
      return bad(i, "the size is not a whole number of bytes");
    // 64 digits decode to 32 bytes, exactly the size of entry.sha256, so the length test also
    // keeps the copy below inside the array.
    const auto digest = fields[3].size() == 64 ? DecodeHex(fields[3]) : std::nullopt;
    if (!digest) return bad(i, "the SHA-256 is not 64 hexadecimal digits");
    std::copy(digest->begin(), digest->end(), entry.sha256.begin());
    // Tested before the push, so 64 files are accepted and the 65th is refused.
    if (manifest.files.size() == kMaxFiles) return bad(i, "more than " + std::to_string(kMaxFiles) + " files");
    manifest.files.push_back(std::move(entry));
  }
  return manifest;
}

}  // namespace

bool IsDevelopmentContentKey(std::string_view publicKeyHex) {
  const std::string_view dev = kDevelopmentContentPublicKey;
  // The sizes are compared first because std::equal reads as many characters from publicKeyHex as
  // dev has. The constant is in lower case, so folding A to F on the other side is enough.
  return publicKeyHex.size() == dev.size() && std::equal(dev.begin(), dev.end(), publicKeyHex.begin(), [](char a, char b) {
           return a == (b >= 'A' && b <= 'F' ? static_cast<char>(b - 'A' + 'a') : b);
         });
}

std::optional<LayerVersion> LayerVersion::Parse(std::string_view text) {
  const auto fields = Split(text, '.');
  if (fields.size() > kMaxVersionParts) return std::nullopt;
  LayerVersion v;
  for (std::string_view f : fields) {
    uint32_t n = 0;
    if (!IsDigits(f, kMaxVersionDigits) || std::from_chars(f.data(), f.data() + f.size(), n).ec != std::errc()) return std::nullopt;
    // Numbers are stored, not text, so leading zeros are lost: "007.1" is written back as "7.1".
    v.parts_.push_back(n);
  }
  return v;
}

std::string LayerVersion::Text() const {
  std::string text;
  for (size_t i = 0; i < parts_.size(); ++i) text += (i ? "." : "") + std::to_string(parts_[i]);
  return text;
}

std::strong_ordering operator<=>(const LayerVersion& a, const LayerVersion& b) {
  // The shorter version is padded with zeros up to the longer one. 1.9 against 1.10 is decided at
  // the second part, 9 < 10.
  for (size_t i = 0; i < std::max(a.parts_.size(), b.parts_.size()); ++i) {
    const uint32_t x = i < a.parts_.size() ? a.parts_[i] : 0;
    const uint32_t y = i < b.parts_.size() ? b.parts_[i] : 0;
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

Sha256Digest Sha256(std::span<const uint8_t> bytes) {
  Sha256Digest digest{};
  unsigned int length = 0;
  static const uint8_t kNothing = 0;
  // An empty span may hold a null pointer, so a pointer to a real byte is passed with length 0
  // instead.
  if (EVP_Digest(bytes.empty() ? &kNothing : bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size())
    throw std::runtime_error("SHA-256 could not be computed");
  return digest;
}

const LayerManifestEntry* LayerManifest::Find(std::string_view name) const {
  // The returned pointer points into files and is lost when that vector changes.
  for (const LayerManifestEntry& e : files)
    if (e.name == name) return &e;
  return nullptr;
}

bool LayerManifest::Covers(std::string_view name, std::span<const uint8_t> bytes, std::string* whyNot) const {
  const LayerManifestEntry* entry = Find(name);
  if (!entry) return Fail(whyNot, "the manifest does not name the file " + std::string(name));
  // Comparing sizes first gives a clearer reason and spares hashing bytes that cannot match.
  if (entry->size != bytes.size()) {
    return Fail(whyNot, "the file is " + std::to_string(bytes.size()) + " bytes long, the manifest names " + std::to_string(entry->size) +
                            " (changed, damaged or restored with the wrong table)");
  }
  if (Sha256(bytes) != entry->sha256) return Fail(whyNot, "the file differs from the one the manifest names (changed, damaged or restored with the wrong table)");
  return true;
}

std::optional<LayerManifest> ReadSignedLayerManifest(std::span<const uint8_t> manifest, std::string_view publicKeyHex, std::string* whyNot) {
  if (manifest.empty()) return Refuse(whyNot, "the game layer has no manifest");
  if (manifest.size() > kLayerManifestMaxBytes) {
    return Refuse(whyNot, "the manifest is more than " + std::to_string(kLayerManifestMaxBytes) + " bytes long");
  }
  const std::string_view text(reinterpret_cast<const char*>(manifest.data()), manifest.size());
  // The signature line is the last one; everything before it is what was signed.
  const size_t lastLine = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
  // The search above starts before the final "\n", so it finds the one that ends the previous
  // line. In "b\nsignature 00\n" that is index 1, which makes the body the first 2 bytes. With no
  // earlier line end the body is empty.
  const size_t bodyEnd = lastLine == std::string_view::npos ? 0 : lastLine + 1;
  const std::string_view signatureLine = text.substr(bodyEnd);
  if (text.back() != '\n' || signatureLine.substr(0, kSignaturePrefix.size()) != kSignaturePrefix)
    return Refuse(whyNot, "the manifest does not end with its signature line");
  // The final 1 drops the closing "\n". The subtraction cannot wrap, because the check above has
  // found both the prefix and that line end.
  const std::string_view signatureHex = signatureLine.substr(kSignaturePrefix.size(), signatureLine.size() - kSignaturePrefix.size() - 1);
  const auto signature = DecodeHex(signatureHex);
  if (!signature) return Refuse(whyNot, "the manifest's signature is not hexadecimal");
  const auto body = manifest.first(bodyEnd);
  std::string why;
  if (!VerifyPublisherSignature(body, *signature, publicKeyHex, &why)) return Refuse(whyNot, "the manifest is refused: " + why);
  // Parses the same byte range that was just verified, so nothing outside the signature's cover
  // reaches the result.
  return ParseBody(text.substr(0, bodyEnd), whyNot);
}

std::string LayerManifestBody(const LayerVersion& version, const std::vector<std::pair<std::string, std::span<const uint8_t>>>& files) {
  std::string body = std::string(kHeaderLine) + "\nversion " + version.Text() + "\n";
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) {
    if (!IsFileName(name)) throw std::invalid_argument("\"" + name + "\" cannot be named in a layer manifest: not a plain file name");
    if (std::find(names.begin(), names.end(), name) != names.end()) throw std::invalid_argument("\"" + name + "\" is named twice");
    names.push_back(name);
    const Sha256Digest digest = Sha256(bytes);
    body += "file " + name + " " + std::to_string(bytes.size()) + " " + EncodeHex(digest) + "\n";
  }
  return body;
}

std::string SignedLayerManifest(std::string_view body, std::span<const uint8_t> signature) {
  // The body must already end with "\n", as LayerManifestBody leaves it, or the signature would
  // not start its own line.
  return std::string(body) + std::string(kSignaturePrefix) + EncodeHex(signature) + "\n";
}

}  // namespace Tavrel
