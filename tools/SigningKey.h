// The publisher's Ed25519 key: made once by the content team, kept outside the repository
// (only the development key lives in tools/dev-keys/), loaded from a PEM file to sign the
// scripted layer's assembly. The private key never leaves this type except into its file.
// Thread rules: one thread at a time per key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/PublishError.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace Tavrel::Publish {

class SigningKey {
 public:
  // A new random key pair.
  static SigningKey Generate();
  // An unencrypted PEM Ed25519 private key, as OpenSSL writes it; throws PublishError.
  static SigningKey LoadPem(const std::filesystem::path& path);

  // Writes the private key as PEM into a new file readable by its owner only; an existing
  // file is never replaced. Throws PublishError.
  void SavePem(const std::filesystem::path& path) const;
  // The detached signature (64 bytes) of `data`.
  std::vector<uint8_t> Sign(std::span<const uint8_t> data) const;
  // The public key as 64 hexadecimal digits, the form of the host's setting.
  std::string PublicKeyHex() const;

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const;
  };
  explicit SigningKey(EVP_PKEY* key) : key_(key) {}
  std::unique_ptr<EVP_PKEY, Free> key_;
};

}  // namespace Tavrel::Publish
