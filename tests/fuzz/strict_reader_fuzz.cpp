// The strict JSON reader on any bytes: a text it accepts holds no NUL byte,
// and writing what it read and reading that again gives the same value and
// the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "support/json.h"

using namespace jorvabel::support;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = json::parse(text);
  if (!value) {
    FUZZ_CHECK(!value.error().message.empty());
    return 0;
  }
  FUZZ_CHECK(text.find('\0') == std::string_view::npos);
  const std::string written = json::write(*value);
  auto again = json::parse(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *value);
  FUZZ_CHECK(json::write(*again) == written);
  return 0;
}
