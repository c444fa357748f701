// Checks a signature of the content publisher: an Ed25519 signature (64 bytes, detached) over
// the signed bytes, checked against the publisher's public key from the settings (64 hex
// digits). The publisher signs the game layer's manifest (content/LayerManifest.h), which names
// every file of the layer with its SHA-256.
// Thread rules: callable from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Tavrel {

// True when `signature` is the publisher's signature of `signedBytes`. Otherwise false, with
// the reason (one line that names no key material) in `whyNot` when given.
bool VerifyPublisherSignature(std::span<const uint8_t> signedBytes, std::span<const uint8_t> signature, std::string_view publicKeyHex,
                              std::string* whyNot);

}  // namespace Tavrel
