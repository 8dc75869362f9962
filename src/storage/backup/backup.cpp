/*
 * Derives the backup directory by replacing the extension on a copy of the path.
 */
#include "storage/backup/backup.h"

namespace jorvabel::storage::backup {

std::filesystem::path backup_directory(const std::filesystem::path& db_path) {
  return std::filesystem::path(db_path).replace_extension("backups");
}

}  // namespace jorvabel::storage::backup
