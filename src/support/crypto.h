// Hashing and Base64, on libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

namespace jorvabel::support::crypto {

using Bytes = std::vector<std::uint8_t>;

// Incremental SHA-256. finish() may be called once per message; the object
// then starts over from an empty message.
class Sha256 {
 public:
  Sha256();
  void update(std::span<const std::uint8_t> data);
  void update(std::string_view data);
  std::array<std::uint8_t, 32> finish();
  // finish() as 64 lower-case hexadecimal digits.
  std::string finish_hex();

 private:
  crypto_hash_sha256_state state_;
};

std::string sha256_hex(std::span<const std::uint8_t> data);
std::string to_hex(std::span<const std::uint8_t> data);

// Standard alphabet with padding.
std::string base64_encode(std::span<const std::uint8_t> data);
// Standard alphabet; padding required. Fails on any other character.
std::expected<Bytes, std::string> base64_decode(std::string_view text);

}  // namespace jorvabel::support::crypto
