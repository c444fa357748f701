#define TAVREL_CRYPTO_LOADER
#include "engine/CryptoApi.h"

#include <exception>

namespace engine::crypto {

const Api& Library() { TAVREL_LOAD_ENTRY_POINTS(Api, TAVREL_CRYPTO_FUNCTIONS, "libcrypto.so.3"); }

void Prepare() {
  try {
    const Api& api = Library();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    static const unsigned char kNothing = 0;
    api.EVP_Digest(&kNothing, 0, digest, &length, api.EVP_sha256(), nullptr);
    // Any 32 bytes make a raw Ed25519 key; setting up a check with it fetches the algorithms
    // the publisher's signature check uses.
    static const unsigned char kKey[32] = {};
    if (EVP_PKEY* key = api.EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, kKey, sizeof kKey)) {
      if (EVP_MD_CTX* ctx = api.EVP_MD_CTX_new()) {
        api.EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key);
        api.EVP_MD_CTX_free(ctx);
      }
      api.EVP_PKEY_free(key);
    }
    api.ERR_clear_error();
  } catch (const std::exception&) {
    // Not loadable here: the first real use reports it where it matters.
  }
}

}  // namespace engine::crypto
