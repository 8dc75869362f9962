// Word lists the history generator draws from. Each list is ordered from the
// most to the least frequent word, so drawing ranks from a Zipf law gives
// texts in which a few words are everywhere and most are rare, as in real
// writing; that keeps the share of clips a search term hits realistic.
#pragma once

#include <span>
#include <string_view>

namespace jorvabel::bench {

// Everyday English, by descending frequency.
std::span<const std::string_view> prose_words();
// Identifiers and keywords of program code, by descending frequency.
std::span<const std::string_view> code_words();
// Host names for links (without scheme).
std::span<const std::string_view> link_hosts();
// File name extensions for file clips, without the dot.
std::span<const std::string_view> file_extensions();

// The twenty source applications: id (a desktop-file path) and display name,
// by descending share of captures.
struct SourceAppEntry {
  std::string_view id;
  std::string_view name;
};
std::span<const SourceAppEntry> source_apps();

}  // namespace jorvabel::bench
