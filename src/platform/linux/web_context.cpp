#include "platform/linux/web_context.h"

#include <cstdlib>

#include "platform/user_languages.h"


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

}  // namespace

std::vector<std::string> preferred_languages_from_environment() {
  auto language = user_language();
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
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data);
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

WebContext::~WebContext() {
  if (context_) g_object_unref(context_);
}

}  // namespace jorvabel::platform::linux_desktop
