// The readers of stored and passed records on any text (the first byte picks
// the reader). A record read, written and read again is the same record, and
// its second writing the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/check.h"
#include "history/model/json.h"
#include "onboarding/model/onboarding_state.h"
#include "settings/model.h"

using namespace jorvabel;

namespace {

// read(text) -> record; write(record) -> text.
template <class Read, class Write>
void round_trip(std::string_view text, Read read, Write write) {
  auto record = read(text);
  if (!record) return;
  const std::string written = write(*record);
  auto again = read(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *record);
  FUZZ_CHECK(write(*again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      round_trip(
          text, [](std::string_view t) { return settings::model::read_settings(t); },
          [](const settings::model::Settings& s) { return settings::model::to_json(s); });
      break;
    case 1:
      round_trip(
          text, [](std::string_view t) { return onboarding::model::read_onboarding_state(t); },
          [](const onboarding::model::OnboardingState& s) { return onboarding::model::to_json(s); });
      break;
    case 2:
      round_trip(
          text, [](std::string_view t) { return history::model::read_clip_metadata(t); },
          [](const history::model::ClipMetadata& m) { return history::model::to_json(m); });
      break;
    default:
      // The query argument has no writer: read, nothing more.
      (void)history::model::read_history_query(text);
      break;
  }
  return 0;
}
