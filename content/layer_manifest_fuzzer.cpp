// Game layer manifests from outside. The input is read twice: as a whole manifest file
// (refused unless signed with the key, which no input is), and as the text a publisher signed,
// signed here with a key of this run so that the reader goes on past the signature to every
// line. Either way the reader gives a manifest or a refusal with its reason; nothing else.
#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "content/ContentSubstitution.h"
#include "content/LayerManifest.h"

namespace {

struct RunKey {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  std::string publicHex;
  RunKey() {
    uint8_t raw[32];
    size_t n = sizeof raw;
    if (!key || EVP_PKEY_get_raw_public_key(key, raw, &n) != 1) std::abort();
    publicHex = Tavrel::EncodeHex(std::span<const uint8_t>(raw, n));
  }
  std::string Signed(std::string_view body) const {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    uint8_t signature[64];
    size_t n = sizeof signature;
    static const uint8_t kNothing = 0;
    const auto* data = body.empty() ? &kNothing : reinterpret_cast<const uint8_t*>(body.data());
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 || EVP_DigestSign(ctx.get(), signature, &n, data, body.size()) != 1)
      std::abort();
    return Tavrel::SignedLayerManifest(body, std::span<const uint8_t>(signature, n));
  }
};

void Check(std::span<const uint8_t> file, const std::string& publicHex) {
  std::string whyNot;
  const auto manifest = Tavrel::ReadSignedLayerManifest(file, publicHex, &whyNot);
  if (!manifest) {
    if (whyNot.empty() || whyNot.find('\n') != std::string::npos) std::abort();  // one line says why
    return;
  }
  if (Tavrel::LayerVersion::Parse(manifest->version.Text()) != manifest->version) std::abort();
  for (const auto& entry : manifest->files) {
    if (manifest->Find(entry.name) != &entry) std::abort();  // each name once
    if (entry.name.find('/') != std::string::npos || entry.name == "..") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const RunKey key;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(std::span<const uint8_t>(data, size), key.publicHex);
  const std::string signedText = key.Signed(text);
  Check(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(signedText.data()), signedText.size()), key.publicHex);
  if (const auto version = Tavrel::LayerVersion::Parse(text)) {
    if (Tavrel::LayerVersion::Parse(version->Text()) != *version) std::abort();
  }
  return 0;
}
