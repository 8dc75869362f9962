/*
 * Turns text into the one- and two-character tokens of the short-term index, for stored values and
 * for queries alike. FTS5 calls tokenize through the function table given to it at registration; a
 * stored value then goes through DocumentTokens, a query through like_chars and short_token. Both
 * routes decode with read_char and encode with append_char, which is what makes a query's token
 * equal the indexed one byte for byte. A change to either function leaves rows indexed earlier
 * with tokens that new queries may no longer match.
 */
#include "storage/database/short_terms.h"

#include <sqlite3.h>

#include <algorithm>
#include <bitset>
#include <new>
#include <unordered_set>

#include "storage/database/fts5_api.h"
#include "storage/sqlite/connection.h"

namespace jorvabel::storage::database {
namespace {

// SQLite's table of the value bits a UTF-8 lead byte 0xC0..0xFF carries.
constexpr std::uint8_t kLeadBits[64] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
};

// One character as LIKE's pattern matcher reads it (sqlite3Utf8Read), folded
// as LIKE folds it; `at` moves past it. The text must not be at a NUL.
std::uint32_t read_char(std::string_view text, std::size_t& at) {
  // A byte from 0x80 to 0xBF met here is kept as its own value. For the bytes C3 A9 the lead gives
  // 3, and (3 << 6) + 0x29 = 0xE9.
  std::uint32_t c = static_cast<unsigned char>(text[at++]);
  if (c >= 0xC0) {
    c = kLeadBits[c - 0xC0];
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
      c = (c << 6) + (0x3F & static_cast<unsigned char>(text[at++]));
    }
    // The bytes C0 80 decode to 0 and are replaced here too, so no character is 0 and append_char
    // never writes a NUL byte.
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
  }
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return c;
}

// Seven bits a byte, lowest first, the high bit set on all but the last: 0xE9 becomes the bytes E9
// 01. The clear high bit marks where a character ends, so characters can be joined without a
// separator.
void append_char(std::string& out, std::uint32_t c) {
  while (c >= 0x80) {
    out += static_cast<char>((c & 0x7F) | 0x80);
    c >>= 7;
  }
  out += static_cast<char>(c);
}

using TokenSink = int (*)(void*, int, const char*, int, int, int);

// Emits each distinct character and pair of adjacent characters of one
// column value once. Repeats add nothing to a detail=none index, so long
// values skip them here, where it is cheapest (ASCII in bitsets).
class DocumentTokens {
 public:
  DocumentTokens(void* ctx, TokenSink sink) : ctx_(ctx), sink_(sink) {}

  int run(std::string_view text) {
    const std::size_t end = std::min(text.find('\0'), text.size());
    // Values of up to 64 bytes skip the seen-sets and may emit the same token more than once.
    dedupe_ = end > 64;
    std::size_t at = 0;
    std::uint32_t previous = 0;
    std::size_t previous_start = 0;
    bool has_previous = false;
    while (at < end) {
      const std::size_t start = at;
      const std::uint32_t c = read_char(text.substr(0, end), at);
      // A pair follows the single of its second character and spans both: "aba" gives a, b, ab, a,
      // ba. A result other than SQLITE_OK from the sink ends the run and is handed back to FTS5.
      if (int rc = single(c, start, at); rc != SQLITE_OK) return rc;
      if (has_previous) {
        if (int rc = pair(previous, c, previous_start, at); rc != SQLITE_OK) return rc;
      }
      previous = c;
      previous_start = start;
      has_previous = true;
    }
    return SQLITE_OK;
  }

 private:
  int single(std::uint32_t c, std::size_t start, std::size_t end) {
    if (dedupe_) {
      // True means already seen. The insert records the character as it tests; the bitset is only
      // read here and set on the next line.
      if (c < 0x80 ? ascii_singles_.test(c) : !other_singles_.insert(c).second) return SQLITE_OK;
      if (c < 0x80) ascii_singles_.set(c);
    }
    token_.clear();
    append_char(token_, c);
    return emit(start, end);
  }

  int pair(std::uint32_t a, std::uint32_t b, std::size_t start, std::size_t end) {
    if (dedupe_) {
      if (a < 0x80 && b < 0x80) {
        // Unique below 0x4000, the size of the bitset: 'a' then 'b' is 97 * 128 + 98 = 12514.
        const std::size_t key = a * 0x80 + b;
        if (ascii_pairs_.test(key)) return SQLITE_OK;
        ascii_pairs_.set(key);
      } else if (!other_pairs_.insert((std::uint64_t{a} << 32) | b).second) {
        return SQLITE_OK;
      }
    }
    token_.clear();
    append_char(token_, a);
    append_char(token_, b);
    return emit(start, end);
  }

  int emit(std::size_t start, std::size_t end) {
    return sink_(ctx_, 0, token_.data(), static_cast<int>(token_.size()), static_cast<int>(start),
                 static_cast<int>(end));
  }

  void* ctx_;
  TokenSink sink_;
  bool dedupe_ = false;
  std::string token_;
  std::bitset<0x80> ascii_singles_;
  std::bitset<0x80 * 0x80> ascii_pairs_;
  std::unordered_set<std::uint32_t> other_singles_;
  std::unordered_set<std::uint64_t> other_pairs_;
};

// The tokenizer keeps no state between calls: one shared instance.
int create_tokenizer(void*, const char**, int, Fts5Tokenizer** out) {
  // Only the address matters, as a non-null handle: tokenize ignores it and delete_tokenizer has
  // nothing to free.
  static int instance = 0;
  *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
  return SQLITE_OK;
}

void delete_tokenizer(Fts5Tokenizer*) {}

int tokenize(Fts5Tokenizer*, void* ctx, int flags, const char* text, int size, TokenSink sink) {
  const std::string_view value = text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(size));
  if ((flags & FTS5_TOKENIZE_QUERY) != 0) {
    // A query phrase is one term, matched whole.
    const std::vector<std::uint32_t> chars = like_chars(value);
    // An empty value, or one that starts with a NUL, gives no token and still succeeds. Three or
    // more characters give a token that no stored value produces, so such a phrase matches
    // nothing.
    if (chars.empty()) return SQLITE_OK;
    const std::string token = short_token(chars);
    return sink(ctx, 0, token.data(), static_cast<int>(token.size()), 0, size);
  }
  try {
    DocumentTokens tokens(ctx, sink);
    return tokens.run(value);
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

}  // namespace

std::vector<std::uint32_t> like_chars(std::string_view text) {
  const std::size_t end = std::min(text.find('\0'), text.size());
  const std::string_view read = text.substr(0, end);
  std::vector<std::uint32_t> chars;
  std::size_t at = 0;
  while (at < read.size()) chars.push_back(read_char(read, at));
  return chars;
}

std::string short_token(std::span<const std::uint32_t> chars) {
  std::string token;
  for (const std::uint32_t c : chars) append_char(token, c);
  return token;
}

error::Result<void> register_short_term_tokenizer(sqlite::Connection& conn) {
  auto api = fts5_api_of(conn);
  if (!api) return std::unexpected(api.error());
  fts5_tokenizer tokenizer{create_tokenizer, delete_tokenizer, tokenize};
  // Copied because a string_view does not promise the terminating NUL that c_str() supplies.
  const std::string name(kShortTermTokenizer);
  if (int rc = (*api)->xCreateTokenizer(*api, name.c_str(), nullptr, &tokenizer, nullptr); rc != SQLITE_OK) {
    return std::unexpected(error::AppError::from_sqlite(conn.handle(), rc));
  }
  return {};
}

}  // namespace jorvabel::storage::database
