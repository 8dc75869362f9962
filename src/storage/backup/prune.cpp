#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <optional>
#include <vector>

#include "storage/backup/backup.h"
#include "support/uuid.h"

namespace jorvabel::storage::backup {
namespace {

using error::Result;

bool is_u32(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A finished backup, "<uuid>-v<version>.sqlite": its UUID's value digits.
// Working files (".partial") and anything else a user put there never count
// and are never deleted.
std::optional<std::string> backup_uuid(const std::filesystem::path& file) {
  if (file.extension() != ".sqlite") return std::nullopt;
  const std::string stem = file.stem().string();
  const auto split = stem.find("-v");
  if (split == std::string::npos || !is_u32(std::string_view(stem).substr(split + 2))) return std::nullopt;
  return support::uuid::value_digits(std::string_view(stem).substr(0, split));
}

// Opens an old backup read-only and checks it before it may be deleted, so a
// damaged file is left for the user to look at instead of vanishing.
Result<void> check_backup(const std::filesystem::path& file) {
  auto conn = sqlite::Connection::open(file.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!conn) return std::unexpected(conn.error());
  if (auto r = verify(*conn); !r) return r;
  return conn->close();
}

}  // namespace

Result<void> prune(const std::filesystem::path& db_path, const std::filesystem::path& just_made) {
  const auto directory = backup_directory(db_path);
  // (UUID value, name): names break ties between spellings of one UUID.
  std::vector<std::pair<std::string, std::filesystem::path>> found;
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) return std::unexpected(error::AppError::from_system(ec));
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().filename() == just_made.filename()) continue;
    if (auto uuid = backup_uuid(it->path().filename())) found.emplace_back(std::move(*uuid), it->path());
  }
  if (ec) return std::unexpected(error::AppError::from_system(ec));

  // Version-7 UUIDs start with their creation time, so value order is age.
  std::sort(found.begin(), found.end());
  // The backup just made and the newest other one stay.
  if (found.size() <= 1) return {};
  found.pop_back();
  std::vector<std::filesystem::path> backups;
  for (auto& entry : found) backups.push_back(std::move(entry.second));

  for (const auto& old : backups) {
    if (auto r = check_backup(old); !r) return r;
    if (!std::filesystem::remove(old, ec) || ec) {
      if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
      return std::unexpected(error::AppError::from_system(ec));
    }
  }
  return {};
}

}  // namespace jorvabel::storage::backup
