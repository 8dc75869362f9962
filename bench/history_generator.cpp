/*
 * Produces synthetic clips one at a time from a seeded random stream. HistoryGenerator::next()
 * rolls a content type, has the helpers for words, prose, code, links, colours or paths compose
 * the content, fills flavors, preview and metadata, and hashes the flavors last. Words, hosts and
 * source apps are picked through Zipf tables, so a few dominate as in real use. The helpers share
 * one Rng, and the loader draws from it too, so adding, removing or reordering a single draw
 * changes everything generated after it for the same seed. uuid_v7() takes its random bits from
 * whichever Rng the caller passes in.
 */
#include "history_generator.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "history/model/content_hash.h"
#include "support/unicode.h"
#include "vocabulary.h"

namespace jorvabel::bench {
namespace {

using history::model::ContentType;
using history::model::Flavor;
using history::model::NewClip;

// Advances x in place, so repeated calls on one variable give a sequence. The increment is odd and
// each mixing step can be inverted, so successive calls give distinct words.
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// k must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The share of each content type among captures, in per mille: text first,
// then link, colour, image, file.
constexpr int kTextShare = 740;
// The shares are added up into cutoffs, so changing one moves those after it. File takes whatever
// is left of 1000, so the four named shares must not add up to more.
constexpr int kLinkShare = 120;
constexpr int kColourShare = 30;
constexpr int kImageShare = 40;  // file is the remaining 70

// Image blobs are incompressible (like PNG data) and log-uniform in size
// between these bounds, so most are small thumbnails and screenshots of a few
// tens of KB, a few approach 200 KB.
constexpr double kMinImageBytes = 2 * 1024;
constexpr double kMaxImageBytes = 192 * 1024;

// Changes a leading ASCII letter only; a digit or the first byte of a multi-byte character stays
// as it is.
std::string capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// "[\"a\",\"b\"]" with JSON string escapes: the compact array of the
// "text/uri-list" flavor.
std::string json_array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (const char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += ']';
  return out;
}

}  // namespace

// xoshiro never leaves an all-zero state. The four words from splitmix are distinct, so at most
// one is zero and every seed works, 0 included.
Rng::Rng(std::uint64_t seed) {
  std::uint64_t x = seed;
  for (auto& word : s_) word = splitmix(x);
}

std::uint64_t Rng::next() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  // The result and t both need s_[1] as it was before the update, and the XORs below read words
  // already changed, so the order of these lines is part of the algorithm.
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::uint64_t Rng::below(std::uint64_t n) {
  // The modulo bias is below 2^-40 for the small ranges used here.
  return next() % n;
}

// Needs lo <= hi. between(5, 22) is 5 + below(18). The full 64-bit range would wrap the count to 0
// and divide by zero.
std::uint64_t Rng::between(std::uint64_t lo, std::uint64_t hi) { return lo + below(hi - lo + 1); }

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53 and
// rounding never yields 1.0.
double Rng::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

Zipf::Zipf(std::size_t n, double s) {
  cumulative_.reserve(n);
  double sum = 0;
  for (std::size_t rank = 0; rank < n; ++rank) {
    sum += 1.0 / std::pow(static_cast<double>(rank + 1), s);
    cumulative_.push_back(sum);
  }
  for (double& c : cumulative_) c /= sum;
}

std::size_t Zipf::draw(Rng& rng) const {
  const double u = rng.unit();
  // The first entry above u is the drawn rank: with the table 0.545, 0.818, 1, a u of 0.6 gives
  // rank 1. An empty table gives rank 0, so a caller that indexes a list with the result needs at
  // least one entry.
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), u);
  return std::min<std::size_t>(static_cast<std::size_t>(it - cumulative_.begin()), cumulative_.size() - 1);
}

// Each table is sized from the list it indexes, which keeps drawn ranks in range. A list's order
// sets its frequencies: at exponent 1.0 the first word comes up twice as often as the second.
HistoryGenerator::HistoryGenerator(std::uint64_t seed, bool frequent_words)
    : rng_(seed),
      frequent_words_(frequent_words),
      prose_zipf_(prose_words().size(), 1.0),
      code_zipf_(code_words().size(), 1.0),
      source_zipf_(source_apps().size(), 0.9),
      host_zipf_(link_hosts().size(), 0.8) {}

std::string_view HistoryGenerator::prose_words_at(std::size_t rank) { return prose_words()[rank]; }
std::string_view HistoryGenerator::code_words_at(std::size_t rank) { return code_words()[rank]; }

