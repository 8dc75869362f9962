/*
 * Keeps the onboarding state as one settings record, read and written through the typed settings
 * functions. initialize() must have succeeded once on a database before get() can answer; save()
 * replaces the whole record.
 */
#include "onboarding/service/onboarding_service.h"

#include <utility>

#include "storage/database/settings_table.h"

namespace jorvabel::onboarding::service {

using model::OnboardingState;

OnboardingService::OnboardingService(std::shared_ptr<storage::database::Database> database)
    : database_(std::move(database)) {}

error::Result<void> OnboardingService::initialize(bool database_existed) const {
  auto stored = storage::database::get_setting<OnboardingState>(*database_, kOnboardingKey);
  if (!stored) return std::unexpected(std::move(stored.error()));
  // A read has two layers: the outer result reports failure, the inner optional says whether a
  // record exists. Only a successful read that found nothing goes on to write.
  if (*stored) return {};
  return storage::database::set_setting(*database_, kOnboardingKey,
                                database_existed ? OnboardingState::finished() : OnboardingState::new_installation());
}

// Validity is not checked here, so the answer may be a state that save() would refuse.
error::Result<OnboardingState> OnboardingService::get() const {
  auto stored = storage::database::get_setting<OnboardingState>(*database_, kOnboardingKey);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!*stored) return std::unexpected(error::AppError::storage("onboarding state is not initialized"));
  return std::move(**stored);
}

error::Result<OnboardingState> OnboardingService::save(OnboardingState state) const {
  if (!state.is_valid()) return std::unexpected(error::AppError::validation("invalid onboarding state"));
  // The state is answered only once the write has succeeded.
  if (auto written = storage::database::set_setting(*database_, kOnboardingKey, state); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return state;
}

}  // namespace jorvabel::onboarding::service
