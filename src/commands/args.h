// Reading one JSON argument of a command as its declared type. Each type a
// command takes has an ArgReader; the messages are the reader's own and end
// up in the "invalid args" text the page receives.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "history/model/json.h"
#include "history/model/query.h"
#include "settings/model.h"
#include "support/json.h"

namespace jorvabel::commands {

// static std::expected<T, support::json::Error> read(const support::json::Value&)
template <class T>
struct ArgReader;

template <>
struct ArgReader<std::string> {
  static std::expected<std::string, support::json::Error> read(const support::json::Value& v) {
    return support::json::read_string(v);
  }
};

// Any JSON value, as sent (an event's payload).
template <>
struct ArgReader<support::json::Value> {
  static std::expected<support::json::Value, support::json::Error> read(const support::json::Value& v) { return v; }
};

template <>
struct ArgReader<bool> {
  static std::expected<bool, support::json::Error> read(const support::json::Value& v) {
    return support::json::read_bool(v);
  }
};

template <>
struct ArgReader<std::uint32_t> {
  static std::expected<std::uint32_t, support::json::Error> read(const support::json::Value& v) {
    auto n = support::json::read_unsigned(v, UINT32_MAX, "u32");
    if (!n) return std::unexpected(n.error());
    return static_cast<std::uint32_t>(*n);
  }
};

template <>
struct ArgReader<std::uint64_t> {
  static std::expected<std::uint64_t, support::json::Error> read(const support::json::Value& v) {
    return support::json::read_unsigned(v, UINT64_MAX, "u64");
  }
};

template <>
struct ArgReader<history::model::HistoryQuery> {
  static std::expected<history::model::HistoryQuery, support::json::Error> read(const support::json::Value& v) {
    return history::model::read_history_query(v);
  }
};

template <>
struct ArgReader<settings::model::Settings> {
  static std::expected<settings::model::Settings, support::json::Error> read(const support::json::Value& v) {
    return settings::model::read_settings(v);
  }
};

}  // namespace jorvabel::commands
