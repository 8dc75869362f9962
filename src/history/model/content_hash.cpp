/*
 * Feeds one running SHA-256 with each flavor in turn; "text/plain" holding "hi" contributes
 * "text/plainhi", and an empty list gives the digest of no input.
 */
#include "history/model/content_hash.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "support/crypto.h"

namespace jorvabel::history::model {

std::string content_hash(const std::vector<Flavor>& flavors) {
  support::crypto::Sha256 sha;
  for (const Flavor& flavor : flavors) {
    sha.update(std::string_view(flavor.format));
    sha.update(std::span<const std::uint8_t>(flavor.data));
  }
  return sha.finish_hex();
}

}  // namespace jorvabel::history::model
