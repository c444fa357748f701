/*
 * Checks the publisher against the host's own readers: what PublishGameLayer stores is restored
 * with DataHelperGet, its manifest is read with ReadSignedLayerManifest, and the tables are
 * compared with those DeploymentSettings loads. The Published fixture does one complete publish
 * into a temporary folder, and the tests then damage, replace or block its files. Refusals are
 * checked by a part of the PublishError message, so rewording a message in the publisher can break
 * a test here. The last two tests cover saving and loading key files.
 */
#include "tools/Publisher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/LayerManifest.h"
#include "content/DataHelperGet.h"
#include "settings/DeploymentSettings.h"

namespace {

namespace fs = std::filesystem;
using namespace Tavrel::Publish;
using Bytes = std::vector<uint8_t>;

const fs::path kSettings = fs::path(TAVREL_SOURCE_DIR) / "config/tavrel.toml";
const fs::path kDevKey = fs::path(TAVREL_SOURCE_DIR) / "tools/dev-keys/dev-content.pem";
const Tavrel::LayerVersion kVersion = *Tavrel::LayerVersion::Parse("2.5.1");

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The start text
// overwrites the first bytes and must not be longer than n, since the copy does not check; "MZ"
// makes the result pass as an assembly.
Bytes RandomBytes(size_t n, uint32_t seed, const std::string& start = "") {
  Bytes b(n);
  std::mt19937 rng(seed);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  std::copy(start.begin(), start.end(), b.begin());
  return b;
}

Bytes Read(const fs::path& p) { return ReadBytes(p); }

// A plain game layer published into a real folder with a fresh key.
struct Published {
  // Declared first because members are initialised in declaration order and content is built from
  // dir.Path().
  tavrel::test::TempDir dir;
  ContentTables tables = ReadContentTables(kSettings);
  SigningKey key = SigningKey::Generate();
  Bytes assembly = RandomBytes(7000, 1, "MZ");
  Bytes symbols = RandomBytes(3000, 2);
  fs::path content = dir.Path() / "content";

