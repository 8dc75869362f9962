/*
 * Runs the update download in the background and keeps its one verified package for a later
 * install. A start bumps the generation under the state lock and spawns run_task, which goes
 * through attempts and attempt to publish_success or publish_failure; these touch the state only
 * while the generation is still theirs. Cancelling an active download or starting another bumps
 * the generation too, so a late outcome is dropped. The page learns a download's outcome from
 * emitted events, not from the start's reply. Transfers, back-off waits and the install run
 * without the lock.
 */
#include "commands/updater/download.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <limits>

#include "runtime/events.h"
#include "runtime/runtime.h"
#include "support/json.h"

namespace jorvabel::commands::updater {
namespace {

using jorvabel::updater::Bytes;
using jorvabel::updater::CancelToken;
using jorvabel::updater::Outcome;
using jorvabel::updater::UpdateDescription;
using jorvabel::updater::UpdaterPlugin;

// Built only after verify has passed, so holding one means the bytes match the description beside
// them.
struct Fetched {
  UpdateDescription update;
  Bytes bytes;
};

// One attempt: build, check, download with progress, verify.
Outcome<Fetched> attempt(runtime::App& app, const UpdaterPlugin& plugin, const std::string& request_id,
                         const std::string& expected_version, const CancelToken& cancel) {
  auto service = plugin.build(kDownloadLimit);
  if (!service) return std::unexpected(service.error());
  auto offered = (*service)->check(cancel);
  if (!offered) return std::unexpected(offered.error());
  // The offer is asked for anew, and it may differ from the one the page showed. No offer at all
  // counts as changed too. The text is one that is_transient_network_error refuses, so this ends
  // the download without a retry.
  if (!*offered || (*offered)->version != expected_version) return std::unexpected(std::string(kChanged));
  // Counted per attempt: a retry downloads from the first byte, and its percentage starts over.
  std::uint64_t received = 0;
  jorvabel::updater::ChunkCallback on_chunk = [&](std::size_t length, std::optional<std::uint64_t> total) {
    received += length;
    emit(app, request_id, "progress", download_percent(received, total), std::nullopt);
  };
  auto bytes = (*service)->download(**offered, on_chunk, cancel);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto verified = (*service)->verify(*bytes, **offered); !verified) return std::unexpected(verified.error());
  return Fetched{std::move(**offered), std::move(*bytes)};
}

// Up to three attempts with pauses between transient failures.
Outcome<Fetched> attempts(runtime::App& app, const UpdaterDownloadState& state, const UpdaterPlugin& plugin,
                          const std::string& request_id, const std::string& expected_version,
                          const std::shared_ptr<CancelToken>& cancel) {
  constexpr int kAttempts = 3;
  for (int n = 1;; ++n) {
    // Each attempt opens with a progress event without a percentage, as nothing of it has arrived
    // yet.
    emit(app, request_id, "progress", std::nullopt, std::nullopt);
    auto fetched = attempt(app, plugin, request_id, expected_version, *cancel);
    // Leaves with a success, with the third failure, or at once with a failure that another try
    // would not cure.
    if (fetched || n == kAttempts || !is_transient_network_error(fetched.error())) return fetched;
    // With the default unit of 1500 ms the pauses are 1500 ms after the first failure and 3000 ms
    // after the second; the third returns above.
    auto pause = state.backoff_unit * n;
    auto waited = runtime::run_blocking(app.runtime(), [cancel, pause] { return cancel->wait_for(pause); });
    if (!waited) return std::unexpected(waited.error().text());
    // True means the token was cancelled during the pause. The text goes no further, since
    // run_task drops the outcome of a cancelled task.
    if (*waited) return std::unexpected(std::string("download cancelled"));
  }
}

void publish_failure(runtime::App& app, UpdaterDownloadState& state, const std::string& request_id,
                     std::uint64_t generation, const std::string& text) {
  {
    auto guard = state.state.lock();
    // A newer start or a cancel has moved the generation on. Clearing the fields here would then
    // wipe the state of a download that is not this task's.
    if (!guard || (*guard)->generation != generation) return;
    auto& s = **guard;
    s.task.reset();
    s.active_request_id.reset();
    s.downloaded.reset();
  }
  emit(app, request_id, "error", std::nullopt, text);
}

void publish_success(runtime::App& app, UpdaterDownloadState& state, const std::string& request_id,
                     const std::string& expected_version, std::uint64_t generation, Fetched fetched) {
  auto guard = state.state.lock();
  if (!guard) return;  // a poisoned lock: nothing is published or emitted
  auto& s = **guard;
  if (s.generation != generation) return;
  // The package is stored before "finished" goes out, and the lock is held across both. A page
  // that answers the event with an install waits for the lock and then finds the package.
  s.downloaded = DownloadedUpdate{std::move(fetched.update), expected_version,
                                  std::make_shared<const Bytes>(std::move(fetched.bytes))};
  emit(app, request_id, "finished", 100, std::nullopt);
  s.task.reset();
  s.active_request_id.reset();
}

void run_task(runtime::App& app, const std::shared_ptr<UpdaterDownloadState>& state,
              const std::shared_ptr<UpdaterPlugin>& plugin, const std::string& request_id,
              const std::string& expected_version, std::uint64_t generation,
              const std::shared_ptr<CancelToken>& cancel) {
  Outcome<Fetched> fetched = std::unexpected(std::string());
  // An exception becomes an ordinary failure text, so the page still gets its error event and the
  // active request is cleared.
  try {
    fetched = attempts(app, *state, *plugin, request_id, expected_version, cancel);
  } catch (const std::exception& e) {
    fetched = std::unexpected(std::string(e.what()));
  }
  // Drops a completed download as well. A cancel that arrives after this check is caught by the
  // generation test in the publish functions.
  if (cancel->cancelled()) return;  // aborted: its outcome is the canceller's event
  if (fetched) return publish_success(app, *state, request_id, expected_version, generation, std::move(*fetched));
  publish_failure(app, *state, request_id, generation, fetched.error());
}

}  // namespace

