#include "platform/linux/web_context.h"

#include "platform/common/user_languages.h"

namespace jorvabel::platform::linux_desktop {
namespace {

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* context = static_cast<const WebContext*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = context->assets().serve(path ? path : "/");
  if (!served) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", served.error().message().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GBytes* bytes = g_bytes_new(served->body.data(), served->body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(served->body.size()));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, served->mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!served->csp.empty()) soup_message_headers_append(headers, "Content-Security-Policy", served->csp.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// WebKit's processes watch their own memory every 10 s: past the
// conservative share of the limit they free caches and collect garbage now
// and then, past the strict share at once and as often as they can. None is
// ever killed for it (kill threshold 0: a killed page would lose the
// panel's state). The one web process of both panels settles near 150 MiB
// after a working session: the strict share (120 MiB) keeps it returning
// what it no longer uses (measured in docs/benchmarks.md; a limit of 150 or
// 120 MiB left it no smaller).
constexpr guint kWebProcessLimitMiB = 200;
constexpr guint kNetworkProcessLimitMiB = 64;
constexpr double kConservativeShare = 0.4;
constexpr double kStrictShare = 0.6;
constexpr gdouble kPressurePollSeconds = 10;

WebKitMemoryPressureSettings* pressure_settings(guint limit_mib) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, limit_mib);
  // Each threshold is checked against the other's value when set: the
  // strict one first, as the conservative one must stay below it.
  webkit_memory_pressure_settings_set_strict_threshold(settings, kStrictShare);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservativeShare);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
  webkit_memory_pressure_settings_set_poll_interval(settings, kPressurePollSeconds);
  return settings;
}

}  // namespace

std::vector<std::string> preferred_languages_from_environment() {
  auto language = common::user_language();
  if (!language) return {};
  return {*language};
}

bool is_own_page(std::string_view uri) {
  std::string_view origin = kOrigin;
  return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

WebContext::WebContext(const config::FrontendAssets& assets, const std::filesystem::path& data_dir,
                       const std::filesystem::path& cache_dir, bool automation)
    : assets_(assets) {
  // The network process takes its settings when it starts: before any context.
  WebKitMemoryPressureSettings* network = pressure_settings(kNetworkProcessLimitMiB);
  webkit_website_data_manager_set_memory_pressure_settings(network);
  webkit_memory_pressure_settings_free(network);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitMemoryPressureSettings* web = pressure_settings(kWebProcessLimitMiB);
  context_ = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", web, nullptr));
  webkit_memory_pressure_settings_free(web);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_, kScheme, serve_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  auto languages = preferred_languages_from_environment();
  if (!languages.empty()) {
    std::vector<const gchar*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context_, list.data());
  }
  if (automation) {
    automation_ = true;
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

void WebContext::set_automation_view(std::string application, std::function<WebKitWebView*()> provider) {
  application_ = std::move(application);
  automation_view_ = std::move(provider);
}

void WebContext::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* context = static_cast<WebContext*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, context->application_.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

WebKitWebView* WebContext::on_create_web_view(WebKitAutomationSession*, gpointer self) {
  auto* context = static_cast<WebContext*>(self);
  // WebKit refuses a view that is not controlled by automation, so a null
  // answer or a plain view fails the session's request instead of hanging it.
  return context->automation_view_ ? context->automation_view_() : nullptr;
}

WebKitWebView* WebContext::create_view(WebKitUserContentManager* content) {
  // Under automation every view is one a WebDriver session can drive. A
  // view related to another one lives in that one's web process: both
  // panels' pages share one process. (A related view takes its context
  // from the other view; WebKit refuses both properties together.)
  const gboolean automated = automation_;
  if (first_view_) {
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first_view_, "user-content-manager",
                                        content, "is-controlled-by-automation", automated, nullptr));
  }
  first_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                             content, "is-controlled-by-automation", automated, nullptr));
  g_object_add_weak_pointer(G_OBJECT(first_view_), reinterpret_cast<gpointer*>(&first_view_));
  return first_view_;
}

void WebContext::drop_caches() { webkit_web_context_clear_cache(context_); }

WebContext::~WebContext() {
  if (first_view_) g_object_remove_weak_pointer(G_OBJECT(first_view_), reinterpret_cast<gpointer*>(&first_view_));
  if (context_) g_object_unref(context_);
}

}  // namespace jorvabel::platform::linux_desktop
