// What one history needs: a history service, an asset service and a preview
// service over one database, with the preview cache name of that history.
// The normal environment lives for the whole process; demo mode builds a
// second one over an in-memory database and drops it when it ends.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "assets/asset_service.h"
#include "history/service/history_service.h"
#include "preview/external_preview_service.h"
#include "storage/database/database.h"

namespace jorvabel::state {

// Preview cache names of the normal and of the demo environment.
inline constexpr std::string_view kNormalPreviewCache = "external-preview";
inline constexpr std::string_view kDemoPreviewCache = "demo-external-preview";

struct HistoryEnvironment {
  // A history service over `database` with a fresh lifecycle mutex, an asset
  // service and a preview service (cache `cache_namespace`) holding copies
  // of it; no demo directory. Does not fail.
  HistoryEnvironment(std::shared_ptr<storage::database::Database> database, std::string_view cache_namespace);

  // The demo session directory that belongs to this environment; demo mode
  // sets it and removes the directory when it takes the environment out.
  std::optional<std::filesystem::path> demo_directory;
  history::service::HistoryService history_service;
  assets::AssetService asset_service;
  preview::ExternalPreviewService preview_service;
};

}  // namespace jorvabel::state
