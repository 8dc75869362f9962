// A seeded, deterministic source of realistic clips: mostly text (short
// words, sentences, paragraphs, code, logs, multi-KB documents), some links,
// colours, images with a PNG-sized blob and file lists, from twenty source
// applications. The same seed always yields the same clips, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/model/clip.h"
#include "support/rfc3339.h"

namespace jorvabel::bench {

// xoshiro256**: fast, and identical on every platform (unlike the standard
// library's distributions), which keeps the generated history reproducible.
class Rng {
 public:
  explicit Rng(std::uint64_t seed);
  std::uint64_t next();
  // Uniform in [0, n); n must be positive.
  std::uint64_t below(std::uint64_t n);
  // Uniform in [lo, hi], both inclusive.
  std::uint64_t between(std::uint64_t lo, std::uint64_t hi);
  // Uniform in [0, 1).
  double unit();
  bool chance(double p) { return unit() < p; }

 private:
  std::uint64_t s_[4];
};

// Ranks 0..n-1 drawn with probability proportional to 1 / (rank + 1)^s.
class Zipf {
 public:
  Zipf(std::size_t n, double s);
  std::size_t draw(Rng& rng) const;

 private:
  std::vector<double> cumulative_;
};

class HistoryGenerator {
 public:
  // `frequent_words`: each of kFrequentWords goes into about a third of all
  // clips (a text clip's word at a random place), as "https", "function" or a
  // project's name fill real histories.
  explicit HistoryGenerator(std::uint64_t seed, bool frequent_words = false);

  // The next clip, captured at `at`: content type, preview, plain text,
  // flavors, hash and metadata as the capture handler would build them.
  history::model::NewClip next(support::rfc3339::Timestamp at);

  // The generator's own random stream, for callers that decide more about
  // the clips they store (favourites, uses) in the same reproducible way.
  Rng& rng() { return rng_; }

 private:
  std::string with_frequent_words(std::string text);
  std::string prose(std::size_t sentences);
  std::string sentence();
  std::string code(std::size_t lines);
  std::string log_lines(std::size_t lines);
  std::string short_text();
  std::string link();
  std::string colour();
  std::string file_path();
  std::string prose_word() { return std::string(prose_words_at(prose_zipf_.draw(rng_))); }
  std::string code_word() { return std::string(code_words_at(code_zipf_.draw(rng_))); }
  static std::string_view prose_words_at(std::size_t rank);
  static std::string_view code_words_at(std::size_t rank);

  Rng rng_;
  bool frequent_words_;
  Zipf prose_zipf_;
  Zipf code_zipf_;
  Zipf source_zipf_;
  Zipf host_zipf_;
};

// The long words of a history made with `frequent_words`.
inline constexpr std::string_view kFrequentWords[] = {"xylophonist", "kumquat"};

// A version-7 UUID text for `at` whose random bits come from `rng`: the same
// form as the store's ids, but reproducible.
std::string uuid_v7(support::rfc3339::Timestamp at, Rng& rng);

// The capture handler's preview of a text: white-space runs collapsed to one
// space, leading and trailing ones removed, cut to 160 characters.
std::string text_preview(std::string_view text);

}  // namespace jorvabel::bench
