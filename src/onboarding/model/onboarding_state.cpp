/*
 * Converts the onboarding state between its struct and its JSON object, and decides which states
 * are valid. Reading parses the text, then read_record hands each known key to read_field and puts
 * the rest in `extra`; to_json writes both groups back. The text tables and the key table are
 * shared by the two directions, so a change to one alters what is written as well as what is
 * accepted.
 */
#include "onboarding/model/onboarding_state.h"

#include <array>
#include <iterator>
#include <utility>

#include <fmt/core.h>

namespace jorvabel::onboarding::model {
namespace {

using namespace support::json;

// Indexed by the enum's value, so the order must follow OnboardingStep. These texts are what is
// stored: renaming one makes existing states that hold it unreadable.
constexpr std::array<std::string_view, 5> kStepTexts = {"overview", "practice", "auto_paste", "file_preview",
                                                        "system_preview"};
constexpr std::array<std::string_view, 3> kExampleTexts = {"image", "link", "text"};

// Positions in kKeys, and also the order in which to_json writes. read_record casts a key's index
// straight to Field, so both lists must change together.
enum Field { kCompletedRevision, kCurrentStep, kVisitedSteps, kSelectedExample, kFieldCount };
constexpr std::array<std::string_view, kFieldCount> kKeys = {"completed_revision", "current_step", "visited_steps",
                                                             "selected_example"};

// Separates two kinds of absence: null succeeds with an empty optional, while any other value must
// be one of `texts` or the whole read fails.
template <class E, std::size_t N>
std::expected<std::optional<E>, Error> read_optional_variant(const Value& v, const std::array<std::string_view, N>& texts,
                                                             std::string_view name) {
  if (v.is_null()) return std::optional<E>{};
  auto e = read_enum_text<E>(v, texts, name);
  if (!e) return std::unexpected(e.error());
  return std::optional<E>{*e};
}

// Keeps order and repeats as stored. One bad item rejects the whole list, so no partly read list
// gets out.
std::expected<std::vector<OnboardingStep>, Error> read_steps(const Value& v) {
  const Array* items = v.array();
  if (items == nullptr) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<OnboardingStep> steps;
  for (const auto& item : *items) {
    auto step = read_enum_text<OnboardingStep>(item, kStepTexts, "enum OnboardingStep");
    if (!step) return std::unexpected(step.error());
    steps.push_back(*step);
  }
  return steps;
}

// Runs just for keys that are present; a missing one leaves its member at the default, which is
// none or empty.
std::expected<void, Error> read_field(OnboardingState& s, Field field, const Value& v) {
  switch (field) {
    case kCompletedRevision: return assign(s.completed_revision, read_optional_unsigned<std::uint32_t>(v, "u32"));
    case kCurrentStep:
      return assign(s.current_step, read_optional_variant<OnboardingStep>(v, kStepTexts, "enum OnboardingStep"));
    case kVisitedSteps: return assign(s.visited_steps, read_steps(v));
    case kSelectedExample:
      return assign(s.selected_example,
                    read_optional_variant<OnboardingExample>(v, kExampleTexts, "enum OnboardingExample"));
    case kFieldCount: break;
  }
  return {};
}

std::expected<OnboardingState, Error> read_record(const Value& value) {
  const auto* members = value.object();
  if (members == nullptr) return std::unexpected(invalid_type(value, "struct OnboardingState"));
  OnboardingState s;
  auto seen = read_members(
      *members, kKeys,
      [&](std::size_t field, const Value& member) { return read_field(s, static_cast<Field>(field), member); },
      [&](const std::string& key, const Value& member) { s.extra.insert_or_assign(key, sorted(member)); });
  if (!seen) return std::unexpected(std::move(seen.error()));
  // Asks whether the key was seen rather than whether the list is empty, because a finished state
  // legitimately stores an empty list.
  if (!(*seen)[kVisitedSteps]) return std::unexpected(error_at(value, "missing field `visited_steps`"));
  return s;
}

void append_optional_text(std::string& out, std::optional<std::string_view> text) {
  if (text) {
    append_string(out, *text);
  } else {
    out += "null";
  }
}

}  // namespace

// No range check: `step` must be a declared enumerator. The view points at a literal, so it stays
// valid for the whole run.
std::string_view to_text(OnboardingStep step) { return kStepTexts[static_cast<std::size_t>(step)]; }
std::string_view to_text(OnboardingExample example) { return kExampleTexts[static_cast<std::size_t>(example)]; }

std::optional<OnboardingStep> step_from_text(std::string_view text) {
  return enum_from_text<OnboardingStep>(kStepTexts, text);
}

std::optional<OnboardingExample> example_from_text(std::string_view text) {
  return enum_from_text<OnboardingExample>(kExampleTexts, text);
}

OnboardingState OnboardingState::new_installation() {
  // The values follow the struct's member order. Overview is listed as visited too, since
  // is_valid() demands that the current step be among the visited ones.
  return {std::nullopt, OnboardingStep::Overview, {OnboardingStep::Overview}, OnboardingExample::Image, {}};
}

OnboardingState OnboardingState::finished() { return {1, std::nullopt, {}, std::nullopt, {}}; }

bool OnboardingState::is_valid() const {
  if (completed_revision) {
    // Revision 1 with everything else empty passes; revision 0, or revision 1 with a step still
    // set, does not.
    return *completed_revision != 0 && !current_step && visited_steps.empty() && !selected_example;
  }
  if (!current_step) return false;
  // Step Practice with only Overview visited is refused. Repeated visits and a missing example are
  // accepted in this form.
  for (OnboardingStep step : visited_steps) {
    if (step == *current_step) return true;
  }
  return false;
}

// A new installation gives
// {"completed_revision":null,"current_step":"overview","visited_steps":["overview"],"selected_example":"image"}.
// All four keys are written even when empty, so the required "visited_steps" is there on the next
// read.
std::string to_json(const OnboardingState& s) {
  std::string out = "{";
  auto key = [&](Field field) {
    // The first key alone takes no comma, so kCompletedRevision has to be written first.
    if (field != kCompletedRevision) out += ',';
    append_string(out, kKeys[field]);
    out += ':';
  };
  key(kCompletedRevision);
  if (s.completed_revision) {
    fmt::format_to(std::back_inserter(out), "{}", *s.completed_revision);
  } else {
    out += "null";
  }
  key(kCurrentStep);
  append_optional_text(out, s.current_step ? std::optional(to_text(*s.current_step)) : std::nullopt);
  key(kVisitedSteps);
  out += '[';
  for (std::size_t i = 0; i < s.visited_steps.size(); ++i) {
    if (i > 0) out += ',';
    append_string(out, to_text(s.visited_steps[i]));
  }
  out += ']';
  key(kSelectedExample);
  append_optional_text(out, s.selected_example ? std::optional(to_text(*s.selected_example)) : std::nullopt);
  // Known keys always precede these, so each can start with a comma. The map's ordering makes
  // equal states give equal text.
  for (const auto& [name, value] : s.extra) {
    out += ',';
    append_string(out, name);
    out += ':';
    append_value(out, value);
  }
  out += '}';
  return out;
}

std::expected<OnboardingState, Error> read_onboarding_state(std::string_view text) {
  auto parsed = parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  return read_record(*parsed);
}

std::expected<OnboardingState, Error> read_onboarding_state(const Value& value) { return read_record(value); }

}  // namespace jorvabel::onboarding::model
