/*
 * Runs the signature check over a table of cases: a known-good message, signature and key, then
 * variations on one of the three. Besides the verdict, each refusal row names a piece of the
 * expected reason, so a refusal for the wrong cause fails too.
 */
#include "content/PublisherSignature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ContentSubstitution.h"

namespace {

// A published Ed25519 known answer: a one-byte message (0x72), its key and signature.
constexpr char kPublicKey[] = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
constexpr char kOtherPublicKey[] = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr char kSignature[] =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
    "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";

// Takes well-formed hexadecimal only: the decoded optional is dereferenced without a check.
std::vector<uint8_t> Hex(const std::string& hex) { return *Tavrel::DecodeHex(hex); }

struct Case {
  const char* name;
  std::vector<uint8_t> message;
  std::vector<uint8_t> signature;
  std::string key;
  bool good;
  const char* why;  // part of the reason when not good
};

TEST(PublisherSignature, AcceptsOnlyTheSignedBytesWithTheirKey) {
  const std::vector<uint8_t> message{0x72};
  // Still 64 bytes long, so this refusal has to come from the verification and not from a length
  // check.
  std::vector<uint8_t> flipped = Hex(kSignature);
  flipped[10] ^= 0x01;
  std::vector<uint8_t> truncated = Hex(kSignature);
  truncated.pop_back();
  // The short key is valid hexadecimal of the wrong length (62 digits, 31 bytes), while the "g"
  // key has the right length but a bad digit; both must give the same reason.
  const Case cases[] = {
      {"good", message, Hex(kSignature), kPublicKey, true, ""},
      {"key in upper case", message, Hex(kSignature), "3D4017C3E843895A92B70AA74D1B7EBC9C982CCF2EC4968CC0CD55F12AF4660C", true, ""},
      {"one byte changed", {0x73}, Hex(kSignature), kPublicKey, false, "does not match"},
      {"byte appended", {0x72, 0x00}, Hex(kSignature), kPublicKey, false, "does not match"},
      {"nothing signed", {}, Hex(kSignature), kPublicKey, false, "does not match"},
      {"wrong key", message, Hex(kSignature), kOtherPublicKey, false, "does not match"},
      {"signature bit flipped", message, flipped, kPublicKey, false, "does not match"},
      {"truncated signature", message, truncated, kPublicKey, false, "63 bytes"},
      {"empty signature", message, {}, kPublicKey, false, "no signature"},
      {"key too short", message, Hex(kSignature), std::string(kPublicKey).substr(0, 62), false, "64 hexadecimal"},
      {"key not hex", message, Hex(kSignature), std::string(kPublicKey).replace(5, 1, "g"), false, "64 hexadecimal"},
      {"no key", message, Hex(kSignature), "", false, "64 hexadecimal"},
  };
  for (const Case& c : cases) {
    std::string whyNot;
    // The reason string is new for each row, so the empty check below shows that success leaves it
    // untouched.
    EXPECT_EQ(Tavrel::VerifyPublisherSignature(c.message, c.signature, c.key, &whyNot), c.good) << c.name;
    if (c.good) {
      EXPECT_EQ(whyNot, "") << c.name;
    } else {
      EXPECT_NE(whyNot.find(c.why), std::string::npos) << c.name << ": " << whyNot;
    }
  }
}

}  // namespace
