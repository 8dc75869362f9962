// The pictures shown next to clips (previews, thumbnails, file facts and
// source-application icons) of one history environment. Each environment
// owns one; the asset operations arrive with the asset machinery.
#pragma once

#include <utility>

#include "history/service/history_service.h"

namespace jorvabel::assets {

class AssetService {
 public:
  // Keeps a copy of the environment's history service, used only for its
  // database (reads; the lifecycle mutex is never taken).
  explicit AssetService(history::service::HistoryService history_service)
      : history_service_(std::move(history_service)) {}

 private:
  history::service::HistoryService history_service_;
};

}  // namespace jorvabel::assets
