/*
 * Turns plain files into stored content: bytes are read whole, pass through the inverse of a
 * substitution table, and go to temporary files that are then renamed onto their destinations. The
 * game layer's manifest is made from the plain bytes, not the stored ones, so it can only be
 * checked after restoring. PublishGameLayer does its reading, checking and signing in memory
 * before StagedFiles touches the disk. It does not call CheckKeyForFlavour, so a caller that
 * publishes for a flavour has to do that first.
 */
#include "tools/Publisher.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "settings/TomlReader.h"

namespace Tavrel::Publish {

namespace fs = std::filesystem;

namespace {

// Files written beside their destinations first and moved onto them together, so a failed
// write leaves every destination as it was.
class StagedFiles {
 public:
  // Removes what was not moved: MoveIntoPlace drops each entry once it is renamed, so after full
  // success the list is empty and nothing is deleted.
  ~StagedFiles() {
    std::error_code ignored;
    for (const auto& [temp, path] : staged_) fs::remove(temp, ignored);
  }
  void Add(const fs::path& path, std::span<const uint8_t> bytes) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) throw PublishError(path.parent_path().string() + ": cannot create the folder: " + ec.message());
    // Found now, not when the files move, where it would leave the others moved already.
    if (fs::is_directory(path, ec)) throw PublishError(path.string() + ": cannot write: a folder is in its place");
    // Beside the destination, so the rename stays in one folder; the process id keeps two
    // processes that stage the same file from sharing a temporary one.
    const fs::path temp = path.string() + ".tmp-" + std::to_string(::getpid());
    // Listed before it is opened, so the destructor also removes a file whose write failed
    // halfway.
    staged_.emplace_back(temp, path);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes can fail as late as here; without the flush a full disk might show up only in
    // the stream's destructor, which reports nothing.
    out.flush();
    if (!out) throw PublishError(path.string() + ": cannot write");
  }
  void MoveIntoPlace() {
    for (auto it = staged_.begin(); it != staged_.end(); it = staged_.erase(it)) {
      std::error_code ec;
      fs::rename(it->first, it->second, ec);
      if (ec) throw PublishError(it->second.string() + ": cannot write: " + ec.message());
    }
  }

 private:
  std::vector<std::pair<fs::path, fs::path>> staged_;  // temporary file, destination
};


SubstitutionTable TableAt(const toml::table& settings, const fs::path& file, const char* key) {
  const toml::node_view<const toml::node> node = settings.at_path(key);
  if (!node) throw PublishError(file.string() + ": key '" + key + "' is missing");
  const auto line = std::to_string(node.node()->source().begin.line);
  const std::optional<std::string> hex = node.value<std::string>();
  if (!hex) throw PublishError(file.string() + ":" + line + ": key '" + key + "': expected a string of 512 hexadecimal digits");
  std::string problem;
  const auto table = TableFromHex(*hex, &problem);
  if (!table) throw PublishError(file.string() + ":" + line + ": key '" + key + "': " + problem);
  return *table;
}

}  // namespace

ContentTables ReadContentTables(const fs::path& settingsFile) {
  toml::table settings;
  try {
    settings = toml::parse_file(settingsFile.string());
  } catch (const toml::parse_error& e) {
    throw PublishError(settingsFile.string() + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
  } catch (const Common::TomlReaderFault& e) {
    throw PublishError(settingsFile.string() + ": " + e.what());
  }
  // Braced initialisers run left to right, so when both tables are wrong the problem in table A is
  // the one reported.
  return ContentTables{TableAt(settings, settingsFile, kTableAKey), TableAt(settings, settingsFile, kTableBKey)};
}

// The reader maps stored to plain, so storing needs the opposite direction: if the table turns
// 0x10 into 0x4D, the inverse turns a plain 0x4D into 0x10. Two stored values with the same plain
// value would leave no inverse, hence the refusal.
std::vector<uint8_t> StoreBytes(std::span<const uint8_t> plain, const SubstitutionTable& table, int32_t up, int32_t down) {
  const auto inverse = InvertTable(table);
  if (!inverse) throw PublishError("the substitution table is not a permutation of 0..255");
  std::vector<uint8_t> stored(plain.begin(), plain.end());
  SubstituteInPlace(*inverse, SubstitutionWindows::For(static_cast<int64_t>(stored.size()), up, down), 0, stored);
  return stored;
}

// The input is read completely before the output is staged, so both may be the same path.
void StoreFile(const fs::path& in, const fs::path& out, const SubstitutionTable& table, int32_t up, int32_t down) {
  WriteBytes(out, StoreBytes(ReadBytes(in), table, up, down));
}

bool IsShippingFlavour(const std::string& flavour) { return flavour == "stable" || flavour == "release"; }

// The name is checked first, for either kind of key, because IsShippingFlavour answers false for
// an unknown name such as "beta" and the key check alone would let it pass.
void CheckKeyForFlavour(const SigningKey& key, const std::string& flavour) {
  if (flavour != "none" && flavour != "test" && !IsShippingFlavour(flavour))
    throw PublishError("the flavour \"" + flavour + "\" is none of none, test, stable and release");
  if (IsShippingFlavour(flavour) && IsDevelopmentContentKey(key.PublicKeyHex())) {
    throw PublishError("the development key (tools/dev-keys/) signs development content only; content for the " + flavour +
                       " flavour needs the deployment's own key (tavrel-publish keygen)");
  }
}

void PublishGameLayer(const fs::path& assembly, const fs::path& symbols, const fs::path& contentFolder, const SubstitutionTable& tableA,
                      const SigningKey& key, const LayerVersion& version) {
  const std::vector<uint8_t> plainAssembly = ReadBytes(assembly);
  // The size test comes first so that an empty or one-byte file is not indexed past its end.
  if (plainAssembly.size() < 2 || plainAssembly[0] != 'M' || plainAssembly[1] != 'Z')
    throw PublishError(assembly.string() + ": not an assembly (it does not start with \"MZ\"); was it published already?");
  const std::vector<uint8_t> plainSymbols = ReadBytes(symbols);
  if (plainSymbols.empty()) throw PublishError(symbols.string() + ": the symbols file is empty");

  // Everything is made before the first file is written.
  const auto storedAssembly = StoreBytes(plainAssembly, tableA, kGameLayerUp, kGameLayerDown);
  const auto storedSymbols = StoreBytes(plainSymbols, tableA, kGameLayerUp, kGameLayerDown);
  const std::string body = LayerManifestBody(version, {{GameLayerFiles::kAssemblyName, plainAssembly}, {GameLayerFiles::kSymbolsName, plainSymbols}});
  const std::string manifest = SignedLayerManifest(body, key.Sign(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size())));
  StagedFiles files;
  files.Add(contentFolder / kAssemblyFile, storedAssembly);
  files.Add(contentFolder / kSymbolsFile, storedSymbols);
  // Staged last and so renamed last: the new manifest appears only after both files it describes.
  files.Add(contentFolder / kManifestFile, std::span(reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()));
  files.MoveIntoPlace();
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PublishError(path.string() + ": cannot read: " + std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw PublishError(path.string() + ": cannot read");
  return bytes;
}


void WriteBytes(const fs::path& path, std::span<const uint8_t> bytes) {
  StagedFiles files;
  files.Add(path, bytes);
  files.MoveIntoPlace();
}

}  // namespace Tavrel::Publish