std::string HistoryGenerator::with_frequent_words(std::string text) {
  // Text is 74% of the clips: 45% of them make about a third of all.
  for (const std::string_view word : kFrequentWords) {
    if (!rng_.chance(0.45)) continue;
    // Candidate places are the start, the end and each space; line breaks do not count. Inserting
    // before a space turns "a b" into "a kumquat b". Positions are collected anew for each word,
    // because the previous insertion shifted them.
    std::vector<std::size_t> gaps = {0, text.size()};
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') gaps.push_back(i);
    }
    const std::size_t at = gaps[rng_.below(gaps.size())];
    const std::string inserted = at == 0 ? std::string(word) + " " : " " + std::string(word);
    text.insert(at, inserted);
  }
  return text;
}

std::string HistoryGenerator::sentence() {
  const std::size_t words = rng_.between(5, 22);
  std::string out;
  for (std::size_t i = 0; i < words; ++i) {
    if (i > 0) out += (rng_.chance(0.06) ? ", " : " ");
    if (rng_.chance(0.03)) {
      // Numbers, amounts, times and dates, as in mail and notes.
      switch (rng_.below(4)) {
        case 0: out += fmt::format("{}", rng_.between(2, 9999)); break;
        case 1: out += fmt::format("${}.{:02}", rng_.between(1, 4999), rng_.below(100)); break;
        case 2: out += fmt::format("{:02}:{:02}", rng_.between(7, 19), rng_.below(4) * 15); break;
        default: out += fmt::format("2025-{:02}-{:02}", rng_.between(1, 12), rng_.between(1, 28)); break;
      }
      // Skips the word below, so a sentence that opens with a number has no capital.
      continue;
    }
    std::string word = prose_word();
    out += i == 0 ? capitalised(std::move(word)) : word;
  }
  out += rng_.chance(0.1) ? "?" : ".";
  return out;
}

std::string HistoryGenerator::prose(std::size_t sentences) {
  std::string out;
  for (std::size_t i = 0; i < sentences; ++i) {
    if (i > 0) out += (rng_.chance(0.2) ? "\n\n" : " ");
    out += sentence();
  }
  return out;
}

std::string HistoryGenerator::code(std::size_t lines) {
  std::string out;
  // The indent carries over from line to line. The padding is written before the shape is chosen,
  // so a change takes effect on the next line; it stays between 0 and 3 levels, at most 12 spaces.
  std::size_t indent = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    if (i > 0) out += '\n';
    out.append(indent * 4, ' ');
    // All three words are drawn whatever the shape, even where it uses fewer; skipping the unused
    // ones would shift the stream.
    const std::string a = code_word(), b = code_word(), c = code_word();
    switch (rng_.below(9)) {
      case 0: out += fmt::format("const {} = {}({});", a, b, c); break;
      case 1: out += fmt::format("if ({} == null) return {};", a, b); indent = std::min<std::size_t>(indent + 1, 3); break;
      case 2: out += fmt::format("def {}({}, {}):", a, b, c); indent = 1; break;
      case 3: out += fmt::format("return {}.{}", a, b); indent = indent > 0 ? indent - 1 : 0; break;
      case 4: out += fmt::format("{}.{}({}, {});", a, b, c, rng_.below(100)); break;
      case 5: out += fmt::format("// {} {} {}", prose_word(), prose_word(), prose_word()); break;
      case 6: out += fmt::format("import {} from '{}/{}';", a, b, c); break;
      case 7: out += fmt::format("for (let {} of {}.{}) {{", a, b, c); indent = std::min<std::size_t>(indent + 1, 3); break;
      default: out += fmt::format("{} {} --{}={}", a, b, c, rng_.below(1000)); break;
    }
  }
  return out;
}

std::string HistoryGenerator::log_lines(std::size_t lines) {
  // The repeated entries are weights: half of the lines are INFO.
  static constexpr std::string_view kLevels[] = {"INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"};
  std::string out;
  for (std::size_t i = 0; i < lines; ++i) {
    if (i > 0) out += '\n';
    out += fmt::format("2025-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z {} [{}] {} {} {} {}={}", rng_.between(1, 12),
                       rng_.between(1, 28), rng_.below(24), rng_.below(60), rng_.below(60), rng_.below(1000),
                       kLevels[rng_.below(std::size(kLevels))], code_word(), prose_word(), prose_word(),
                       prose_word(), code_word(), rng_.below(100000));
  }
  return out;
}

std::string HistoryGenerator::short_text() {
  switch (rng_.below(10)) {
    case 0: return fmt::format("{} {}", rng_.between(1000, 9999), rng_.between(1000, 9999));
    case 1: return fmt::format("{}.{}@example.com", prose_word(), prose_word());
    case 2: return code_word();
    case 3: return fmt::format("+1 555 {:04} {:03}", rng_.below(10000), rng_.below(1000));
    case 4: return capitalised(prose_word());
    // Half of the short texts land here and get one to three words.
    default: {
      std::string out = prose_word();
      const std::size_t more = rng_.below(3);
      for (std::size_t i = 0; i < more; ++i) out += " " + prose_word();
      return out;
    }
  }
}

