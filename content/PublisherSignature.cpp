/*
 * Checks the signature with OpenSSL, testing the key and the lengths first; each refusal leaves
 * through Fail, so the reason and the error queue are handled in one place.
 */
#include "content/PublisherSignature.h"

#include <memory>

#include "content/ContentSubstitution.h"
#include "engine/CryptoApi.h"

namespace Tavrel {

namespace {

constexpr size_t kPublicKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

// With these deleters the key and the context are freed on whichever return is taken.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

bool Fail(std::string* whyNot, std::string why) {
  ERR_clear_error();  // leave no failure queued for the thread's next OpenSSL user
  if (whyNot) *whyNot = std::move(why);
  return false;
}

}  // namespace

bool VerifyPublisherSignature(std::span<const uint8_t> signedBytes, std::span<const uint8_t> signature, std::string_view publicKeyHex,
                              std::string* whyNot) {
  const auto key = DecodeHex(publicKeyHex);
  // Two digits make one byte, so 64 digits give the 32 bytes of an Ed25519 key.
  if (!key || key->size() != kPublicKeyBytes) return Fail(whyNot, "the publisher's public key setting is not 64 hexadecimal digits");
  if (signature.empty()) return Fail(whyNot, "there is no signature");
  if (signature.size() != kSignatureBytes)
    return Fail(whyNot, "the signature is " + std::to_string(signature.size()) + " bytes long, expected " + std::to_string(kSignatureBytes));

  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()));
  if (!pkey) return Fail(whyNot, "the publisher's public key setting is not a valid Ed25519 key");
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so the digest must be null.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
    return Fail(whyNot, "the signature check could not be set up");
  // An empty span may hold a null pointer; this gives OpenSSL a real address, with length 0.
  static const uint8_t kNothing = 0;
  const uint8_t* data = signedBytes.empty() ? &kNothing : signedBytes.data();
  // Only 1 means a match; a mismatch gives 0 and other errors may be negative, so a plain truth
  // test would accept some failures.
  if (EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data, signedBytes.size()) != 1)
    return Fail(whyNot, "the signature does not match (changed, damaged or signed with another key)");
  return true;
}

}  // namespace Tavrel
