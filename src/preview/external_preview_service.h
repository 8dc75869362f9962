// The preview files of one history environment, kept in the cache
// subdirectory named by the environment ("external-preview", or
// "demo-external-preview" in demo mode). The file and Quick Look operations
// arrive with the preview machinery.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "history/service/history_service.h"

namespace jorvabel::preview {

class ExternalPreviewService {
 public:
  // A service reading clips through a copy of the environment's history
  // service and keeping its files under `cache_namespace`.
  static ExternalPreviewService with_cache_namespace(history::service::HistoryService history,
                                                     std::string_view cache_namespace) {
    return ExternalPreviewService(std::move(history), std::string(cache_namespace));
  }

 private:
  ExternalPreviewService(history::service::HistoryService history, std::string cache_namespace)
      : history_service_(std::move(history)), cache_namespace_(std::move(cache_namespace)) {}

  history::service::HistoryService history_service_;
  std::string cache_namespace_;
};

}  // namespace jorvabel::preview
