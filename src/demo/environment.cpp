/*
 * Builds a demo session from the outside in: a uniquely named directory, the sample file inside
 * it, an in-memory database, then one capture per seed row. Each seed is turned into a clip and
 * goes through the history service's capture call. The file is written and closed before the clip
 * that names it is captured. Each step returns its own error at once, so later steps can rely on
 * the earlier ones.
 */
#include "demo/environment.h"

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "assets/builtin_icons.h"
#include "demo/cleanup.h"
#include "demo/seeds.h"
#include "platform/common/user_languages.h"
#include "storage/database/database.h"
#include "support/json.h"
#include "support/rfc3339.h"
#include "support/unicode.h"
#include "support/uuid.h"

namespace jorvabel::demo {
namespace {

using history::model::ContentType;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::uint64_t scalar_count(std::string_view utf8) {
  std::uint64_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting every other byte counts
  // characters: "预览" is six bytes, four of them continuations, which gives 2.
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

history::model::NewClip seed_clip(const DemoSeed& seed, std::size_t row, const std::filesystem::path& demo_file) {
  history::model::NewClip clip;
  clip.content_type = seed.content_type;
  // Rows lie a minute apart going back from now: row 0 is current and row 9 is 540 seconds old,
  // which keeps the table's order by time.
  clip.captured_at = support::rfc3339::now() - std::chrono::seconds(60 * row);
  // The row number makes each key distinct, so no two seeds share a de-duplication key.
  clip.content_hash = fmt::format("demo-{}", row);
  clip.source_app = history::model::SourceApp{fmt::format("demo:{}", seed.source_key), std::string(seed.source_name)};
  clip.preview = seed.content;
  switch (seed.content_type) {
    case ContentType::Image: {
      auto icon = assets::app_icon_png();
      clip.flavors.push_back({"image/png", {icon.begin(), icon.end()}});
      clip.metadata.width = 256;
      clip.metadata.height = 256;
      break;
    }
    case ContentType::File: {
      // A native path may hold bytes that are not UTF-8. The cleaned text is used for both the
      // JSON list, such as ["/x/Jorvabel.dmg"], and the metadata, so the two agree.
      std::string path = support::unicode::to_valid_utf8(demo_file.native());
      std::string list = "[";
      support::json::append_string(list, path);
      list += "]";
      clip.flavors.push_back({"text/uri-list", bytes_of(list)});
      clip.metadata.files = {path};
      clip.metadata.file_sizes = {kDemoFileContent.size()};
      break;
    }
    case ContentType::Text:
    case ContentType::Link:
    case ContentType::Color:
      clip.plain_text = seed.content;
      clip.flavors.push_back({"text/plain", bytes_of(seed.content)});
      clip.metadata.char_count = scalar_count(seed.content);
      break;
  }
  return clip;
}

error::AppError io_error(const std::filesystem::path& path, const std::error_code& ec) {
  return error::AppError::platform(fmt::format("{}: {}", path.string(), ec.message()));
}

}  // namespace

error::Result<state::HistoryEnvironment> create_environment(const platform::Platform& platform,
                                                            settings::model::LanguagePreference language) {
  auto cache = platform.directories->cache_dir();
  if (!cache) return std::unexpected(error::AppError::platform(cache.error().text()));
  auto directory = *cache / (std::string(kSessionPrefix) + support::uuid::new_v7());
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) return std::unexpected(io_error(directory, ec));

  auto demo_file = directory / kDemoFileName;
  if (std::FILE* out = std::fopen(demo_file.c_str(), "wb")) {
    bool written = std::fwrite(kDemoFileContent.data(), 1, kDemoFileContent.size(), out) == kDemoFileContent.size();
    // Saved before fclose, which may overwrite errno.
    int error = errno;
    // The few bytes may sit in the stdio buffer until the close, so a write failure can first
    // appear here. An earlier fwrite error is kept in preference to this one.
    if (std::fclose(out) != 0 && written) {
      written = false;
      error = errno;
    }
    if (!written) return std::unexpected(io_error(demo_file, std::error_code(error, std::generic_category())));
  } else {
    return std::unexpected(io_error(demo_file, std::error_code(errno, std::generic_category())));
  }

  auto database = storage::database::Database::in_memory();
  if (!database) return std::unexpected(database.error());
  state::HistoryEnvironment environment(*database, state::kDemoPreviewCache);
  environment.demo_directory = directory;

  auto seeds = demo_seeds(seed_language(language, platform::common::user_language()));
  for (std::size_t row = 0; row < seeds.size(); ++row) {
    auto captured = environment.history_service.capture(seed_clip(seeds[row], row, demo_file));
    if (!captured) {
      (void)remove_directory(*platform.files, directory);
      return std::unexpected(captured.error());
    }
  }
  return environment;
}

error::Result<void> remove_directory(platform::Files& files, const std::filesystem::path& path) {
  return files.remove_tree(path);
}

}  // namespace jorvabel::demo
