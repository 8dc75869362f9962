#include "platform/glib/main_loop.h"

#include <deque>
#include <exception>
#include <mutex>

#include <glib.h>

#include "support/log.h"

namespace jorvabel::platform::glib {

// Shared with the dispatch source, which may outlive the loop object.
struct GlibMainLoop::State {
  std::mutex mutex;
  std::deque<std::function<void()>> jobs;
  bool drain_scheduled = false;  // an idle source is attached for `jobs`
  bool ended = false;
  int status = 0;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
};

namespace {

using State = GlibMainLoop::State;

struct SourceData {
  std::shared_ptr<State> state;
};

// Runs one job per dispatch so other sources interleave with a long queue.
gboolean drain_one(gpointer data) {
  auto& state = static_cast<SourceData*>(data)->state;
  std::function<void()> job;
  {
    std::lock_guard lock(state->mutex);
    if (state->jobs.empty() || state->ended) {
      state->drain_scheduled = false;
      return G_SOURCE_REMOVE;
    }
    job = std::move(state->jobs.front());
    state->jobs.pop_front();
  }
  // Jobs come wrapped by the shell; this catch only keeps an exception from
  // unwinding through GLib's C frames.
  try {
    job();
  } catch (const std::exception& e) {
    support::log::error("jorvabel_lib", "panic at main loop: {}", e.what());
  } catch (...) {
    support::log::error("jorvabel_lib", "panic at main loop: <non-string panic payload>");
  }
  std::lock_guard lock(state->mutex);
  if (state->jobs.empty()) {
    state->drain_scheduled = false;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void free_source_data(gpointer data) { delete static_cast<SourceData*>(data); }

gboolean quit_loop(gpointer data) {
  g_main_loop_quit(static_cast<SourceData*>(data)->state->loop);
  return G_SOURCE_REMOVE;
}

void attach(const std::shared_ptr<State>& state, GSourceFunc func) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, func, new SourceData{state}, free_source_data);
  g_source_attach(source, state->context);
  g_source_unref(source);
}

}  // namespace

GlibMainLoop::GlibMainLoop() : main_thread_(std::this_thread::get_id()), state_(std::make_shared<State>()) {
  state_->context = g_main_context_ref(g_main_context_default());
  state_->loop = g_main_loop_new(state_->context, FALSE);
}

GlibMainLoop::~GlibMainLoop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->ended = true;
    state_->jobs.clear();
  }
  // Sources still attached hold `state_` and find it ended; run them out so
  // the loop and context can go.
  while (g_main_context_iteration(state_->context, FALSE)) {
  }
  g_main_loop_unref(state_->loop);
  g_main_context_unref(state_->context);
}

bool GlibMainLoop::is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

error::Result<void> GlibMainLoop::post(std::function<void()> job) {
  std::lock_guard lock(state_->mutex);
  if (state_->ended) return std::unexpected(error::AppError::platform("the main loop has ended"));
  state_->jobs.push_back(std::move(job));
  if (!state_->drain_scheduled) {
    state_->drain_scheduled = true;
    attach(state_, drain_one);
  }
  return {};
}

int GlibMainLoop::run() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->ended) return state_->status;
  }
  g_main_loop_run(state_->loop);
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

void GlibMainLoop::quit(int status) {
  std::lock_guard lock(state_->mutex);
  if (state_->ended) return;
  state_->ended = true;
  state_->status = status;
  state_->jobs.clear();
  // Quitting through a source also ends a run() that has not started yet.
  attach(state_, quit_loop);
}

}  // namespace jorvabel::platform::glib
