/*
 * Checks a package against a minisign signature and public key, each given as Base64 of a whole
 * file whose inner lines are Base64 again. Both are unpacked and measured before any cryptography,
 * so the fixed offsets used later are in range. Two signatures must then hold under the same key:
 * one over the package or its hash, and a global one over that signature and the trusted comment.
 * The first check that does not hold ends the call with its own detail.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/crypto.h"

namespace jorvabel::updater {
namespace {

constexpr std::size_t kKeyIdSize = 8;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::unexpected<std::string> failed(std::string_view detail) {
  return std::unexpected("signature verification failed: " + std::string(detail));
}

// The views point into `text`, so its owner must outlive them; that is why the caller keeps the
// decoded files in named strings. "a\r\nb\n" gives "a" and "b": carriage returns are dropped and a
// final newline adds no empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string as_text(const support::crypto::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

Outcome<void> verify_minisign(std::span<const std::uint8_t> message, std::string_view signature_base64,
                              std::string_view public_key_base64) {
  // sodium_init returns 1 when it has already run, so calling it for each verification is fine and
  // just a negative value is a failure.
  if (sodium_init() < 0) return failed("libsodium cannot start");

  auto key_file = support::crypto::base64_decode(public_key_base64);
  if (!key_file) return failed("the public key is not Base64");
  auto key_text = as_text(*key_file);
  auto key_lines = lines_of(key_text);
  // The first line is a free comment and is not examined; lines after the second are ignored.
  if (key_lines.size() < 2) return failed("the public key is not a minisign public key file");
  auto key = support::crypto::base64_decode(key_lines[1]);
  // 2 + 8 + 32 = 42 bytes. The size is tested before the algorithm letters are read, so a short
  // key is never indexed.
  if (!key || key->size() != 2 + kKeyIdSize + crypto_sign_PUBLICKEYBYTES || (*key)[0] != 'E' || (*key)[1] != 'd') {
    return failed("the public key is not an Ed25519 minisign key");
  }

  auto sig_file = support::crypto::base64_decode(signature_base64);
  if (!sig_file) return failed("the signature is not Base64");
  auto sig_text = as_text(*sig_file);
  auto sig_lines = lines_of(sig_text);
  if (sig_lines.size() < 4 || !sig_lines[2].starts_with(kTrustedPrefix)) {
    return failed("the signature is not a minisign signature file");
  }
  auto signature = support::crypto::base64_decode(sig_lines[1]);
  // 2 + 8 + 64 = 74 bytes: algorithm, key id, signature.
  if (!signature || signature->size() != 2 + kKeyIdSize + crypto_sign_BYTES) {
    return failed("the signature line is malformed");
  }
  auto global = support::crypto::base64_decode(sig_lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return failed("the global signature is malformed");

  const std::uint8_t* public_key = key->data() + 2 + kKeyIdSize;
  // A matching id proves nothing by itself; comparing it gives a clearer message than a failed
  // signature would when the keys differ.
  if (std::memcmp(signature->data() + 2, key->data() + 2, kKeyIdSize) != 0) {
    return failed("the signature was made with another key");
  }
  // The case of the second letter picks the scheme. The public key carries "Ed" for both, so this
  // choice rests on the signature alone.
  bool hashed = (*signature)[0] == 'E' && (*signature)[1] == 'D';
  bool plain = (*signature)[0] == 'E' && (*signature)[1] == 'd';
  if (!hashed && !plain) return failed("unknown signature algorithm");

  const std::uint8_t* sig = signature->data() + 2 + kKeyIdSize;
  int verified;
  if (hashed) {
    // The largest digest size is 64 bytes, which makes this BLAKE2b-512; the null key of length 0
    // makes it unkeyed.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(sig, digest.data(), digest.size(), public_key);
  } else {
    verified = crypto_sign_verify_detached(sig, message.data(), message.size(), public_key);
  }
  // libsodium returns 0 for a valid signature and -1 otherwise.
  if (verified != 0) return failed("the signature does not match the package");

  auto trusted = sig_lines[2].substr(kTrustedPrefix.size());
  // The signed data is the bare 64-byte signature, without algorithm and key id, followed by the
  // comment without its prefix: a 20-byte comment makes 84 bytes. Including the signature ties the
  // comment to this package, so one taken from another signature file is refused.
  std::vector<std::uint8_t> signed_comment(sig, sig + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), public_key) != 0) {
    return failed("the trusted comment does not match its signature");
  }
  return {};
}

}  // namespace jorvabel::updater