std::string HistoryGenerator::link() {
  std::string url = fmt::format("https://{}/{}", link_hosts()[host_zipf_.draw(rng_)], prose_word());
  const std::size_t segments = rng_.below(3);
  for (std::size_t i = 0; i < segments; ++i) url += fmt::format("/{}-{}", prose_word(), prose_word());
  if (rng_.chance(0.4)) url += fmt::format("?id={}&ref={}", rng_.below(1000000), code_word());
  return url;
}

std::string HistoryGenerator::colour() {
  static constexpr char kHex[] = "0123456789abcdef0123456789ABCDEF";
  const bool upper = rng_.chance(0.3);
  const std::size_t digits = rng_.chance(0.8) ? 6 : 3;
  std::string out = "#";
  // The second half of kHex holds the upper-case digits, and one case serves the whole colour: a
  // draw of 11 gives 'b', or 'B' at index 27. The index stays below 32, short of the terminator.
  for (std::size_t i = 0; i < digits; ++i) out += kHex[rng_.below(16) + (upper ? 16 : 0)];
  return out;
}

// The path always has a slash before its last part, which next() relies on to cut out the file
// name for the preview.
std::string HistoryGenerator::file_path() {
  static constexpr std::string_view kFolders[] = {"Documents", "Downloads", "Pictures", "Desktop", "Projects"};
  std::string path = fmt::format("/home/alex/{}", kFolders[rng_.below(std::size(kFolders))]);
  if (rng_.chance(0.4)) path += "/" + prose_word();
  path += fmt::format("/{}-{}", prose_word(), prose_word());
  if (rng_.chance(0.3)) path += fmt::format("-{}", rng_.between(1, 99));
  const auto extensions = file_extensions();
  path += "." + std::string(extensions[rng_.below(extensions.size())]);
  return path;
}

