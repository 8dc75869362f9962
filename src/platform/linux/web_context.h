// The one web context every window shares: one localStorage, our own secure
// scheme serving the embedded front end, and the user's languages. Every
// view made by it shares the first view's web process, and WebKit's
// processes work within the memory limits set here.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/frontend_assets.h"

namespace jorvabel::platform::linux_desktop {

// The scheme of the program's own pages; the origin is "jorvabel://localhost".
inline constexpr const char* kScheme = "jorvabel";
inline constexpr const char* kOrigin = "jorvabel://localhost";

// "zh_CN.UTF-8" -> "zh-CN"; "C", "POSIX" or empty -> nothing. The first of
// LC_ALL, LC_MESSAGES and LANG that is set decides, as for the C library.
std::vector<std::string> preferred_languages_from_environment();

// Whether `uri` belongs to the program's own origin (the only place a page
// may navigate to).
bool is_own_page(std::string_view uri);

class WebContext {
 public:
  // Creates the context: website data (localStorage) kept under
  // `data_dir`, the cache under `cache_dir`, pages served from `assets`
  // (which must outlive the context). With `automation` the context accepts
  // a WebDriver session (tests only).
  WebContext(const config::FrontendAssets& assets, const std::filesystem::path& data_dir,
             const std::filesystem::path& cache_dir, bool automation);
  ~WebContext();
  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* get() const { return context_; }

  // A view of this context showing through `content` (its scripts and
  // message handlers), in the web process of the first view made here;
  // floating, as from webkit_web_view_new. Main thread.
  WebKitWebView* create_view(WebKitUserContentManager* content);

  // Drops the pages' resource caches (memory and disk). Main thread.
  void drop_caches();
  const config::FrontendAssets& assets() const { return assets_; }
  // Whether views made on this context are to be driven by WebDriver.
  bool automation() const { return automation_; }

  // With automation: a WebDriver session that asks for a new window gets
  // the view `provider` returns (a panel's view: the program opens no
  // windows of its own for a session), and reports `application` as its
  // browser name. Main thread, before the main loop runs.
  void set_automation_view(std::string application, std::function<WebKitWebView*()> provider);

 private:
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);

  const config::FrontendAssets& assets_;
  WebKitWebContext* context_ = nullptr;
  // The first view made (weak: null once it is gone).
  WebKitWebView* first_view_ = nullptr;
  bool automation_ = false;
  std::string application_;
  std::function<WebKitWebView*()> automation_view_;
};

}  // namespace jorvabel::platform::linux_desktop
