// The short-term index's tokenizer: a term of one or two characters matches a
// clip exactly when LIKE '%term%' would, so the index holds every single
// character and every pair of adjacent characters of each column, read and
// folded as LIKE reads and folds them, and a query is the whole term as one
// token. Registered on each connection as the FTS5 tokenizer "short_terms".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database {

inline constexpr std::string_view kShortTermTokenizer = "short_terms";

// The characters of `text` as LIKE reads them (SQLite's UTF-8 reader: a lead
// byte takes every continuation byte after it; overlong, surrogate and
// U+FFFE/U+FFFF values read as U+FFFD; a stray continuation byte is itself),
// up to the first NUL, with ASCII A-Z folded to a-z and nothing else folded.
std::vector<std::uint32_t> like_chars(std::string_view text);

// The token of a run of folded characters: each character as a little-endian
// base-128 number (ASCII stays itself), so tokens of one and of two
// characters never coincide and no token holds a NUL byte.
std::string short_token(std::span<const std::uint32_t> chars);

// Registers the tokenizer on `conn` (through the connection's fts5_api).
// Fails with Storage when FTS5 is missing or refuses it.
error::Result<void> register_short_term_tokenizer(sqlite::Connection& conn);

}  // namespace jorvabel::storage::database
