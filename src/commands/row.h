// How a command is declared. A row names the command, says whether it runs
// on the main thread inside the dispatcher's call (Sync) or on the async run
// time (Async), lists its inputs in order, and gives the body, which is
// called with the application handle and the inputs' values:
//
//   sync_row("get_clip_page",
//            [](runtime::App& app, state::AppState& state, std::string id, std::uint32_t page_size) {
//              return reply(...);
//            },
//            Shared<state::AppState>{}, Arg<std::string>{"id"}, Arg<std::uint32_t>{"pageSize"});
//
// Inputs are taken in the listed order; the first one that cannot be had
// answers the call with the shell's text (below) and the body does not run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "commands/args.h"
#include "commands/reply.h"
#include "runtime/app.h"
#include "support/json.h"

namespace jorvabel::commands {

// One call from a page, consumed by the dispatcher.
struct Call {
  std::string name;
  support::json::Value args;   // the arguments object (anything else: every argument is unreadable)
  std::string window = "main";  // label of the calling window
};

using Responder = std::function<void(Reply)>;

// ---- Inputs ----
// A required JSON argument: body gets T.
template <class T>
struct Arg {
  std::string_view key;
};
// An optional JSON argument (missing or null is absent): body gets std::optional<T>.
template <class T>
struct OptArg {
  std::string_view key;
};
// A registered shared state: body gets T&. `name` is the input's name in the
// rejection text ("state", or "previewState" for window::PreviewState).
template <class T>
struct Shared {
  std::string_view name = "state";
};
// A shared state that may be absent: body gets std::shared_ptr<T> (null when absent).
template <class T>
struct MaybeShared {};
// The calling window's label: body gets std::string.
struct CallingWindow {};
// The whole arguments value as sent: body gets support::json::Value.
struct AllArgs {};

// The shell's texts for calls it refuses.
std::string missing_key_text(std::string_view command, std::string_view key);
std::string invalid_arg_text(std::string_view command, std::string_view key, std::string_view reader_message);
std::string missing_state_text(std::string_view command, std::string_view input);
std::string not_found_text(std::string_view command);

namespace detail {

template <class V>
using Taken = std::expected<V, std::string>;

// The member `key` of the arguments object, or null when there is none.
const support::json::Value* find_arg(const Call& call, std::string_view key);

template <class T>
Taken<T> take(runtime::App&, const Call& call, const Arg<T>& in) {
  const auto* v = find_arg(call, in.key);
  if (v == nullptr) return std::unexpected(missing_key_text(call.name, in.key));
  auto read = ArgReader<T>::read(*v);
  if (!read) return std::unexpected(invalid_arg_text(call.name, in.key, read.error().message));
  return std::move(*read);
}

template <class T>
Taken<std::optional<T>> take(runtime::App&, const Call& call, const OptArg<T>& in) {
  const auto* v = find_arg(call, in.key);
  if (v == nullptr || v->is_null()) return std::optional<T>{};
  auto read = ArgReader<T>::read(*v);
  if (!read) return std::unexpected(invalid_arg_text(call.name, in.key, read.error().message));
  return std::optional<T>{std::move(*read)};
}

template <class T>
Taken<std::shared_ptr<T>> take(runtime::App& app, const Call& call, const Shared<T>& in) {
  auto state = app.states().get<T>();
  if (!state) return std::unexpected(missing_state_text(call.name, in.name));
  return state;
}

template <class T>
Taken<std::shared_ptr<T>> take(runtime::App& app, const Call&, const MaybeShared<T>&) {
  return app.states().get<T>();
}

inline Taken<std::string> take(runtime::App&, const Call& call, const CallingWindow&) { return call.window; }

inline Taken<support::json::Value> take(runtime::App&, const Call& call, const AllArgs&) { return call.args; }

// The value each input kind yields, and how the body receives it.
template <class In>
struct Input;
template <class T>
struct Input<Arg<T>> {
  using Value = T;
  static T&& pass(T& v) { return std::move(v); }
};
template <class T>
struct Input<OptArg<T>> {
  using Value = std::optional<T>;
  static Value&& pass(Value& v) { return std::move(v); }
};
template <class T>
struct Input<Shared<T>> {
  using Value = std::shared_ptr<T>;
  static T& pass(Value& v) { return *v; }
};
template <class T>
struct Input<MaybeShared<T>> {
  using Value = std::shared_ptr<T>;
  static Value&& pass(Value& v) { return std::move(v); }
};
template <>
struct Input<CallingWindow> {
  using Value = std::string;
  static Value&& pass(Value& v) { return std::move(v); }
};
template <>
struct Input<AllArgs> {
  using Value = support::json::Value;
  static Value&& pass(Value& v) { return std::move(v); }
};

template <class Body, class... Ins>
Reply run(runtime::App& app, const Call& call, const Body& body, const std::tuple<Ins...>& inputs) {
  std::tuple<std::optional<typename Input<Ins>::Value>...> values;
  std::optional<std::string> refused;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((refused ? void() : [&] {
      auto taken = take(app, call, std::get<I>(inputs));
      if (taken) {
        std::get<I>(values).emplace(std::move(*taken));
      } else {
        refused = std::move(taken.error());
      }
    }()), ...);
  }(std::index_sequence_for<Ins...>{});
  if (refused) return Reply::text_error(*refused);
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return body(app, Input<Ins>::pass(*std::get<I>(values))...);
  }(std::index_sequence_for<Ins...>{});
}

}  // namespace detail

enum class Mode { Sync, Async };

struct Row {
  std::string name;
  Mode mode = Mode::Sync;
  // Takes the inputs and runs the body; the dispatcher calls it on the main
  // thread (Sync) or on a worker (Async) and answers with what it returns.
  std::function<Reply(runtime::App&, const Call&)> handler;
};

// A command run on the main thread inside the dispatcher's call.
template <class Body, class... Ins>
Row sync_row(std::string name, Body body, Ins... inputs) {
  return {std::move(name), Mode::Sync,
          [body = std::move(body), inputs = std::make_tuple(std::move(inputs)...)](runtime::App& app, const Call& call) {
            return detail::run(app, call, body, inputs);
          }};
}

// A command run on a worker of the async run time; its body moves blocking
// work to the blocking pool with runtime::run_blocking.
template <class Body, class... Ins>
Row async_row(std::string name, Body body, Ins... inputs) {
  Row row = sync_row(std::move(name), std::move(body), std::move(inputs)...);
  row.mode = Mode::Async;
  return row;
}

}  // namespace jorvabel::commands
