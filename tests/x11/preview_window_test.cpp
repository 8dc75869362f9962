// The preview window on a real X server: it opens for an image clip and a
// text clip without taking the focus, closes on Escape (clearing the preview
// flag, so the next press opens again), and keeps screenshots of what it
// showed in the build directory for a person to look at.
#include <gtest/gtest.h>

#include <fstream>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/temp_dir.h"
#include "history/service/history_service.h"
#include "image/codec.h"
#include "platform/headless/main_loop.h"
#include "platform/linux/preview_window.h"
#include "preview/external_preview_service.h"
#include "storage/database/database.h"
#include "support/rfc3339.h"
#include "window/panel_states.h"
#include "workflows/preview_clip/preview.h"

namespace jorvabel {
namespace {

namespace fs = std::filesystem;
using workflows::preview_clip::PreviewOutcome;

class TestDirectories : public platform::Directories {
 public:
  explicit TestDirectories(fs::path root) : root_(std::move(root)) {}
  error::Result<fs::path> data_dir() const override { return root_ / "data"; }
  error::Result<fs::path> cache_dir() const override { return root_ / "cache"; }
  error::Result<fs::path> log_dir() const override { return root_ / "logs"; }

 private:
  fs::path root_;
};

// Runs the GTK main context until `done` holds; false when 5 s pass first.
bool pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// A PNG with a gradient and a frame, so a screenshot shows it was drawn.
std::vector<std::uint8_t> sample_png() {
  image::Image img{320, 200, std::vector<std::uint8_t>(320 * 200 * 4)};
  for (std::uint32_t y = 0; y < img.height; ++y) {
    for (std::uint32_t x = 0; x < img.width; ++x) {
      auto* p = &img.rgba[(y * img.width + x) * 4];
      const bool frame = x < 8 || y < 8 || x >= img.width - 8 || y >= img.height - 8;
      p[0] = frame ? 20 : static_cast<std::uint8_t>(x * 255 / img.width);
      p[1] = frame ? 20 : static_cast<std::uint8_t>(y * 255 / img.height);
      p[2] = frame ? 20 : 180;
      p[3] = 255;
    }
  }
  return image::encode_png(img).value();
}

class PreviewWindowX11 : public tests::common::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no X display: the x11 tests need the Xvfb fixture";
    database = storage::database::Database::in_memory().value();
    history.emplace(database);
    service.emplace(preview::ExternalPreviewService::with_cache_namespace(*history, "external-preview"));
    window = std::make_shared<platform::linux_desktop::GtkPreviewWindow>();
    jobs = std::make_shared<platform::headless::HeadlessMainLoop>();
    app.directories = std::make_shared<TestDirectories>(dir());
    app.main_loop = jobs;
    app.preview_window = window;
  }

  std::string add(history::model::NewClip clip) {
    clip.content_hash = "hash-" + std::to_string(++serial);
    clip.captured_at = support::rfc3339::now();
    return database->capture_clip(clip).value();
  }

  PreviewOutcome press(const std::string& id) {
    auto outcome = workflows::preview_clip::preview(app, preview_state, *service, id, 0);
    EXPECT_TRUE(outcome.has_value());
    jobs->run_pending();
    return outcome.value_or(PreviewOutcome::NotPreviewable);
  }

  bool viewable() const {
    GdkWindow* gdk = window->widget() ? gtk_widget_get_window(window->widget()) : nullptr;
    return gdk != nullptr && gdk_window_is_viewable(gdk);
  }

  // Waits until the window is on screen and drawn, then saves it.
  void screenshot(const std::string& name) {
    ASSERT_TRUE(pump_until([&] { return viewable(); })) << "the preview window never appeared";
    // Two painted frames after the window is viewable: the first may still
    // be the blank one X shows on mapping.
    GdkWindow* gdk = gtk_widget_get_window(window->widget());
    GdkFrameClock* clock = gdk_window_get_frame_clock(gdk);
    int paints = 0;
    const gulong id = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* n) { ++*n; }), &paints);
    gtk_widget_queue_draw(window->widget());
    ASSERT_TRUE(pump_until([&] {
      if (paints < 2) gtk_widget_queue_draw(window->widget());
      return paints >= 2;
    })) << "the preview window was never drawn";
    g_signal_handler_disconnect(clock, id);
    gdk_display_sync(gdk_window_get_display(gdk));
    g_autoptr(GdkPixbuf) shot =
        gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
    ASSERT_NE(shot, nullptr);
    fs::create_directories(JORVABEL_ARTIFACT_DIR);
    const std::string path = std::string(JORVABEL_ARTIFACT_DIR) + "/" + name;
    ASSERT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr)) << path;
  }

  // Presses Escape in the window through the X server, as a user would.
  void press_escape() {
    const std::string xid = std::to_string(window->xid());
    gchar* argv[] = {const_cast<gchar*>("xdotool"), const_cast<gchar*>("windowfocus"), const_cast<gchar*>("--sync"),
                     const_cast<gchar*>(xid.c_str()), const_cast<gchar*>("key"), const_cast<gchar*>("Escape"),
                     nullptr};
    GPid pid = 0;
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr,
                              static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                              nullptr, &pid, &error))
        << (error ? error->message : "");
    bool ended = false;
    g_child_watch_add(pid, +[](GPid p, gint, gpointer flag) {
      *static_cast<bool*>(flag) = true;
      g_spawn_close_pid(p);
    }, &ended);
    ASSERT_TRUE(pump_until([&] { return ended && !window->is_visible(); })) << "Escape did not close the preview";
  }

  int serial = 0;
  std::shared_ptr<storage::database::Database> database;
  std::optional<history::service::HistoryService> history;
  std::optional<preview::ExternalPreviewService> service;
  std::shared_ptr<platform::linux_desktop::GtkPreviewWindow> window;
  std::shared_ptr<platform::headless::HeadlessMainLoop> jobs;
  platform::Platform app;
  window::PreviewState preview_state;
};

