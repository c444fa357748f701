// OpenSSL's libcrypto as the host reaches it (digests, the publisher's signature check): loaded
// when first needed, not linked. Linked, its thousands of symbol bindings were resolved before
// main at every start; loaded here, a program that never hashes never pays them, and the host
// can have them resolved off the main thread (Prepare) while its script runtime starts.
//
// Include this instead of the OpenSSL headers: each libcrypto function the code calls is a
// macro for the loaded entry point, so the code reads as plain OpenSSL. A function not listed
// here fails to link, which is the cue to add it.
//
// Thread rules: the first call of Library() loads libcrypto (once, thread-safe); the entry
// points keep OpenSSL's own rules.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "engine/SharedLibrary.h"

namespace engine::crypto {

#define TAVREL_CRYPTO_FUNCTIONS(X) \
  X(ERR_clear_error) \
  X(ERR_error_string_n) \
  X(ERR_get_error) \
  X(EVP_Digest) \
  X(EVP_DigestFinal_ex) \
  X(EVP_DigestInit_ex) \
  X(EVP_DigestUpdate) \
  X(EVP_DigestVerify) \
  X(EVP_DigestVerifyInit) \
  X(EVP_MD_CTX_free) \
  X(EVP_MD_CTX_new) \
  X(EVP_PKEY_free) \
  X(EVP_PKEY_new_raw_public_key) \
  X(EVP_md5) \
  X(EVP_sha256) \
  X(SHA256)

struct Api {
  TAVREL_CRYPTO_FUNCTIONS(TAVREL_ENTRY_POINT)
};

// The loaded entry points. Throws std::runtime_error naming the library or the function when
// libcrypto cannot be loaded (and tries again at the next call).
const Api& Library();

// Loads libcrypto and sets up what the first SHA-256 digest and the first Ed25519 check
// would otherwise set up when they run (the library's configuration, its default provider and
// those algorithms), so that a later check costs only its own work. For a thread of its own at
// start; a failure is left for the first real use to report.
void Prepare();

}  // namespace engine::crypto

#ifndef TAVREL_CRYPTO_LOADER
#define ERR_clear_error (::engine::crypto::Library().ERR_clear_error)
#define ERR_error_string_n (::engine::crypto::Library().ERR_error_string_n)
#define ERR_get_error (::engine::crypto::Library().ERR_get_error)
#define EVP_Digest (::engine::crypto::Library().EVP_Digest)
#define EVP_DigestFinal_ex (::engine::crypto::Library().EVP_DigestFinal_ex)
#define EVP_DigestInit_ex (::engine::crypto::Library().EVP_DigestInit_ex)
#define EVP_DigestUpdate (::engine::crypto::Library().EVP_DigestUpdate)
#define EVP_DigestVerify (::engine::crypto::Library().EVP_DigestVerify)
#define EVP_DigestVerifyInit (::engine::crypto::Library().EVP_DigestVerifyInit)
#define EVP_MD_CTX_free (::engine::crypto::Library().EVP_MD_CTX_free)
#define EVP_MD_CTX_new (::engine::crypto::Library().EVP_MD_CTX_new)
#define EVP_PKEY_free (::engine::crypto::Library().EVP_PKEY_free)
#define EVP_PKEY_new_raw_public_key (::engine::crypto::Library().EVP_PKEY_new_raw_public_key)
#define EVP_md5 (::engine::crypto::Library().EVP_md5)
#define EVP_sha256 (::engine::crypto::Library().EVP_sha256)
#define SHA256 (::engine::crypto::Library().SHA256)
#endif