void emit(runtime::App& app, std::string_view request_id, std::string_view kind, std::optional<std::uint8_t> percent,
          std::optional<std::string_view> error) {
  std::string payload;
  support::json::ObjectWriter w(payload);
  w.string("requestId", request_id);
  w.string("kind", kind);
  w.optional_number("percent", percent ? std::optional<std::uint64_t>(*percent) : std::nullopt);
  w.optional_string("error", error ? std::optional<std::string>(std::string(*error)) : std::nullopt);
  w.finish();
  (void)app.emit(runtime::events::kUpdateDownload, payload);
}

bool is_transient_network_error(std::string_view text) {
  // The search words are lower case, so the text is lowered first; UPDATE_CHANGED is matched as
  // "update_changed". The unsigned char matters because tolower is undefined for negative values.
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  // Must come before the transient words: a text naming both a signature and a connection is
  // final, not worth a retry.
  if (has("signature") || has("verif") || has("update_changed")) return false;
  constexpr std::array<std::string_view, 13> kTransient{
      "error sending request", "error decoding response body", "timed out", "timeout", "connection", "connreset",
      "reset by peer", "network", "dns", "eof", "os error", "tls", "handshake"};
  return std::ranges::any_of(kTransient, has);
}

std::optional<std::uint8_t> download_percent(std::uint64_t received, std::optional<std::uint64_t> total) {
  if (!total || *total == 0) return std::nullopt;
  // Exact in 128 bits: a product cut at 2^64 - 1 would turn a total near
  // 2^64 into 1 % where 100 % has arrived.
  __extension__ using Wide = unsigned __int128;
  Wide scaled = static_cast<Wide>(received) * 100;
  // Capped at 99 even when everything has arrived, since verification is still to come; only the
  // "finished" event carries 100. For example, 50 of 200 bytes gives 25, and 200 of 200 gives 99.
  return static_cast<std::uint8_t>(std::min<Wide>(scaled / *total, 99));
}

