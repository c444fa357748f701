// Checks the publisher's signature of the scripted layer's assembly before the host loads it:
// an Ed25519 signature (64 bytes, detached, stored beside the assembly) over the restored
// plain assembly, checked against the publisher's public key from the settings (64 hex digits).
// Thread rules: callable from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Tavrel {

// The signature lies beside the assembly: the assembly's location followed by this suffix
// ("Data/1003/10031.sig").
inline constexpr char kAssemblySignatureSuffix[] = ".sig";

// True when `signature` is the publisher's signature of `plainAssembly`. Otherwise false, with
// the reason (one line that names no key material) in `whyNot` when given.
bool VerifyAssemblySignature(std::span<const uint8_t> plainAssembly, std::span<const uint8_t> signature, std::string_view publicKeyHex,
                             std::string* whyNot);

}  // namespace Tavrel
