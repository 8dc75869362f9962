#include "preview/quicklook.h"

#include <memory>
#include <string>
#include <vector>

#include "support/url.h"

namespace jorvabel::preview {

error::Result<bool> toggle_quicklook(const platform::Platform& app, window::PreviewState& preview_state,
                                     const std::filesystem::path& path, std::string title) {
  // The URL decodes to exactly this path ("%" is encoded too), so a file
  // named "a%20b.txt" is never shown as "a b.txt".
  const auto file_url = support::url::file_url(path.native());
  if (!file_url) return std::unexpected(error::AppError::validation("preview path is invalid"));
  const std::string& url = *file_url;
  preview_state.open.exchange(true);
  std::shared_ptr<platform::PreviewWindow> window = app.preview_window;
  window->set_closed_handler([&preview_state] { preview_state.open.exchange(false); });
  if (auto r = window->set_items({url}, std::move(title)); !r) {
    preview_state.open.exchange(false);
    return std::unexpected(r.error());
  }
  // One job does the reload and the show, in that order, so a failure to
  // queue leaves nothing half queued.
  if (auto r = app.main_loop->post([window] {
        window->reload_if_changed();
        window->show();
      });
      !r) {
    preview_state.open.exchange(false);
    return std::unexpected(r.error());
  }
  return true;
}

error::Result<void> close_quicklook(const platform::Platform& app, window::PreviewState& preview_state) {
  std::shared_ptr<platform::PreviewWindow> window = app.preview_window;
  if (auto r = app.main_loop->post([window] { window->hide(); }); !r) return std::unexpected(r.error());
  preview_state.open.exchange(false);
  return {};
}

}  // namespace jorvabel::preview