  // The plain inputs lie outside the content folder, so tests can replace them and publish again
  // over the files already there.
  Published() {
    WriteBytes(dir.Path() / "Game.dll", assembly);
    WriteBytes(dir.Path() / "Game.pdb", symbols);
    PublishGameLayer(dir.Path() / "Game.dll", dir.Path() / "Game.pdb", content, tables.a, key, kVersion);
  }
  Bytes Restored(const char* file) const { return Restore(Read(content / file), tables.a); }
  std::optional<Tavrel::LayerManifest> Manifest(std::string* whyNot) const {
    return Tavrel::ReadSignedLayerManifest(Read(content / kManifestFile), key.PublicKeyHex(), whyNot);
  }
  // Uses the host's reader rather than the publisher's own inverse, so a mistake made the same way
  // in storing and restoring cannot cancel out.
  Bytes Restore(const Bytes& stored, const Tavrel::SubstitutionTable& table) const {
    return Tavrel::DataHelperGet(kGameLayerUp, kGameLayerDown, table).GetData(stored);
  }
};

TEST(Publisher, TablesAreTheOnesTheHostReads) {
  const ContentTables tables = ReadContentTables(kSettings);
  const auto settings = Common::DeploymentSettings::Load(kSettings.string());
  EXPECT_EQ(tables.a, settings.tableA);
  EXPECT_EQ(tables.b, settings.tableB);
  // The damage test restores with table B as the wrong table, which proves something only while
  // the two differ.
  EXPECT_NE(tables.a, tables.b);
}

TEST(Publisher, GameLayerRestoresWithTableAAndItsSignedManifestCoversBothFiles) {
  Published p;
  const Bytes storedAssembly = Read(p.content / kAssemblyFile);
  const Bytes storedSymbols = Read(p.content / kSymbolsFile);
  // Without this a publisher that merely copied the assembly would pass the middle comparison
  // below.
  EXPECT_NE(storedAssembly, p.assembly);
  // Both sides leave out the first kGameLayerUp bytes and the last kGameLayerDown + 1, so only
  // bytes outside the substituted ends are compared.
  EXPECT_EQ(Bytes(storedAssembly.begin() + kGameLayerUp, storedAssembly.end() - kGameLayerDown - 1),
            Bytes(p.assembly.begin() + kGameLayerUp, p.assembly.end() - kGameLayerDown - 1))
      << "the middle is stored plain";
  EXPECT_EQ(p.Restore(storedAssembly, p.tables.a), p.assembly);
  EXPECT_EQ(p.Restore(storedSymbols, p.tables.a), p.symbols);
  std::string whyNot;
  const auto manifest = p.Manifest(&whyNot);
  ASSERT_TRUE(manifest) << whyNot;
  EXPECT_EQ(manifest->version, kVersion);
  EXPECT_TRUE(manifest->Covers(Tavrel::GameLayerFiles::kAssemblyName, p.Restore(storedAssembly, p.tables.a), &whyNot)) << whyNot;
  EXPECT_TRUE(manifest->Covers(Tavrel::GameLayerFiles::kSymbolsName, p.Restore(storedSymbols, p.tables.a), &whyNot)) << whyNot;
  EXPECT_FALSE(Tavrel::ReadSignedLayerManifest(Read(p.content / kManifestFile), SigningKey::Generate().PublicKeyHex(), &whyNot))
      << "another publisher's key";
}

TEST(Publisher, TheManifestCatchesEveryDamageToEitherFile) {
  Published p;
  std::string whyNot;
  const auto manifest = p.Manifest(&whyNot);
  ASSERT_TRUE(manifest) << whyNot;
  for (const char* file : {kAssemblyFile, kSymbolsFile}) {
    const Bytes stored = Read(p.content / file);
    // This compares pointers, not text; it works because file was taken from the list of these
    // same two constants.
    const char* name = file == kAssemblyFile ? Tavrel::GameLayerFiles::kAssemblyName : Tavrel::GameLayerFiles::kSymbolsName;
    // Returns a changed copy, so stored stays intact for the next case. XOR with 0x40 flips one
    // bit and therefore always alters the byte, for example 0x4D to 0x0D. A permutation maps
    // different stored bytes to different plain ones, so the damage survives restoring.
    auto changed = [&](size_t at) {
      Bytes b = stored;
      b[at] ^= 0x40;
      return b;
    };
    // Stored files keep their plain size, so the middle is byte 3500 of the 7000-byte assembly and
    // byte 1500 of the 3000-byte symbols. The truncated case drops one byte, which leaves 6999 and
    // 2999 against the sizes in the manifest.
    const struct {
      const char* name;
      Bytes restored;
    } cases[] = {
        {"one byte changed in the head", p.Restore(changed(3), p.tables.a)},
        {"one byte changed in the middle", p.Restore(changed(stored.size() / 2), p.tables.a)},
        {"one byte changed in the tail", p.Restore(changed(stored.size() - 1), p.tables.a)},
        {"restored with the wrong table", p.Restore(stored, p.tables.b)},
        {"truncated file", p.Restore(Bytes(stored.begin(), stored.end() - 1), p.tables.a)},
    };
    for (const auto& c : cases) {
      EXPECT_FALSE(manifest->Covers(name, c.restored, &whyNot)) << file << ": " << c.name;
      EXPECT_FALSE(whyNot.empty()) << c.name;
    }
  }
}

TEST(Publisher, TheDevelopmentKeySignsForTheDevelopmentFlavoursOnly) {
  const SigningKey dev = SigningKey::LoadPem(kDevKey);
  EXPECT_EQ(dev.PublicKeyHex(), Tavrel::kDevelopmentContentPublicKey) << "the host knows the development key by this public half";
  const SigningKey own = SigningKey::Generate();
  const struct {
    const SigningKey* key;
    const char* flavour;
    const char* refusal;  // none: accepted
  } cases[] = {
      {&dev, "none", nullptr},
      {&dev, "test", nullptr},
      {&dev, "stable", "content for the stable flavour needs the deployment's own key"},
      {&dev, "release", "content for the release flavour needs the deployment's own key"},
      {&own, "stable", nullptr},
      {&own, "release", nullptr},
      {&own, "beta", "\"beta\" is none of none, test, stable and release"},
  };
  // The own key with "beta" shows that an unknown flavour is refused whatever the key, while the
  // same key passes for both shipping flavours.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key == &dev ? "development key, " : "own key, ") + c.flavour);
    if (!c.refusal) {
      EXPECT_NO_THROW(CheckKeyForFlavour(*c.key, c.flavour));
      continue;
    }
    try {
      CheckKeyForFlavour(*c.key, c.flavour);
      ADD_FAILURE() << "accepted";
    } catch (const PublishError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
}

// Each case stops in PublishGameLayer before anything is staged. A published assembly no longer
// starts with "MZ" and fails that check, a missing assembly fails in the first ReadBytes, and
// missing symbols fail in the second, when the assembly has already been accepted.
TEST(Publisher, RefusedInputLeavesPublishedFilesAsTheyWere) {
  Published p;
  const Bytes before = Read(p.content / kAssemblyFile);
  const fs::path dll = p.dir.Path() / "Game.dll";
  const fs::path pdb = p.dir.Path() / "Game.pdb";
  const struct {
    const char* name;
    fs::path assembly, symbols;
    const char* message;
  } cases[] = {
      {"already published", p.content / kAssemblyFile, pdb, "not an assembly"},
      {"missing assembly", p.dir.Path() / "missing.dll", pdb, "missing.dll"},
      {"missing symbols", dll, p.dir.Path() / "missing.pdb", "missing.pdb"},
  };
  for (const auto& c : cases) {
    try {
      PublishGameLayer(c.assembly, c.symbols, p.content, p.tables.a, p.key, kVersion);
      ADD_FAILURE() << c.name << ": published";
    } catch (const PublishError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_EQ(Read(p.content / kAssemblyFile), before) << c.name;
  }
}

TEST(Publisher, AFileThatCannotBeWrittenLeavesTheOtherTwoAsTheyWere) {
  // The manifest's place is taken by a folder: nothing of the new layer may land, or the
  // assembly would sit beside the old symbols and manifest.
  Published p;
  const fs::path signature = p.content / kManifestFile;
  const Bytes assemblyBefore = Read(p.content / kAssemblyFile), symbolsBefore = Read(p.content / kSymbolsFile);
  // The published manifest is a regular file and has to go before a folder can take its name.
  fs::remove(signature);
  fs::create_directories(signature / "blocked");
  // Another seed gives a different assembly; with the old bytes the comparison below would hold
  // even if the file had been overwritten.
  WriteBytes(p.dir.Path() / "Game.dll", RandomBytes(7000, 9, "MZ"));
  EXPECT_THROW(PublishGameLayer(p.dir.Path() / "Game.dll", p.dir.Path() / "Game.pdb", p.content, p.tables.a, p.key, kVersion), PublishError);
  EXPECT_EQ(Read(p.content / kAssemblyFile), assemblyBefore);
  EXPECT_EQ(Read(p.content / kSymbolsFile), symbolsBefore);
  // The manifest is staged third, so two temporary files already exist when Add throws. Unwinding
  // runs the StagedFiles destructor, which has to delete both.
  for (const auto& entry : fs::recursive_directory_iterator(p.content))
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << "left behind: " << entry.path();
}

TEST(Publisher, SettingsProblemsNameTheFileAndKey) {
  tavrel::test::TempDir dir;
  // These 512 digits are 256 zero bytes: the length and the digits are right, so only the
  // permutation check can refuse the table.
  const std::string a(512, '0');
  const std::string good = Tavrel::EncodeHex(ReadContentTables(kSettings).a);
  const struct {
    const char* name;
    std::string toml;
    const char* message;
  } cases[] = {
      {"no table a", "[substitution]\ntable_b = \"" + good + "\"\n", "key 'substitution.table_a' is missing"},
      {"not a string", "[substitution]\ntable_a = 5\ntable_b = \"" + good + "\"\n", ":2: key 'substitution.table_a': expected a string"},
      {"short", "[substitution]\ntable_a = \"" + good + "\"\ntable_b = \"00\"\n", ":3: key 'substitution.table_b': expected 512"},
      {"not a permutation", "[substitution]\ntable_a = \"" + a + "\"\ntable_b = \"" + good + "\"\n", "table_a': not a permutation"},
      {"not TOML", "[substitution\n", "settings.toml:1:"},
  };
  for (const auto& c : cases) {
    const fs::path file = dir.Write("settings.toml", c.toml);
    try {
      ReadContentTables(file);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const PublishError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // A settings file that does not exist must also surface as PublishError, not as the parser's own
  // exception.
  EXPECT_THROW(ReadContentTables(dir.Path() / "none.toml"), PublishError);
}

TEST(SigningKey, SavedKeyLoadsBackAndIsNeverOverwritten) {
  tavrel::test::TempDir dir;
  const SigningKey key = SigningKey::Generate();
  const fs::path file = dir.Path() / "publisher.pem";
  key.SavePem(file);
  // The equality also fails for extra bits: the key file must be readable and writable by its
  // owner and closed to group and others.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(SigningKey::LoadPem(file).PublicKeyHex(), key.PublicKeyHex());
  EXPECT_THROW(SigningKey::Generate().SavePem(file), PublishError);
  // The refused save must leave the first key in the file, since losing it would mean losing the
  // private half.
  EXPECT_EQ(SigningKey::LoadPem(file).PublicKeyHex(), key.PublicKeyHex());
}

TEST(SigningKey, RefusesWhatIsNotAnUnencryptedEd25519Key) {
  tavrel::test::TempDir dir;
  // Takes ownership of k and frees it, so a freshly generated key can be passed straight in. A
  // null cipher writes the key unencrypted.
  auto pem = [](EVP_PKEY* k, const EVP_CIPHER* cipher) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, k, cipher, nullptr, 0, nullptr, const_cast<char*>("passphrase"));
    char* data = nullptr;
    // The data still belongs to the BIO, so it is copied into text before BIO_free.
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(n));
    BIO_free(bio);
    EVP_PKEY_free(k);
    return text;
  };
  // The first two fail while the PEM is read and so share one message. The P-256 key reads without
  // trouble and is refused only by the check of the key's type.
  const struct {
    const char* name;
    std::string content;
    const char* message;
  } cases[] = {
      {"not a key", "hello\n", "not an unencrypted PEM private key"},
      {"encrypted", pem(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_aes_128_cbc()), "not an unencrypted PEM private key"},
      {"another kind", pem(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), nullptr), "another kind"},
  };
  for (const auto& c : cases) {
    const fs::path file = dir.Write(std::string(c.name) + ".pem", c.content);
    try {
      SigningKey::LoadPem(file);
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const PublishError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
