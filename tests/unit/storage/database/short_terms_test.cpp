// The short-term tokenizer against LIKE itself: how it reads and folds
// characters, and that a MATCH of its index finds exactly the rows
// LIKE '%term%' finds, malformed UTF-8 included.
#include "storage/database/short_terms.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/database/query_conditions.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "support/unicode.h"

namespace jorvabel::storage::database {
namespace {

// Checks the short-term search index at three levels: how text splits into characters, how a run
// of characters becomes a token, and whether the index answers as SQLite's LIKE does. For the
// last, the fixture fills a plain table with sound and broken UTF-8 and builds the index over it;
// a term is then put to both, and the two sets of rowids must be equal. The tokenizer has to be
// registered before the index table names it, and the index rebuilt after the last insert, or
// MATCH would find no rows.
struct CharsCase {
  const char* name;
  std::string text;
  std::vector<std::uint32_t> chars;
};

TEST(ShortTermsTest, ReadsAndFoldsCharactersAsLike) {
  // Lead byte C3 gives 3 and each A9 adds the six bits 0x29, so C3 A9 A9 is 3 << 12 | 0x29 << 6 |
  // 0x29 = 0x3A69, one character where strict UTF-8 sees é and a stray byte. C0 80 comes to 0, too
  // small for a form of several bytes, and so reads as U+FFFD.
  const CharsCase cases[] = {
      {"ASCII letters fold to lower case", "AbZ@[`", {'a', 'b', 'z', '@', '[', '`'}},
      {"letters beyond ASCII keep their case", "Éé", {0xC9, 0xE9}},
      {"the Kelvin sign is not a k", "\u212A", {0x212A}},
      {"beyond the Basic Multilingual Plane", "🙂", {0x1F642}},
      {"the text ends at a NUL", std::string("ab\0cd", 5), {'a', 'b'}},
      {"overlong form", "\xC0\x80z", {0xFFFD, 'z'}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD}},
      {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", {0xFFFD, 0xFFFD}},
      {"stray continuation bytes are themselves", "\x80\xBF", {0x80, 0xBF}},
      {"a lead byte takes every continuation byte", "\xC3\xA9\xA9", {(0x3u << 12) | (0x29u << 6) | 0x29u}},
      {"a lead byte alone", "\xC3z", {0xFFFD, 'z'}},
      {"above U+10FFFF is read as is", "\xF4\x90\x80\x80", {0x110000}},
      {"0xFE carries no bits", "\xFE\x81", {0xFFFD}},
  };
  for (const auto& c : cases) EXPECT_EQ(like_chars(c.text), c.chars) << c.name;
}

TEST(ShortTermsTest, TokensOfOneAndTwoCharactersNeverCoincide) {
  // Picked to clash in a careless encoding: 0xE9 split into seven-bit groups, low first, is 0x69
  // and 1, the same numbers as the run {0x69, 1}. 0xFFFFFFFF has all 32 bits set.
  const std::vector<std::vector<std::uint32_t>> runs = {
      {'a'}, {'a', 'b'}, {0x80}, {0x80, 1}, {0xE9}, {0x69, 1}, {0x1F642}, {0xFFFD, 'k'}, {0xFFFFFFFF}, {0xFFFF, 0xFF}};
  std::set<std::string> tokens;
  for (const auto& run : runs) {
    const std::string token = short_token(run);
    EXPECT_EQ(token.find('\0'), std::string::npos);
    EXPECT_TRUE(tokens.insert(token).second) << token;
  }
}

// Values as stored, valid and not: bound as text with their bytes as they
// are, so SQLite neither checks nor repairs them.
const std::vector<std::string> kValues = {
    "Kumquat", "ku", "k", "KU", "\u212Aelvin", "École", "école", "naïve", "a%b_c\\d", "it's \"quoted\"", "x", "xy",
    "", "日本語", "🙂x", "\xC3\xA9\xA9ku", "\xC0\x80z", "\xED\xA0\x80k", "\xEF\xBF\xBEk", "\x80\x80", "z\xC3",
    "\xF8\x88\x80\x80\x80", std::string("a\0ku", 4), "\xFE\xFF", "end ku", "KuK",
};

const std::vector<std::string> kTerms = {
    "k", "K", "ku", "KU", "Ku", "kU", "\u212A", "É", "é", "%", "_", "\\", "'", "\"", "%b", "b_", "\\d", "x", "xy", "y",
    "日", "日本", "🙂", "🙂x", "\xC3", "\xC3\xA9", "\xA9", "\xED\xA0\x80", "\uFFFD", "\uFFFDk", "\x80", "\x80\x80",
    "z", "\xC3\xA9\xA9", "t'", "ïv", "\xC0\x80", "\xFE", "u", "d", "\xEF\xBF\xBE",
};

class ShortTermIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = sqlite::Connection::open(":memory:", sqlite::kStoreOpenFlags);
    ASSERT_TRUE(opened.has_value());
    conn_.emplace(std::move(*opened));
    ASSERT_TRUE(register_short_term_tokenizer(*conn_).has_value());
    // With content='t' the index keeps no copy of the text and does not follow inserts into t; the
    // 'rebuild' command below reads them in. With detail=none FTS5 takes no phrase of several
    // tokens, so a two-character term has to come out as one token.
    ASSERT_TRUE(conn_
                    ->exec("CREATE TABLE t(v);"
                           "CREATE VIRTUAL TABLE s USING fts5(v, content='t', detail=none, tokenize='short_terms')")
                    .has_value());
    for (const std::string& value : kValues) {
      ASSERT_TRUE(sqlite::execute(*conn_, "INSERT INTO t(v) VALUES (?1)", std::string_view(value)).has_value());
    }
    // Bytes cast from a BLOB reach LIKE and the tokenizer unchecked too.
    ASSERT_TRUE(conn_
                    ->exec("INSERT INTO t(v) VALUES (CAST(x'C3A9A96B75' AS TEXT)), (CAST(x'6B00C3' AS TEXT));"
                           "INSERT INTO s(s) VALUES ('rebuild')")
                    .has_value());
  }

