/*
 * Maps each guide example to a file stem, an extension and a view of its bytes, copying nothing.
 */
#include "preview/guide_examples.h"

#include "assets/builtin_icons.h"
#include "runtime/identity.h"

namespace jorvabel::preview {

namespace {

constexpr std::string_view kProductName = "Jorvabel";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

GuideExampleFile guide_example_file(GuideExample example) {
  switch (example) {
    case GuideExample::Image:
      return {"onboarding-image", "png", assets::app_icon_png()};
    case GuideExample::Link:
      return {"onboarding-link", "txt", bytes_of(runtime::identity::kRepositoryPage)};
    case GuideExample::Text:
      // Text shares the return after the switch, which also gives a result for a value outside the
      // enumerators.
      break;
  }
  return {"onboarding-text", "txt", bytes_of(kProductName)};
}

}  // namespace jorvabel::preview