NewClip HistoryGenerator::next(support::rfc3339::Timestamp at) {
  NewClip clip;
  clip.captured_at = at;
  if (!rng_.chance(0.03)) {
    const SourceAppEntry& source = source_apps()[source_zipf_.draw(rng_)];
    clip.source_app = history::model::SourceApp{std::string(source.id), std::string(source.name)};
  }

  // One roll from 0 to 999 decides the type: below 740 text, to 859 link, to 889 colour, to 929
  // image, the rest file.
  const auto roll = static_cast<int>(rng_.below(1000));
  if (roll < kTextShare + kLinkShare + kColourShare) {
    std::string text;
    bool html = false;
    if (roll < kTextShare) {
      clip.content_type = ContentType::Text;
      const auto kind = rng_.below(100);
      // The cutoffs are cumulative percentages: 28% short texts, 30% one or two sentences, 20%
      // three to eight, 10% code, 5% logs, 6% long prose and 1% very long. Only two of the prose
      // kinds can carry HTML.
      if (kind < 28) text = short_text();
      else if (kind < 58) text = prose(rng_.between(1, 2));
      else if (kind < 78) { text = prose(rng_.between(3, 8)); html = rng_.chance(0.3); }
      else if (kind < 88) text = code(rng_.between(3, 40));
      else if (kind < 93) text = log_lines(rng_.between(5, 60));
      else if (kind < 99) { text = prose(rng_.between(12, 45)); html = rng_.chance(0.3); }
      else text = prose(rng_.between(50, 180));  // 4 to 16 KB
      // With the flag off nothing is drawn here, so the same seed gives different histories with
      // and without it.
      if (frequent_words_) text = with_frequent_words(std::move(text));
    } else if (roll < kTextShare + kLinkShare) {
      clip.content_type = ContentType::Link;
      text = link();
    } else {
      clip.content_type = ContentType::Color;
      text = colour();
    }
    // Some copies carry stray white space; the preview drops it, the plain
    // text keeps it.
    if (rng_.chance(0.05)) text = "  " + text + "\n";
    clip.preview = text_preview(text);
    // Counts the text as copied, stray white space included, so it can exceed the length of the
    // preview even for a short text.
    clip.metadata.char_count = support::unicode::scalar_count(text);
    clip.flavors.push_back(Flavor{"text/plain", bytes_of(text)});
    if (html) clip.flavors.push_back(Flavor{"text/html", bytes_of("<meta charset=\"utf-8\"><p>" + text + "</p>")});
    // Moved last, since the preview, the count and both flavors read the text.
    clip.plain_text = std::move(text);
  } else if (roll < kTextShare + kLinkShare + kColourShare + kImageShare) {
    clip.content_type = ContentType::Image;
    static constexpr std::pair<std::uint32_t, std::uint32_t> kScreens[] = {
        {1920, 1080}, {1280, 720}, {2560, 1440}, {800, 600}, {1440, 900}};
    std::uint32_t width = 0, height = 0;
    if (rng_.chance(0.4)) {
      std::tie(width, height) = kScreens[rng_.below(std::size(kScreens))];
    } else {
      width = static_cast<std::uint32_t>(rng_.between(16, 2400));
      height = static_cast<std::uint32_t>(rng_.between(16, 1600));
    }
    if (rng_.chance(0.25)) {
      // Copied from a page: the caption as text and HTML come first.
      std::string caption = prose(1);
      clip.flavors.push_back(Flavor{"text/plain", bytes_of(caption)});
      clip.flavors.push_back(Flavor{"text/html", bytes_of("<img alt=\"" + caption + "\" src=\"image.png\">")});
      clip.plain_text = std::move(caption);
    }
    // Equal steps of the draw multiply the size equally: 0 gives 2 KB, 0.5 about 20 KB (2 KB times
    // the square root of 96), and values near 1 just under 192 KB.
    const auto size = static_cast<std::size_t>(
        kMinImageBytes * std::exp(rng_.unit() * std::log(kMaxImageBytes / kMinImageBytes)));
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(size);
    // The header bytes count towards the size. Each draw supplies eight bytes, lowest first
    // whatever the machine's byte order, and the inner check stops at exactly the wanted size.
    while (png.size() < size) {
      const std::uint64_t r = rng_.next();
      for (int i = 0; i < 8 && png.size() < size; ++i) png.push_back(static_cast<std::uint8_t>(r >> (8 * i)));
    }
    clip.flavors.push_back(Flavor{"image/png", std::move(png)});
    clip.preview = fmt::format("{} \u00D7 {}", width, height);
    clip.metadata.width = width;
    clip.metadata.height = height;
  } else {
    clip.content_type = ContentType::File;
    std::vector<std::string> paths;
    const std::size_t count = rng_.chance(0.8) ? 1 : rng_.between(2, 6);
    for (std::size_t i = 0; i < count; ++i) paths.push_back(file_path());
    // Half of the file clips also carry their paths as text, one per line; the others leave
    // plain_text unset.
    if (rng_.chance(0.5)) {
      std::string text;
      for (std::size_t i = 0; i < paths.size(); ++i) text += (i > 0 ? "\n" : "") + paths[i];
      clip.flavors.push_back(Flavor{"text/plain", bytes_of(text)});
      clip.plain_text = std::move(text);
    }
    clip.flavors.push_back(Flavor{"text/uri-list", bytes_of(json_array(paths))});
    // Shows the first file's name only, however many were copied. It must be read before paths is
    // moved into the metadata.
    clip.preview = paths.front().substr(paths.front().rfind('/') + 1);
    clip.metadata.files = std::move(paths);
  }
  // Needs the complete flavor list. Time and source app are not passed in, so the same content
  // copied again later can match a stored clip, which the loader then refreshes instead of
  // inserting.
  clip.content_hash = history::model::content_hash(clip.flavors);
  return clip;
}

std::string uuid_v7(support::rfc3339::Timestamp at, Rng& rng) {
  const auto ms = static_cast<std::uint64_t>(
      std::chrono::floor<std::chrono::milliseconds>(at).time_since_epoch().count());
  const std::uint64_t a = rng.next();
  const std::uint64_t b = rng.next();
  // The top 48 bits hold the milliseconds, then come the version digit 7 and 12 random bits. A
  // time of 0x0123456789AB prints as "01234567-89ab-7...", so ids sort by millisecond, and in
  // random order within one.
  const std::uint64_t hi = (ms << 16) | 0x7000 | (a & 0x0FFF);
  // Forces the top two bits to 10, the UUID variant, so the fourth group starts with 8, 9, a or b.
  const std::uint64_t lo = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xFFFF, hi & 0xFFFF, lo >> 48,
                     lo & 0xFFFFFFFFFFFFULL);
}

std::string text_preview(std::string_view text) {
  // Generated texts separate words with ASCII white space only.
  std::string collapsed;
  bool pending_space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      // A space is only noted here and written when the next visible character arrives, which
      // drops trailing runs; the emptiness test drops leading ones. "  a \n b\n" becomes "a b".
      pending_space = !collapsed.empty();
      continue;
    }
    if (pending_space) collapsed += ' ';
    pending_space = false;
    collapsed += c;
  }
  // The cut comes after collapsing, so a long run of white space uses up only one of the 160
  // characters.
  return std::string(support::unicode::take_scalars(collapsed, 160));
}

}  // namespace jorvabel::bench
