#include "state/history_environment.h"

#include <utility>

namespace jorvabel::state {

// The asset and preview services copy the history service, so all three
// share its lifecycle mutex: their writes serialise with captures.
HistoryEnvironment::HistoryEnvironment(std::shared_ptr<storage::database::Database> database,
                                       std::string_view cache_namespace)
    : history_service(std::move(database)),
      asset_service(history_service),
      preview_service(preview::ExternalPreviewService::with_cache_namespace(history_service, cache_namespace)) {}

}  // namespace jorvabel::state
