// The identity of a clip's content, used to find a capture that repeats one.
#pragma once

#include <string>
#include <vector>

#include "history/model/flavor.h"

namespace jorvabel::history::model {

// SHA-256 over each flavor's format name bytes followed by its data bytes, in
// list order with nothing in between, as 64 lower-case hex digits. Flavors must
// be in capture order: the same content captured again hashes the same only
// when its flavors come in the same order.
std::string content_hash(const std::vector<Flavor>& flavors);

}  // namespace jorvabel::history::model
