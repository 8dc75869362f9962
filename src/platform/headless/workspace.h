// The desktop's applications as a test sets them: who is in front, which
// processes live, and how the next activation request turns out.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "platform/workspace.h"

namespace jorvabel::platform::headless {

class HeadlessWorkspace final : public platform::Workspace {
 public:
  // How the next activation request plays out (one request each; later
  // requests bring the target in front at once).
  struct AfterPolls { unsigned polls = 0; };  // in front after that many `frontmost` calls
  struct Never {};                            // the request is made; nothing comes to front
  struct Third { std::int32_t pid = 0; };     // another application comes to front instead
  using Activation = std::variant<AfterPolls, Never, Third>;

  explicit HeadlessWorkspace(std::int32_t own_pid);

  std::optional<FrontWindow> frontmost() override;
  std::int32_t own_pid() const override { return own_pid_; }
  bool is_alive(std::int32_t pid) override;
  bool activate(const FrontWindow& target) override;
  std::optional<AppIdentity> front_application() override;
  std::optional<WindowClass> window_class(std::uint64_t window) override;

  // Test controls. Every process with a positive id is alive until killed.
  void set_frontmost(std::optional<FrontWindow> front);
  void set_front_application(std::optional<AppIdentity> app);
  // The class `window_class` answers for `window`; none by default.
  void set_window_class(std::uint64_t window, WindowClass window_class);
  void kill(std::int32_t pid);
  // After `polls` more `frontmost` calls, `front` comes to the front.
  // Changes queue up: each one counts its calls from the change before it,
  // so a test can put another application in front for a single call.
  void change_front_after(unsigned polls, FrontWindow front);
  void script_activation(Activation next);
  // Makes every later activation request fail to be made.
  void fail_activation(bool fail);
  std::vector<FrontWindow> activation_requests() const;

 private:
  const std::int32_t own_pid_;
  mutable std::mutex mutex_;
  std::optional<FrontWindow> front_;
  std::optional<AppIdentity> front_app_;
  std::map<std::uint64_t, WindowClass> classes_;
  std::set<std::int32_t> dead_;
  std::optional<Activation> script_;
  bool fail_activation_ = false;
  std::vector<FrontWindow> requests_;
  // Windows waiting to come to front, each once `polls_left` more
  // frontmost calls have passed after the one before it.
  struct Pending {
    unsigned polls_left = 0;
    FrontWindow front;
  };
  std::deque<Pending> pending_;
};

}  // namespace jorvabel::platform::headless
