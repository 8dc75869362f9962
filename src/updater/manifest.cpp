/*
 * Turns manifest text into an UpdateDescription, or into an empty optional when nothing newer is
 * offered. The JSON is parsed once; the top-level fields are read first, then the entry for this
 * platform, and the pointers taken along the way refer into the parsed document. The versions are
 * compared last, so a malformed manifest is reported even when its version is not newer.
 */
#include "updater/manifest.h"

#include <array>
#include <string>

#include "support/json.h"
#include "updater/version.h"

namespace jorvabel::updater {
namespace {

namespace json = support::json;

std::unexpected<std::string> invalid(std::string detail) {
  return std::unexpected("update manifest is invalid: " + std::move(detail));
}

// A fault of a field: its name and what was wrong, nothing of its value.
std::string field_fault(std::string_view field, const json::Error& e) {
  // Keeps what stands before the first colon, so a message of the form "kind: detail" gives just
  // "kind". Without a colon, find returns npos and the whole message stays.
  auto kind = e.message.substr(0, e.message.find(':'));
  return "field `" + std::string(field) + "`: " + kind;
}

// A reader's fault: a repeated key is named without its value.
std::unexpected<std::string> members_fault(const json::Error& e) {
  return invalid(e.message.starts_with("duplicate field") ? std::string("a field is repeated") : e.message);
}

}  // namespace

Outcome<std::optional<UpdateDescription>> read_manifest(std::string_view text, std::string_view current_version) {
  auto parsed = json::parse(text);
  if (!parsed) {
    // The position is enough to find the fault without repeating any of the text.
    return invalid("not JSON (line " + std::to_string(parsed.error().line) + " column " +
                   std::to_string(parsed.error().column) + ")");
  }
  const auto* root = parsed->object();
  if (!root) return invalid("not a JSON object");

  UpdateDescription update;
  const json::Object* platforms = nullptr;
  // The order matters: the index of a key here is the `field` of the switch below and the index in
  // the presence checks after it.
  constexpr std::array<std::string_view, 4> kKeys{"version", "notes", "pub_date", "platforms"};
  auto read = json::read_members(
      *root, kKeys,
      [&](std::size_t field, const json::Value& v) -> std::expected<void, json::Error> {
        switch (field) {
          case 0: {
            auto s = json::read_string(v);
            if (!s) return std::unexpected(json::Error{field_fault("version", s.error())});
            update.version = std::move(*s);
            return {};
          }
          case 1:
          case 2: {
            // A null here is treated like an absent key and leaves the field as it was; for
            // `version` a null goes on to read_string.
            if (v.is_null()) return {};
            auto s = json::read_string(v);
            if (!s) return std::unexpected(json::Error{field_fault(kKeys[field], s.error())});
            (field == 1 ? update.body : update.date) = std::move(*s);
            return {};
          }
          default:
            // With four keys this is index 3. A value that is not an object gives a null pointer
            // here, so past the presence check below `platforms` can be dereferenced.
            platforms = v.object();
            if (!platforms) return std::unexpected(json::Error{"field `platforms`: not an object"});
            return {};
        }
      },
      json::skip_unknown);
  if (!read) return members_fault(read.error());
  // The result tells which keys were seen. Indexes 1 and 2, the notes and the date, are not tested
  // because they are optional.
  if (!(*read)[0]) return invalid("missing field `version`");
  if (!(*read)[3]) return invalid("missing field `platforms`");

  auto offered = parse_version(update.version);
  if (!offered) return invalid("`version` is not a semantic version");
  // Parsed apart from the offered version so that the message tells which of the two is at fault.
  auto running = parse_version(current_version);
  if (!running) return invalid("the running version is not a semantic version");

  // Entries for other platforms are not looked into, so one of the wrong shape does not spoil this
  // one.
  const json::Value* entry = nullptr;
  for (const auto& [key, value] : *platforms)
    if (key == kPlatformKey) entry = &value;
  if (!entry) return invalid("no \"linux-x86_64\" platform");
  const auto* platform = entry->object();
  if (!platform) return invalid("platform \"linux-x86_64\" is not an object");
  constexpr std::array<std::string_view, 2> kPlatformKeys{"url", "signature"};
  // Both keys are required strings. The url's scheme is not examined here; fetch() refuses an
  // address that is not https when the package is downloaded.
  auto platform_read = json::read_members(
      *platform, kPlatformKeys,
      [&](std::size_t field, const json::Value& v) -> std::expected<void, json::Error> {
        auto s = json::read_string(v);
        if (!s) return std::unexpected(json::Error{field_fault(kPlatformKeys[field], s.error())});
        (field == 0 ? update.url : update.signature) = std::move(*s);
        return {};
      },
      json::skip_unknown);
  if (!platform_read) return members_fault(platform_read.error());
  if (!(*platform_read)[0]) return invalid("missing field `url`");
  if (!(*platform_read)[1]) return invalid("missing field `signature`");

  // Equal and older versions both end here: with 0.13.1 running, an offer of 0.13.1 or 0.13.0
  // gives no update, and 0.13.2 goes on.
  if (compare_versions(*offered, *running) <= 0) return std::optional<UpdateDescription>{};
  update.current_version = std::string(current_version);
  return std::optional<UpdateDescription>{std::move(update)};
}

}  // namespace jorvabel::updater