  // A statement that fails is reported here and leaves the set empty or partial, so two failing
  // queries cannot pass as equal.
  std::set<std::int64_t> rowids(const std::string& sql, const std::string& value) {
    std::set<std::int64_t> out;
    auto stmt = conn_->prepare(sql);
    EXPECT_TRUE(stmt.has_value()) << sql;
    if (!stmt) return out;
    EXPECT_TRUE(stmt->bind_text(1, std::string_view(value)).has_value());
    auto read = sqlite::for_each_row(*stmt, [&](const sqlite::Statement& row) -> error::Result<void> {
      out.insert(row.column_int64(0).value_or(-1));
      return {};
    });
    EXPECT_TRUE(read.has_value()) << sql << ": " << (read ? "" : read.error().message());
    return out;
  }

  void expect_like_answers(const std::string& term) {
    const std::size_t length = like_chars(term).size();
    if (length < 1 || length > 2) return;
    // The outer % are added after like_pattern, so they stay wildcards, while a % or _ inside the
    // term has to be escaped to match itself.
    const auto like = rowids("SELECT rowid FROM t WHERE v LIKE ?1 ESCAPE '\\'", "%" + like_pattern(term) + "%");
    const auto match = rowids("SELECT rowid FROM s WHERE s MATCH ?1", fts_phrase(term));
    EXPECT_EQ(match, like) << "term \"" << support::unicode::to_valid_utf8(term) << "\"";
  }

  std::optional<sqlite::Connection> conn_;
};

TEST_F(ShortTermIndexTest, MatchFindsExactlyWhatLikeFinds) {
  for (const std::string& term : kTerms) expect_like_answers(term);
  // Every one- and two-character piece of the valid values, in both ASCII cases.
  for (const std::string& value : kValues) {
    if (support::unicode::to_valid_utf8(value) != value || value.find('\0') != std::string::npos) continue;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Bytes of the form 10xxxxxx continue a character; the others start one. École is C3 89 63
      // 6F 6C 65, which gives 0, 2, 3, 4, 5.
      if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    // The end closes the last piece: xy gives 0, 1, 2 and so the pieces x, xy and y; an empty
    // value gives just 0 and no piece.
    starts.push_back(value.size());
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
      for (std::size_t n = 1; n <= 2 && i + n < starts.size(); ++n) {
        std::string piece = value.substr(starts[i], starts[i + n] - starts[i]);
        expect_like_answers(piece);
        // toupper is undefined for a negative char other than EOF, hence the step through unsigned
        // char.
        for (char& ch : piece) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        expect_like_answers(piece);
      }
    }
  }
}

}  // namespace
}  // namespace jorvabel::storage::database