TEST_F(PreviewWindowX11, OpensForImageAndTextClosesOnEscapeAndOpensAgain) {
  history::model::NewClip image;
  image.content_type = history::model::ContentType::Image;
  image.preview = "Image";
  image.flavors = {{"image/png", sample_png()}};
  const std::string image_id = add(image);
  history::model::NewClip text;
  text.preview = "A text clip";
  text.plain_text = "A text clip in the preview window.\nSecond line: 0123456789 äöü ✓";
  text.flavors = {{"text/plain", {text.plain_text->begin(), text.plain_text->end()}}};
  const std::string text_id = add(text);

  ASSERT_EQ(press(image_id), PreviewOutcome::NativeOpened);
  screenshot("preview-image.png");
  // Showing the preview must not move the keyboard focus to it.
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), &focus, &revert);
  EXPECT_NE(focus, window->xid()) << "showing the preview took the focus";
  press_escape();
  EXPECT_FALSE(preview_state.open.load()) << "a preview closed by the user clears the flag";

  ASSERT_EQ(press(text_id), PreviewOutcome::NativeOpened);
  screenshot("preview-text.png");
  press_escape();
  EXPECT_FALSE(preview_state.open.load());
  ASSERT_EQ(press(text_id), PreviewOutcome::NativeOpened);
  EXPECT_TRUE(pump_until([&] { return viewable(); }));
  ASSERT_EQ(press(text_id), PreviewOutcome::NativeClosed);
  EXPECT_TRUE(pump_until([&] { return !viewable(); }));
}

// The window is titled for the clip: a file by its own name, an image by
// its size, a link by its host, a text by its first line; never by the
// preview file's internal name.
TEST_F(PreviewWindowX11, TitleNamesTheClip) {
  const fs::path file = dir() / "Quarterly report.txt";
  std::ofstream(file) << "Figures of the quarter.\n";
  const std::string file_list = "[\"" + file.string() + "\"]";
  history::model::NewClip file_clip;
  file_clip.content_type = history::model::ContentType::File;
  file_clip.preview = "Quarterly report.txt";
  file_clip.metadata.files = {file.string()};
  file_clip.flavors = {{"text/uri-list", {file_list.begin(), file_list.end()}}};
  history::model::NewClip image;
  image.content_type = history::model::ContentType::Image;
  image.preview = "Image";
  image.metadata.width = 320;
  image.metadata.height = 200;
  image.flavors = {{"image/png", sample_png()}};
  history::model::NewClip link;
  link.content_type = history::model::ContentType::Link;
  link.plain_text = "https://www.example.org/news/today?ref=1";
  link.preview = *link.plain_text;
  link.flavors = {{"text/plain", {link.plain_text->begin(), link.plain_text->end()}}};
  history::model::NewClip text;
  text.preview = "Meeting notes";
  text.plain_text = "Meeting notes for Thursday\n- agenda\n- minutes";
  text.flavors = {{"text/plain", {text.plain_text->begin(), text.plain_text->end()}}};
  const struct {
    std::string id;
    std::string title;
    std::string shot;
  } cases[] = {
      {add(file_clip), "Quarterly report.txt", "preview-title-file.png"},
      {add(image), "Image 320 \u00D7 200", "preview-title-image.png"},
      {add(link), "www.example.org", "preview-title-link.png"},
      {add(text), "Meeting notes for Thursday", "preview-title-text.png"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(press(c.id), PreviewOutcome::NativeOpened) << c.title;
    screenshot(c.shot);
    // The title as the window manager reads it, from the X server.
    const std::string xid = std::to_string(window->xid());
    gchar* argv[] = {const_cast<gchar*>("xprop"), const_cast<gchar*>("-id"), const_cast<gchar*>(xid.c_str()),
                     const_cast<gchar*>("_NET_WM_NAME"), nullptr};
    g_autofree gchar* out = nullptr;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr, nullptr,
                             nullptr));
    EXPECT_EQ(std::string(out), "_NET_WM_NAME(UTF8_STRING) = \"" + c.title + "\"\n") << c.shot;
    ASSERT_EQ(press(c.id), PreviewOutcome::NativeClosed);
    EXPECT_TRUE(pump_until([&] { return !viewable(); }));
  }
}

}  // namespace
}  // namespace jorvabel
