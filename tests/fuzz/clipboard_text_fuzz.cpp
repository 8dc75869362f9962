// What the clipboard's text goes through: the content classifiers and the
// URL functions. A path written as a file URL reads back as the same path.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/system/content.h"
#include "fuzz/check.h"
#include "support/url.h"

using namespace jorvabel;

namespace {

void file_url_round_trip(std::string_view path) {
  auto url = support::url::file_url(path);
  if (!url) return;
  FUZZ_CHECK(!support::url::has_dot_segment(path));
  FUZZ_CHECK(support::url::local_file_path(*url) == std::optional<std::string>(path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto decision = clipboard::system::text_content(text);
  FUZZ_CHECK(decision.preview.size() <= clipboard::system::kPreviewLength * 4);
  (void)clipboard::system::file_content({text});

  (void)support::url::parse(text);
  file_url_round_trip(text);
  if (auto path = support::url::local_file_path(text)) file_url_round_trip(*path);
  return 0;
}
