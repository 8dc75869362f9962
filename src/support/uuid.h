// Version-7 UUIDs in their 36-character lower-case text form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/rfc3339.h"

namespace jorvabel::support::uuid {

// A new version-7 UUID for the current time. Ids made by one process sort in
// the order they were made, also within one millisecond.
std::string new_v7();

// A version-7 UUID for the given time (milliseconds since the epoch in the
// first 48 bits), random elsewhere.
std::string v7_at(rfc3339::Timestamp t);

// True for a 36-character UUID text (any version), hex digits in either case.
bool is_uuid_text(std::string_view text);

// True for any textual form UUID parsers accept: the 36-character form, 32
// bare hex digits, the 36-character form in braces, and "urn:uuid:" before
// the 36-character form. Hex digits in either case.
bool is_uuid_in_any_form(std::string_view text);

// The UUID's value as 32 lower-case hex digits, for a text in any of the
// forms above; none for any other text. Compared as text, these order UUIDs
// by value: a version-7 UUID's 48-bit time first, then the rest.
std::optional<std::string> value_digits(std::string_view text);

}  // namespace jorvabel::support::uuid
