// The three example files the onboarding guide previews.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace jorvabel::preview {

enum class GuideExample { Image, Link, Text };

struct GuideExampleFile {
  std::string_view stem;       // "onboarding-image", "onboarding-link", "onboarding-text"
  std::string_view extension;  // "png", "txt", "txt"
  std::span<const std::uint8_t> bytes;
};

// The image is the application icon (the front end's "app-icon.png" byte
// for byte), the link the project's repository address on one line without a
// line break, the text the 8 bytes "Jorvabel".
GuideExampleFile guide_example_file(GuideExample example);

}  // namespace jorvabel::preview
