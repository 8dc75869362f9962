// The onboarding guide's stored progress: finished (with the revision of the
// guide that was finished) or in progress (the step the user is on, the steps
// visited, the example selected in the practice sandbox). Stored as one JSON
// object under the settings key "onboarding"; keys this program does not
// know are kept and written back.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>


#include "support/json.h"

namespace jorvabel::onboarding::model {

enum class OnboardingStep : std::uint8_t { Overview, Practice, AutoPaste, FilePreview, SystemPreview };
enum class OnboardingExample : std::uint8_t { Image, Link, Text };

// "overview", "practice", "auto_paste", "file_preview", "system_preview".
std::string_view to_text(OnboardingStep step);
// "image", "link", "text".
std::string_view to_text(OnboardingExample example);
std::optional<OnboardingStep> step_from_text(std::string_view text);
std::optional<OnboardingExample> example_from_text(std::string_view text);

struct OnboardingState {
  std::optional<std::uint32_t> completed_revision;
  std::optional<OnboardingStep> current_step;
  std::vector<OnboardingStep> visited_steps;
  std::optional<OnboardingExample> selected_example;
  // Every other member, by key bytes, each value in sorted form
  // (support::json::sorted).
  std::map<std::string, support::json::Value> extra;

  // The guide opens at its first step with the image example selected.
  static OnboardingState new_installation();
  // The guide counts as finished (revision 1).
  static OnboardingState finished();

  // Exactly one of the two forms: finished (a revision other than 0, no
  // step, nothing visited, no example) or in progress (no revision, a step
  // that is among the visited ones). `extra` plays no part.
  bool is_valid() const;

  bool operator==(const OnboardingState&) const = default;
};

// Compact JSON: the four known keys in declared order (none as null), then
// `extra` by key. Cannot fail.
std::string to_json(const OnboardingState& state);

// Reads stored text holding exactly one object. "visited_steps" is required;
// the other known keys may be missing (none). A repeated known key, a wrong
// type, an unknown step or example, or a revision outside 0..4294967295 is
// an error; other keys go to `extra`, the last of a repeated one winning.
// Does not check is_valid().
std::expected<OnboardingState, support::json::Error> read_onboarding_state(std::string_view text);
inline std::expected<OnboardingState, support::json::Error> read_onboarding_state(const char* text) {
  return read_onboarding_state(std::string_view(text));
}
// The same rules for an already parsed value (a command argument); a
// support::json value keeps repeated keys, so a repeated known key is refused
// there too.
std::expected<OnboardingState, support::json::Error> read_onboarding_state(const support::json::Value& value);

// The reader the settings table finds for this record type.
inline std::expected<OnboardingState, support::json::Error> read_json(std::type_identity<OnboardingState>,
                                                                      std::string_view text) {
  return read_onboarding_state(text);
}

}  // namespace jorvabel::onboarding::model
