/*
 * Makes, loads, saves and uses Ed25519 keys through OpenSSL. A SigningKey owns its EVP_PKEY and
 * frees it through the Free deleter, while BIOs and digest contexts live in local unique_ptrs, so
 * an exception releases them too. Failures go through Fail, which turns them into a PublishError.
 */
#include "tools/SigningKey.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "content/ContentSubstitution.h"

namespace Tavrel::Publish {

namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Empties OpenSSL's per-thread error queue, so entries from this failure are not mistaken for
// those of a later call. Callers build the text first, so errno is read before the queue is
// cleared.
[[noreturn]] void Fail(const std::string& what) {
  ERR_clear_error();
  throw PublishError(what);
}

// Never asks for a passphrase: the publisher runs unattended, and an encrypted key is refused.
int NoPassphrase(char*, int, int, void*) { return -1; }

}  // namespace

void SigningKey::Free::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

SigningKey SigningKey::Generate() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (!key) Fail("cannot generate an Ed25519 key");
  return SigningKey(key);
}

SigningKey SigningKey::LoadPem(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read the key file \"" + path.string() + "\": " + std::strerror(errno));
  const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The BIO reads from pem without copying it, so pem is declared first and outlives it.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr) : nullptr;
  if (!key) Fail("the key file \"" + path.string() + "\" is not an unencrypted PEM private key");
  // Takes the key over before its type is checked, so the throw below also frees it.
  SigningKey result(key);
  if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) Fail("the key file \"" + path.string() + "\" holds a key of another kind than Ed25519");
  return result;
}

void SigningKey::SavePem(const std::filesystem::path& path) const {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) Fail("cannot encode the key as PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // O_EXCL makes an existing file an error instead of replacing a key, and mode 0600 keeps the
  // private half from other users from the moment the file exists.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot create the key file \"" + path.string() + "\": " + std::strerror(errno));
  const bool written = ::write(fd, data, static_cast<size_t>(size)) == size;
  // Closed even after a failed write, so the descriptor is not leaked. The file was created by
  // this call, so removing it on failure cannot delete an older key.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(path.c_str());
    Fail("cannot write the key file \"" + path.string() + "\"");
  }
}

std::vector<uint8_t> SigningKey::Sign(std::span<const uint8_t> data) const {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  std::vector<uint8_t> signature(64);
  size_t length = signature.size();
  // An empty span may hold a null pointer; this gives OpenSSL a real address to go with the length
  // of zero.
  static const uint8_t kNothing = 0;
  // No digest is named because Ed25519 does its own hashing and signs the whole message in one
  // call.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature.data(), &length, data.empty() ? &kNothing : data.data(), data.size()) != 1)
    Fail("cannot sign with the Ed25519 key");
  signature.resize(length);
  return signature;
}

// An Ed25519 public key is 32 raw bytes, which makes 64 hex digits.
std::string SigningKey::PublicKeyHex() const {
  uint8_t raw[32];
  size_t length = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key_.get(), raw, &length) != 1 || length != sizeof raw) Fail("cannot read the public key");
  return EncodeHex(std::span<const uint8_t>(raw, length));
}

}  // namespace Tavrel::Publish
