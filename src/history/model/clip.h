// A clip on its way into the store (NewClip) and out of it (ClipSummary,
// ClipDetail).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/model/content_type.h"
#include "history/model/flavor.h"
#include "history/model/metadata.h"
#include "history/model/source_app.h"
#include "support/rfc3339.h"

namespace jorvabel::history::model {

// A captured item before storage. Its byte size is not kept: the store sums
// the lengths of the flavors' bytes.
struct NewClip {
  ContentType content_type = ContentType::Text;
  std::string preview;                    // short text shown in the list
  std::optional<std::string> plain_text;  // none for clips without text
  std::vector<Flavor> flavors;            // in storage and write-back order
  std::string content_hash;               // lower-case hex SHA-256, the de-duplication key
  ClipMetadata metadata;
  std::optional<SourceApp> source_app;
  support::rfc3339::Timestamp captured_at{};
};

// A clip as listed.
struct ClipSummary {
  bool is_favorite = false;
  std::string id;  // version-7 UUID text
  ContentType content_type = ContentType::Text;
  std::string preview;
  // None when the clip has no source or the source is not meaningful.
  std::optional<SourceApp> source_app;
  support::rfc3339::Timestamp created_at{};
  support::rfc3339::Timestamp last_used_at{};
  std::uint64_t byte_size = 0;
  ClipMetadata metadata;

  bool operator==(const ClipSummary&) const = default;
};

// A clip as shown in the preview pane: its summary plus text and flavor list.
struct ClipDetail {
  ClipSummary summary;
  std::optional<std::string> plain_text;
  std::vector<FlavorInfo> flavors;  // ascending order of format name

  bool operator==(const ClipDetail&) const = default;
};

}  // namespace jorvabel::history::model