Reply start_download(runtime::App& app, std::shared_ptr<UpdaterDownloadState> state,
                     std::shared_ptr<jorvabel::updater::UpdaterPlugin> plugin, std::string expected_version,
                     std::string request_id) {
  std::uint64_t generation = 0;
  {
    auto guard = state->state.lock();
    if (!guard) return Reply::text_error(kLockPoisoned);
    auto& s = **guard;
    // A new start replaces the old one in a single locked step: its task is aborted, its page
    // told, and any ready package dropped, even if the new download later fails.
    if (auto task = std::exchange(s.task, std::nullopt)) task->abort();
    if (auto old = std::exchange(s.active_request_id, std::nullopt)) emit(app, *old, "error", std::nullopt, kCancelled);
    s.downloaded.reset();
    s.active_request_id = request_id;
    generation = ++s.generation;
  }
  auto cancel = std::make_shared<CancelToken>();
  bool spawned = app.runtime().spawn([&app, state, plugin, request_id, expected_version, generation, cancel] {
    run_task(app, state, plugin, request_id, expected_version, generation, cancel);
  });
  // The start still answers null here; the page hears of the failure through the event.
  if (!spawned) publish_failure(app, *state, request_id, generation, "task was cancelled");
  if (state->after_spawn) state->after_spawn();
  auto guard = state->state.lock();
  if (!guard) return Reply::text_error(kLockPoisoned);
  auto& s = **guard;
  // The task may have finished, or been superseded, before this lock was taken. A finished task
  // has cleared the request id while the generation stands, and a later start may reuse the same
  // id under a new generation, so both are compared. Storing the token regardless would leave a
  // dead task in the state or overwrite a newer one.
  if (s.generation == generation && s.active_request_id == request_id) {
    s.task = DownloadTask{cancel};
  } else {
    cancel->cancel();
  }
  return Reply::null();
}

Reply cancel_download(runtime::App& app, UpdaterDownloadState& state) {
  auto guard = state.state.lock();
  if (!guard) return Reply::text_error(kLockPoisoned);
  auto& s = **guard;
  // With nothing in flight there is no event, and a package already downloaded stays ready.
  if (!s.active_request_id) return Reply::null();
  // Aborting alone is not enough: the task may already be past its own cancel check, and then only
  // the new generation stops it from publishing.
  ++s.generation;
  if (auto task = std::exchange(s.task, std::nullopt)) task->abort();
  auto old = std::exchange(s.active_request_id, std::nullopt);
  emit(app, *old, "error", std::nullopt, kCancelled);
  s.downloaded.reset();
  return Reply::null();
}

// The generation and request id stay as they are; the aborted task ends silently at its cancel
// check. Either object may be absent.
void stop_update_work(runtime::App& app) {
  if (auto plugin = app.states().get<UpdaterPlugin>()) plugin->close_all();
  auto state = app.states().get<UpdaterDownloadState>();
  if (!state) return;
  auto guard = state->state.lock();
  if (guard && (*guard)->task) (*guard)->task->abort();
}

// Drops only a package that is ready. A download in flight goes on and may store a new one.
Reply discard_download(UpdaterDownloadState& state) {
  auto guard = state.state.lock();
  if (!guard) return Reply::text_error(kLockPoisoned);
  (*guard)->downloaded.reset();
  return Reply::null();
}

Reply install_download(UpdaterDownloadState& state, jorvabel::updater::UpdaterPlugin& plugin,
                       const std::string& expected_version) {
  // Works on its own copy, whose shared pointer keeps the bytes alive even if a cancel, discard or
  // new start clears the state during the install.
  DownloadedUpdate package;
  {
    auto guard = state.state.lock();
    if (!guard) return Reply::text_error(kLockPoisoned);
    auto& s = **guard;
    if (!s.downloaded) return Reply::text_error(kNotDownloaded);
    if (s.downloaded->version != expected_version) return Reply::text_error(kChanged);
    package = *s.downloaded;  // the bytes are shared, not copied
  }
  auto service = plugin.build(kDownloadLimit);
  if (!service) return Reply::text_error(service.error());
  // A failed install leaves the package in the state, so the page can try again without
  // downloading.
  if (auto installed = (*service)->install(package.update, *package.bytes); !installed) {
    return Reply::text_error(installed.error());
  }
  auto guard = state.state.lock();
  if (!guard) return Reply::text_error(kLockPoisoned);
  auto& s = **guard;
  // The state may have changed while the lock was free; a package for another version is kept.
  if (s.downloaded && s.downloaded->version == expected_version) s.downloaded.reset();
  return Reply::null();
}

}  // namespace jorvabel::commands::updater
