/*
 * Checks how onboarding progress is kept as JSON text under one settings key. The fixture gives
 * each test an empty in-memory database and reads and writes the raw text behind the service, so
 * what is stored can be told apart from what the service returns. initialize has to come before
 * get, and it leaves a text that is already there untouched, even an unreadable one. Reading is
 * more lenient than saving: a state can be parsed and still be refused by save.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "onboarding/model/onboarding_state.h"
#include "onboarding/service/onboarding_service.h"
#include "storage/database/database.h"

namespace jorvabel::onboarding {
namespace {

using model::OnboardingState;

// Compared with the stored text byte for byte, so key order and spacing matter here.
constexpr const char* kNewInstallation =
    R"({"completed_revision":null,"current_step":"overview","visited_steps":["overview"],"selected_example":"image"})";
constexpr const char* kFinished =
    R"({"completed_revision":1,"current_step":null,"visited_steps":[],"selected_example":null})";

class OnboardingServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = storage::database::Database::in_memory();
    ASSERT_TRUE(db) << db.error().message();
    database = std::move(*db);
  }
  // An absent key gives nullopt without a failure, while a failed read records one and then gives
  // nullopt too. The expectation is about the read, not about the key being present.
  std::optional<std::string> stored() {
    auto text = database->get_setting_text(service::kOnboardingKey);
    EXPECT_TRUE(text);
    return text.value_or(std::nullopt);
  }
  void store(const std::string& text) { ASSERT_TRUE(database->set_setting_text(service::kOnboardingKey, text)); }
  // Builds a new service on each call, so nothing can be remembered between calls except through
  // the database.
  service::OnboardingService onboarding() { return service::OnboardingService(database); }

  std::shared_ptr<storage::database::Database> database;
};

TEST_F(OnboardingServiceTest, InitializeStoresTheDefaultForNewAndExistingInstallations) {
  // The flag tells whether the installation existed before: false stores the first step of the
  // tour, true stores the finished state.
  ASSERT_TRUE(onboarding().initialize(false));
  EXPECT_EQ(stored(), kNewInstallation);
  EXPECT_EQ(onboarding().get().value(), OnboardingState::new_installation());

  ASSERT_TRUE(database->set_setting_text("onboarding", kFinished));
  SetUp();  // a database without the key again
  ASSERT_TRUE(onboarding().initialize(true));
  EXPECT_EQ(stored(), kFinished);
}

TEST_F(OnboardingServiceTest, InitializeLeavesAStoredStateAsItIsEvenWhenInvalid) {
  const std::string invalid = R"({"completed_revision":null,"current_step":null,"visited_steps":[],"x":{"b":1,"a":2}})";
  store(invalid);
  ASSERT_TRUE(onboarding().initialize(false));
  // Writing the parsed state back would have added "selected_example" and sorted the keys inside
  // "x", as the last check shows. An unchanged text therefore proves that initialize did not
  // rewrite it.
  EXPECT_EQ(stored(), invalid);
  auto got = onboarding().get();
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->is_valid());
  EXPECT_EQ(model::to_json(*got),
            R"({"completed_revision":null,"current_step":null,"visited_steps":[],"selected_example":null,"x":{"a":2,"b":1}})");
}

TEST_F(OnboardingServiceTest, UnreadableStoredStatesFailInitializeAsStorage) {
  // In order: no visited_steps, an unknown step, a repeated known key, a negative revision, a
  // revision one above the 32-bit maximum, a value that is not an object, and text after the end
  // of the object.
  for (const char* text : {R"({"completed_revision":null,"current_step":"overview"})",
                           R"({"current_step":"intro","visited_steps":["intro"]})",
                           R"({"visited_steps":[],"visited_steps":[]})", R"({"completed_revision":-1,"visited_steps":[]})",
                           R"({"completed_revision":4294967296,"visited_steps":[]})", R"([1])",
                           R"({"visited_steps":[]} x)"}) {
    store(text);
    auto initialized = onboarding().initialize(false);
    ASSERT_FALSE(initialized) << text;
    EXPECT_EQ(initialized.error().code(), "STORAGE_ERROR") << text;
    EXPECT_EQ(stored(), text) << "nothing written over " << text;
  }
}

TEST_F(OnboardingServiceTest, GetWithoutAStoredStateIsNotInitialized) {
  auto got = onboarding().get();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), error::AppError::storage("onboarding state is not initialized"));
}

struct SaveCase {
  const char* name;
  const char* state;
  bool accepted;
};

class SaveRule : public OnboardingServiceTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveRule, StoresValidStatesAndRefusesTheRest) {
  // Gives a refused save something to leave untouched; the last branch checks that this text is
  // still there.
  store(kNewInstallation);
  auto state = model::read_onboarding_state(GetParam().state);
  // Refused states must parse too, so that the refusal is known to come from save and not from the
  // reader.
  ASSERT_TRUE(state) << state.error().text();
  auto saved = onboarding().save(*state);
  if (GetParam().accepted) {
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(*saved, *state);
    EXPECT_EQ(stored(), model::to_json(*state));
  } else {
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), error::AppError::validation("invalid onboarding state"));
    EXPECT_EQ(stored(), kNewInstallation);
  }
}

// A finished state needs a revision of at least 1 and no step, visits or example. An unfinished
// one needs a current step that is among the visited ones; repeated visits are allowed.
INSTANTIATE_TEST_SUITE_P(
    States, SaveRule,
    ::testing::Values(
        SaveCase{"finished", kFinished, true},
        SaveCase{"revision_zero", R"({"completed_revision":0,"current_step":null,"visited_steps":[],"selected_example":null})", false},
        SaveCase{"finished_with_example", R"({"completed_revision":1,"current_step":null,"visited_steps":[],"selected_example":"image"})", false},
        SaveCase{"finished_with_visits", R"({"completed_revision":1,"current_step":null,"visited_steps":["overview"],"selected_example":null})", false},
        SaveCase{"step_not_visited", R"({"completed_revision":null,"current_step":"practice","visited_steps":["overview"],"selected_example":"text"})", false},
        SaveCase{"repeated_visits", R"({"completed_revision":null,"current_step":"practice","visited_steps":["practice","overview","practice"],"selected_example":null})", true},
        SaveCase{"neither_form", R"({"completed_revision":null,"current_step":null,"visited_steps":[],"selected_example":null})", false},
        SaveCase{"extra_keys_kept", R"({"visited_steps":["system_preview"],"current_step":"system_preview","zz":[1,{"b":null,"a":true}],"aa":"x"})", true}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(OnboardingJson, WritesKnownKeysFirstThenExtraKeysByByteOrder) {
  // "B" sorts before "zz" because capitals have lower byte values. The extra key "zz" comes twice
  // and the last value, 3, wins, whereas a repeated known key is refused.
  auto state = model::read_onboarding_state(R"({"zz":1,"selected_example":"link","visited_steps":["auto_paste"],"B":2,"zz":3})");
  ASSERT_TRUE(state);
  EXPECT_EQ(model::to_json(*state),
            R"({"completed_revision":null,"current_step":null,"visited_steps":["auto_paste"],"selected_example":"link","B":2,"zz":3})");
}

}  // namespace
}  // namespace jorvabel::onboarding
