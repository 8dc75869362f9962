// The program's identity, fixed at build time.
#pragma once

#include <string_view>

namespace jorvabel::runtime::identity {

inline constexpr std::string_view kProductName = "Jorvabel";
// The application version, e.g. "0.13.0". Defined in src/app/version.cpp,
// the one source that holds it, which the test programs jorvabel-next and
// jorvabel-headless-next build with the next version.
std::string_view version();
// The one argument the login item starts the program with.
inline constexpr std::string_view kAutostartMarker = "--autostart";
// Names the per-user data, cache and log directories.
inline constexpr std::string_view kIdentifier = "com.jorvabel.app";

// Pages the front end opens with the default browser.
inline constexpr std::string_view kWebsite = "https://jorvabel.app";
inline constexpr std::string_view kReleaseNotesPage = "https://jorvabel.app/changelog";
// The one source-repository address: open_repository, the guide's link
// example and the demo history's first rows (the front end's
// sourceRepositoryAddress, frontend/src/lib/i18n/product.ts, is the same text).
inline constexpr std::string_view kRepositoryPage = "https://github.com/jorvabel/jorvabel";
inline constexpr std::string_view kQuickLookInstallPage = "https://jorvabel.app/docs/quick-look";

}  // namespace jorvabel::runtime::identity
