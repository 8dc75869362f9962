// minisign signatures, checked with libsodium.
//   public key: Base64 of the two-line .pub file (an untrusted comment, then
//     Base64 of "Ed" ‖ key id (8 bytes) ‖ Ed25519 public key (32 bytes));
//   signature: Base64 of the .minisig file (an untrusted comment; Base64 of
//     algorithm ‖ key id ‖ signature; "trusted comment: …"; Base64 of the
//     global signature over signature ‖ trusted comment).
// Algorithm "Ed" signs the bytes themselves, "ED" their BLAKE2b-512 hash.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "updater/update.h"

namespace jorvabel::updater {

// Every failure, malformed input included, is
// "signature verification failed: DETAIL".
Outcome<void> verify_minisign(std::span<const std::uint8_t> message, std::string_view signature_base64,
                              std::string_view public_key_base64);

}  // namespace jorvabel::updater
