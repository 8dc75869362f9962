#include "onboarding/service/onboarding_service.h"

#include <utility>

#include "storage/database/settings_table.h"

namespace jorvabel::storage::database {

// The onboarding state as a settings-table record. It is never defaulted by
// the table (initialize decides the default), so there is no defaults().
template <>
struct SettingRecord<onboarding::model::OnboardingState> {
  static std::string write(const onboarding::model::OnboardingState& s) { return onboarding::model::to_json_text(s); }
  static std::expected<onboarding::model::OnboardingState, support::json::Error> read(std::string_view text) {
    return onboarding::model::from_json_text(text);
  }
};

}  // namespace jorvabel::storage::database

namespace jorvabel::onboarding::service {

using model::OnboardingState;

OnboardingService::OnboardingService(std::shared_ptr<storage::database::Database> database)
    : database_(std::move(database)) {}

error::Result<void> OnboardingService::initialize(bool database_existed) const {
  auto stored = database_->get_setting<OnboardingState>(kOnboardingKey);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (*stored) return {};
  return database_->set_setting(kOnboardingKey,
                                database_existed ? OnboardingState::finished() : OnboardingState::new_installation());
}

error::Result<OnboardingState> OnboardingService::get() const {
  auto stored = database_->get_setting<OnboardingState>(kOnboardingKey);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!*stored) return std::unexpected(error::AppError::storage("onboarding state is not initialized"));
  return std::move(**stored);
}

error::Result<OnboardingState> OnboardingService::save(OnboardingState state) const {
  if (!state.is_valid()) return std::unexpected(error::AppError::validation("invalid onboarding state"));
  if (auto written = database_->set_setting(kOnboardingKey, state); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return state;
}

}  // namespace jorvabel::onboarding::service
