/*
 * Feeds verify_minisign a package, a signature file and a public key file, and checks both its
 * acceptance and the wording of its refusals. The fixture files are read whole and wrapped in
 * Base64, which is the form the function takes them in. The failure table starts from one valid ED
 * signature and alters one input per case in most rows, so that the expected text points at the
 * check that refused it.
 */
#include "updater/minisign.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/crypto.h"

namespace jorvabel::updater {
namespace {

// Files made with the minisign tool: a key pair's public half, a second
// key's, and one package signed with the default ("ED", hashed) and the
// legacy ("Ed", -l) algorithm.
std::string fixture(const std::string& name) {
  // Binary mode keeps the package bytes free of newline translation, which would break the
  // signature.
  std::ifstream in(std::string(JORVABEL_TEST_DATA) + "/minisign/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string b64(std::string_view text) {
  return support::crypto::base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Minisign, SignaturesOfBothAlgorithmsVerify) {
  auto package = bytes(fixture("package.bin"));
  for (const char* sig : {"package.bin.ED.minisig", "package.bin.Ed.minisig"}) {
    auto verified = verify_minisign(package, b64(fixture(sig)), b64(fixture("key.pub")));
    EXPECT_TRUE(verified) << sig << ": " << verified.error();
  }
}

TEST(Minisign, EveryFaultIsAVerificationFailure) {
  auto package = bytes(fixture("package.bin"));
  auto key = b64(fixture("key.pub"));
  auto signature = fixture("package.bin.ED.minisig");

  auto flipped = package;
  flipped[3] ^= 0x01;
  std::string comment_changed = signature;
  // Both texts are 15 characters long, so the file keeps its layout and just the signed comment
  // differs. The text has to be present: a failed find would make replace throw.
  comment_changed.replace(comment_changed.find("test package ED"), 15, "test package XX");
  // The search starts before the final newline, so it finds the one that ends the line above.
  // Everything up to there is kept and the last line is swapped for a short one.
  std::string global_cut = signature.substr(0, signature.rfind('\n', signature.size() - 2) + 1) + "AAAA\n";

  struct Case {
    const char* name;
    Bytes message;
    std::string signature;
    std::string key;
    std::string detail;
  };
  const Case cases[] = {
      {"byte flipped", flipped, b64(signature), key, "the signature does not match the package"},
      {"other key", package, b64(signature), b64(fixture("other.pub")), "the signature was made with another key"},
      {"trusted comment changed", package, b64(comment_changed), key,
       "the trusted comment does not match its signature"},
      {"signature not Base64", package, "network!", key, "the signature is not Base64"},
      {"key not Base64", package, b64(signature), "%%%", "the public key is not Base64"},
      {"key one line", package, b64(signature), b64("RWQ\n"), "the public key is not a minisign public key file"},
      {"key too short", package, b64(signature), b64("c\nRWQsFbn/\n"), "the public key is not an Ed25519 minisign key"},
      {"signature two lines", package, b64("a\nb\n"), key, "the signature is not a minisign signature file"},
      {"global signature cut", package, b64(global_cut), key, "the global signature is malformed"},
      {"empty", package, "", "", "the public key is not a minisign public key file"},
  };
  for (const auto& c : cases) {
    auto verified = verify_minisign(c.message, c.signature, c.key);
    // Stops the test on an unexpected success, because the next line reads the error.
    ASSERT_FALSE(verified) << c.name;
    EXPECT_EQ(verified.error(), "signature verification failed: " + c.detail) << c.name;
  }
}

}  // namespace
}  // namespace jorvabel::updater
