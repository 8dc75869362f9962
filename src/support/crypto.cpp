#include "support/crypto.h"

#include <cstdlib>

namespace jorvabel::support::crypto {
namespace {

// libsodium must be initialised once before use; sodium_init is itself
// thread-safe and idempotent, the static only saves repeated calls.
void ensure_sodium() {
  static const bool ready = [] {
    if (sodium_init() < 0) std::abort();  // no usable random source: nothing here can work
    return true;
  }();
  (void)ready;
}

}  // namespace

Sha256::Sha256() {
  ensure_sodium();
  crypto_hash_sha256_init(&state_);
}

void Sha256::update(std::span<const std::uint8_t> data) {
  crypto_hash_sha256_update(&state_, data.data(), data.size());
}

void Sha256::update(std::string_view data) {
  crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

std::array<std::uint8_t, 32> Sha256::finish() {
  std::array<std::uint8_t, 32> out{};
  crypto_hash_sha256_final(&state_, out.data());
  // Start over, so an object used after finish() hashes from nothing again.
  crypto_hash_sha256_init(&state_);
  return out;
}

std::string Sha256::finish_hex() {
  const auto digest = finish();
  return to_hex(digest);
}

std::string sha256_hex(std::span<const std::uint8_t> data) {
  Sha256 h;
  h.update(data);
  return h.finish_hex();
}

std::string to_hex(std::span<const std::uint8_t> data) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t b : data) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

std::string base64_encode(std::span<const std::uint8_t> data) {
  ensure_sodium();
  const std::size_t size = sodium_base64_encoded_len(data.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(size, '\0');  // size counts the terminating NUL
  sodium_bin2base64(out.data(), out.size(), data.data(), data.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(size - 1);
  return out;
}

std::expected<Bytes, std::string> base64_decode(std::string_view text) {
  ensure_sodium();
  Bytes out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // No ignore set and no end pointer: libsodium then refuses any character
  // outside the alphabet, missing padding and non-zero trailing bits.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::unexpected(std::string("invalid Base64 text"));
  }
  out.resize(length);
  return out;
}

}  // namespace jorvabel::support::crypto
