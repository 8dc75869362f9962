// Services whose desktop form is not part of this program yet: each refuses
// with a clear text instead of pretending to work.
#pragma once

#include "platform/pasteboard.h"
#include "platform/preview_window.h"

namespace jorvabel::desktop_app {

class NoPasteboard final : public platform::Pasteboard {
 public:
  platform::PasteboardResult<std::shared_ptr<platform::PasteboardContext>> open() override {
    return std::unexpected(std::string("the X11 clipboard is not available in this build"));
  }
};

class NoPreviewWindow final : public platform::PreviewWindow {
 public:
  error::Result<void> set_items(std::vector<std::string>) override {
    return std::unexpected(error::AppError::platform("the preview window is not available in this build"));
  }
  void reload_if_changed() override {}
  void show() override {}
  void hide() override {}
  bool is_visible() const override { return false; }
  bool has_focus() const override { return false; }
  void set_closed_handler(std::function<void()>) override {}
};

}  // namespace jorvabel::desktop_app
