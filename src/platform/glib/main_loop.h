// The main loop on GLib's default main context, which needs no display: the
// same context GTK runs, so a desktop build can share it. Posted jobs run
// one per dispatch, strictly in the order they were posted.
#pragma once

#include <memory>
#include <thread>

#include "platform/main_loop.h"

namespace jorvabel::platform::glib {

class GlibMainLoop : public MainLoop {
 public:
  // The constructing thread becomes the main thread.
  GlibMainLoop();
  ~GlibMainLoop() override;
  GlibMainLoop(const GlibMainLoop&) = delete;
  GlibMainLoop& operator=(const GlibMainLoop&) = delete;

  bool is_main_thread() const override;
  error::Result<void> post(std::function<void()> job) override;
  int run() override;
  void quit(int status) override;

  struct State;

 private:
  std::thread::id main_thread_;
  std::shared_ptr<State> state_;
};

}  // namespace jorvabel::platform::glib
