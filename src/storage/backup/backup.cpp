#include "storage/backup/backup.h"

namespace jorvabel::storage::backup {

std::filesystem::path backup_directory(const std::filesystem::path& db_path) {
  return std::filesystem::path(db_path).replace_extension("backups");
}

error::AppError storage_error(const std::error_code& error) { return error::AppError::storage(error.message()); }

}  // namespace jorvabel::storage::backup
