/*
 * Checks the layer manifest from both sides: a body built and signed with a freshly made key must
 * read back and cover its files, and altered or badly formed manifests must be refused. The
 * refusal cases fall into two groups, text changed after signing, which has to fail before
 * parsing, and bad text signed correctly, which has to fail in the parser. Each case also names
 * part of the expected reason, so a refusal by the wrong check fails the test. Version parsing and
 * order and the development key comparison are tested on their own.
 */
#include "content/LayerManifest.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "content/ContentSubstitution.h"

namespace {

using Tavrel::LayerVersion;
using Bytes = std::vector<uint8_t>;

// Goes by the string's size, so a NUL inside the text is kept.
Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An Ed25519 key pair made for the test, signing as the publisher does.
class TestKey {
 public:
  TestKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {}
  std::string PublicHex() const {
    uint8_t raw[32];
    size_t n = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &n);
    return Tavrel::EncodeHex(std::span<const uint8_t>(raw, n));
  }
  Bytes Sign(const std::string& body) const {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes long, which gives the 128 hex digits of the signature line.
    Bytes signature(64);
    size_t n = signature.size();
    // Ed25519 does its own hashing and signs in one call, so no digest is named here and there is
    // no separate update step.
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
    EVP_DigestSign(ctx.get(), signature.data(), &n, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    return signature;
  }
  std::string Signed(const std::string& body) const { return Tavrel::SignedLayerManifest(body, Sign(body)); }

 private:
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key_;
};

// 15 bytes here and 11 in kSymbols; the size messages and the "file 10032 11 " replacements below
// depend on these lengths.
const Bytes kAssembly = AsBytes("MZ the assembly");
const Bytes kSymbols = AsBytes("the symbols");

std::string Body(const std::string& version = "1.4.0") {
  return Tavrel::LayerManifestBody(*LayerVersion::Parse(version), {{"10031", kAssembly}, {"10032", kSymbols}});
}

TEST(LayerManifest, SignedManifestReadsBackWithVersionAndCoversExactlyItsFiles) {
  const TestKey key;
  const std::string file = key.Signed(Body());
  EXPECT_EQ(file.substr(0, file.find("file ")), "tavrel-layer-manifest 1\nversion 1.4.0\n");
  std::string whyNot;
  // The byte vector passed in is a temporary that is gone after this statement, so the manifest
  // must own its names and digests.
  const auto manifest = Tavrel::ReadSignedLayerManifest(AsBytes(file), key.PublicHex(), &whyNot);
  ASSERT_TRUE(manifest) << whyNot;
  EXPECT_EQ(manifest->version.Text(), "1.4.0");
  ASSERT_EQ(manifest->files.size(), 2u);
  EXPECT_TRUE(manifest->Covers("10031", kAssembly, &whyNot)) << whyNot;
  EXPECT_TRUE(manifest->Covers("10032", kSymbols, &whyNot)) << whyNot;

  // Flipping one bit keeps the length, so the size check passes and the digest has to catch the
  // change.
  Bytes changed = kAssembly;
  changed[5] ^= 1;
  Bytes longer = kSymbols;
  longer.push_back(0);
  const struct {
    const char* name;
    const char* file;
    Bytes bytes;
    const char* why;
  } refused[] = {
      {"one byte changed", "10031", changed, "differs from the one the manifest names"},
      {"one byte more", "10032", longer, "is 12 bytes long, the manifest names 11"},
      {"the other file", "10031", kSymbols, "bytes long, the manifest names"},
      {"a file it does not name", "10033", kSymbols, "does not name the file 10033"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(manifest->Covers(c.file, c.bytes, &whyNot)) << c.name;
    EXPECT_NE(whyNot.find(c.why), std::string::npos) << c.name << ": " << whyNot;
  }
}

TEST(LayerManifest, RefusesEveryManifestThatIsNotTheSignedOneOrNotWellFormed) {
  const TestKey key, other;
  const std::string good = key.Signed(Body());
  const std::string body = Body();
  // Replaces the first match in a copy. If from is missing, find gives npos and replace throws, so
  // a case cannot quietly run on unchanged text.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) { return text.replace(text.find(from), from.size(), to); };
  // The whole line for 10031 with its "\n", so replacing it with an empty string removes the line
  // cleanly.
  const std::string fileLine = body.substr(body.find("file 10031"), body.find('\n', body.find("file 10031")) + 1 - body.find("file 10031"));
  // Some rows rest on exact lengths. Cutting 3 characters off the file removes the line end and
  // two hex digits, leaving 126 digits or 63 bytes. The size of 14 nines is one digit over the
  // parser's limit of 13. The literal with a NUL is written in two pieces because "\032" would be
  // read as one octal escape; its length is 8 + 1 + 2 = 11.
  const struct {
    const char* name;
    std::string manifest;
    const char* why;
  } cases[] = {
      // Changed after signing: the signature no longer matches.
      {"version raised", replaced(good, "version 1.4.0", "version 9.4.0"), "signature does not match"},
      {"a digest changed", replaced(good, fileLine.substr(fileLine.size() - 5), "0000\n"), "signature does not match"},
      {"a file line dropped", replaced(good, fileLine, ""), "signature does not match"},
      {"signed with another key", other.Signed(body), "signature does not match"},
      {"line appended after the signature", good + "file x 1 " + std::string(64, '0') + "\n", "does not end with its signature line"},
      {"no line end after the signature", good.substr(0, good.size() - 1), "does not end with its signature line"},
      {"signature cut short", good.substr(0, good.size() - 3) + "\n", "signature is 63 bytes long"},
      {"signature not hex", replaced(good, "signature ", "signature zz"), "not hexadecimal"},
      {"no signature line", body, "does not end with its signature line"},
      {"empty", "", "has no manifest"},
      {"huge", std::string(Tavrel::kLayerManifestMaxBytes + 1, 'x'), "more than 65536"},
      {"only a line end", "\n", "does not end with its signature line"},
      // Signed, but not a manifest this host reads.
      {"another format", key.Signed(replaced(body, "tavrel-layer-manifest 1", "tavrel-layer-manifest 2")), "line 1: expected"},
      {"no version", key.Signed(replaced(body, "version 1.4.0\n", "")), "line 2: expected \"version"},
      {"version with an empty part", key.Signed(replaced(body, "1.4.0", "1..0")), "line 2: the version"},
      {"version of five parts", key.Signed(replaced(body, "1.4.0", "1.4.0.0.1")), "line 2: the version"},
      {"negative version", key.Signed(replaced(body, "1.4.0", "-1")), "line 2: the version"},
      {"version part too long", key.Signed(replaced(body, "1.4.0", "1.4294967296")), "line 2: the version"},
      {"name with a folder", key.Signed(replaced(body, "file 10032", "file ../10032")), "line 4: the file name"},
      {"absolute name", key.Signed(replaced(body, "file 10032", "file /etc/10032")), "line 4: the file name"},
      {"name twice", key.Signed(replaced(body, "file 10032", "file 10031")), "line 4: the file 10031 is named twice"},
      {"name with a NUL", key.Signed(replaced(body, "file 10032", std::string("file 100\0" "32", 11))), "line 4: the file name"},
      {"size not a number", key.Signed(replaced(body, "file 10032 11 ", "file 10032 1x ")), "line 4: the size"},
      {"size beyond any file", key.Signed(replaced(body, "file 10032 11 ", "file 10032 99999999999999 ")), "line 4: the size"},
      {"short digest", key.Signed(replaced(body, fileLine, fileLine.substr(0, fileLine.size() - 2) + "\n")), "line 3: the SHA-256"},
      {"extra field", key.Signed(replaced(body, fileLine, fileLine.substr(0, fileLine.size() - 1) + " x\n")), "line 3: expected \"file"},
      {"carriage returns", key.Signed(replaced(body, "\n", "\r\n")), "line 1: expected"},
  };
  for (const auto& c : cases) {
    std::string whyNot;
    EXPECT_FALSE(Tavrel::ReadSignedLayerManifest(AsBytes(c.manifest), key.PublicHex(), &whyNot)) << c.name;
    // Checks which test refused the manifest, since a refusal alone would also pass if, say, a
    // parser case failed on its signature.
    EXPECT_NE(whyNot.find(c.why), std::string::npos) << c.name << ": " << whyNot;
  }
}

TEST(LayerManifest, PublisherSideRefusesNamesTheManifestCannotHold) {
  const LayerVersion v = *LayerVersion::Parse("1");
  // The space and the "\n" would split a field or a line, and the slash would leave the folder.
  for (const char* name : {"", ".", "..", "a/b", "a b", "x\n"}) {
    EXPECT_THROW(Tavrel::LayerManifestBody(v, {{name, kAssembly}}), std::invalid_argument) << name;
  }
  EXPECT_THROW(Tavrel::LayerManifestBody(v, {{"10031", kAssembly}, {"10031", kSymbols}}), std::invalid_argument);
}

TEST(LayerVersion, ComparesNumberByNumber) {
  // "1.9" before "1.10" would fail if the parts were compared as text, and "1" before "1.0.1"
  // needs the missing parts to count as 0.
  const struct {
    const char* older;
    const char* newer;
  } ordered[] = {{"1", "2"}, {"1.9", "1.10"}, {"1", "1.0.1"}, {"1.99.99.99", "2"}, {"0.0.0.1", "0.0.1"}, {"999999999", "999999999.1"}};
  for (const auto& c : ordered) {
    const auto older = LayerVersion::Parse(c.older), newer = LayerVersion::Parse(c.newer);
    ASSERT_TRUE(older && newer) << c.older << " " << c.newer;
    EXPECT_LT(*older, *newer) << c.older << " < " << c.newer;
    EXPECT_GT(*newer, *older) << c.newer << " > " << c.older;
  }
  // Equality goes through the same padded comparison, so versions with different numbers of parts
  // can be equal.
  EXPECT_EQ(*LayerVersion::Parse("1.4"), *LayerVersion::Parse("1.4.0.0"));
  EXPECT_EQ(LayerVersion::Parse("007.1")->Text(), "7.1");
  // The last text has ten digits, one more than a part may have.
  for (const char* bad : {"", ".", "1.", ".1", "1.2.3.4.5", "a", "1.a", "+1", " 1", "1 ", "1234567890"}) {
    EXPECT_FALSE(LayerVersion::Parse(bad)) << "\"" << bad << "\"";
  }
}

TEST(LayerManifest, TheDevelopmentKeyIsKnownInEitherCase) {
  std::string upper = Tavrel::kDevelopmentContentPublicKey;
  // toupper is undefined for negative values other than EOF, hence the cast; digits pass through
  // unchanged.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(Tavrel::IsDevelopmentContentKey(Tavrel::kDevelopmentContentPublicKey));
  EXPECT_TRUE(Tavrel::IsDevelopmentContentKey(upper));
  EXPECT_FALSE(Tavrel::IsDevelopmentContentKey(TestKey().PublicHex()));
  // One character short, so the length test must refuse it.
  EXPECT_FALSE(Tavrel::IsDevelopmentContentKey(upper.substr(1)));
}

}  // namespace
