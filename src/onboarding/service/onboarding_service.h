// The onboarding state's one owner: creates it at start-up when it is
// missing, and checks and stores every state the guide saves. It keeps no
// copy: every call reads or writes the settings table of the one real
// database (also while demo mode swaps the history).
#pragma once

#include <memory>
#include <string_view>

#include "error/app_error.h"
#include "onboarding/model/onboarding_state.h"
#include "storage/database/database.h"

namespace jorvabel::onboarding::service {

inline constexpr std::string_view kOnboardingKey = "onboarding";

class OnboardingService {
 public:
  // `database` must not be null.
  explicit OnboardingService(std::shared_ptr<storage::database::Database> database);

  // Start-up: leaves a stored state exactly as it is (valid or not); when
  // none is stored, stores the finished state for an installation whose
  // database file already existed, else the new-installation state. A read
  // failure (an unreadable stored text included) is returned, nothing written.
  error::Result<void> initialize(bool database_existed) const;
  // The stored state; Storage "onboarding state is not initialized" when
  // none is stored.
  error::Result<model::OnboardingState> get() const;
  // Validation "invalid onboarding state" (nothing written) unless the state
  // is valid; otherwise stores it and answers it.
  error::Result<model::OnboardingState> save(model::OnboardingState state) const;

 private:
  std::shared_ptr<storage::database::Database> database_;
};

}  // namespace jorvabel::onboarding::service
