// What the capability query answers: which preview provider this program
// has. The front end only tells "unavailable" apart from the rest, and this
// program always has its own preview window.
#pragma once

#include <string_view>

namespace jorvabel::preview {

// The answer of get_preview_capability, constant.
inline constexpr std::string_view kPreviewCapabilityJson =
    R"({"provider":"macos_quicklook","reason":null,"version":null})";

}  // namespace jorvabel::preview
