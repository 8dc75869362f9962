/*
 * Runs one blocking GET through libcurl and turns the result into body bytes or one failure text.
 * fetch() points curl's callbacks at a Transfer on its own stack: on_header records the status and
 * announced length of the response being read, on_body gathers bytes, and on_progress watches for
 * cancellation. A callback that wants to stop writes its reason to Transfer::failure and returns a
 * value curl treats as an abort. For that reason fetch() looks at failure before curl's own result
 * code, which would say just that a callback stopped the transfer.
 */
#include "updater/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <string_view>

namespace jorvabel::updater {
namespace {

constexpr std::string_view kNotHttps = "update address is not https";

bool is_https(std::string_view url) {
  if (url.size() < 8) return false;
  std::string scheme(url.substr(0, 8));
  std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return scheme == "https://";
}

// An unlisted code gives an empty phrase, which status_text leaves out together with its space.
std::string_view reason_phrase(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 511: return "Network Authentication Required";
    default: return "";
  }
}

// Global initialisation must not run twice at once from several threads, so the once_flag makes
// concurrent first fetches wait for a single call.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared by the callbacks of one transfer. It borrows the request, which outlives it because
// both last for the whole of the blocking fetch() call.
struct Transfer {
  const FetchRequest* request = nullptr;
  Bytes body;
  long status = 0;                       // of the response being read
  std::optional<std::uint64_t> length;   // its Content-Length
  std::optional<std::string> failure;    // set by a callback that stopped the transfer
};

bool is_success(long status) { return status >= 200 && status <= 299; }
bool is_redirect(long status) { return status >= 300 && status <= 399; }

// curl calls this once per header line. A return value other than the line's full size aborts the
// transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or an interim 1xx) starts over.
    t.status = 0;
    // Without this reset, a redirect's Content-Length would be passed to on_chunk as the size of
    // the final body when the final answer announces none.
    t.length.reset();
    // The code is the three characters after the first space: "HTTP/1.1 200 OK" gives 200, and
    // "HTTP/2 404" works alike. If nothing parses, the status stays 0, which counts as no answer.
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
      auto code = line.substr(space + 1, 3);
      std::from_chars(code.data(), code.data() + code.size(), t.status);
    }
    return line.size();
  }
  constexpr std::string_view kLength = "content-length:";
  if (line.size() > kLength.size()) {
    std::string name(line.substr(0, kLength.size()));
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name == kLength) {
      auto value = line.substr(kLength.size());
      auto first = value.find_first_not_of(" \t");
      value = first == std::string_view::npos ? std::string_view() : value.substr(first);
      std::uint64_t n = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars stops at the line's trailing "\r\n", so " 1234\r\n" gives 1234. A value that is
      // no number or overflows 64 bits leaves the length unset, and on_body's count of received
      // bytes still enforces the cap.
      if (ec == std::errc() && end != value.data()) {
        t.length = n;
        // The status line comes before the other headers, so the status is known here. A
        // redirect's length is not held to the cap, as its body is not the one wanted.
        if (is_success(t.status) && n > t.request->cap) {
          t.failure = t.request->cap_text;
          return 0;  // stops before any of the body is read
        }
      }
    }
  }
  if (line == "\r\n" || line == "\n") {
    // The end of a final answer's header: a failure status reads no body.
    if (t.status >= 200 && !is_redirect(t.status) && !is_success(t.status)) {
      t.failure = status_text(t.status);
      return 0;
    }
  }
  return line.size();
}

// curl discards the bodies of redirects it follows, so a 3xx body that arrives here belongs to one
// it did not follow and is a failure.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (!is_success(t.status)) {
    t.failure = status_text(t.status);
    return 0;
  }
  // The cap is inclusive: with a cap of 10 and 8 bytes held, a chunk of 2 is taken and a chunk of
  // 3 stops the transfer. This holds the limit when no length was announced.
  if (t.body.size() + n > t.request->cap) {
    t.failure = t.request->cap_text;
    return 0;
  }
  t.body.insert(t.body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
  // The callback gets the size of this chunk, not a running total, and an empty length when none
  // was announced.
  if (t.request->on_chunk && *t.request->on_chunk) (*t.request->on_chunk)(n, t.length);
  return n;
}

// curl also calls this while no data is moving, so a cancel is noticed on a stalled connection. A
// non-zero return aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.request->cancel && t.request->cancel->cancelled()) {
    t.failure = "download cancelled";
    return 1;
  }
  return 0;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

// 404 gives "HTTP status client error (404 Not Found)"; 599 has no phrase and gives "HTTP status
// server error (599)"; codes outside 400 to 599 are a plain "error".
std::string status_text(long status) {
  std::string kind = status >= 400 && status <= 499 ? "client error" : status >= 500 && status <= 599 ? "server error"
                                                                                                    : "error";
  std::string text = "HTTP status " + kind + " (" + std::to_string(status);
  auto reason = reason_phrase(status);
  if (!reason.empty()) text += " " + std::string(reason);
  return text + ")";
}

Outcome<Bytes> fetch(const FetchRequest& request) {
  if (!is_https(request.url)) return std::unexpected(std::string(kNotHttps));
  init_curl_once();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return std::unexpected("error sending request for url (" + request.url + "): curl cannot start");

  Transfer transfer;
  transfer.request = &request;
  char errors[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto add_header = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    // curl_slist_append returns the list's head, usually the pointer already owned, so ownership
    // is released before the reset; reset alone would free the list just extended. On failure it
    // returns null and the old list stays owned.
    if (grown) {
      (void)headers.release();
      headers.reset(grown);
    }
  };
  for (const auto& [name, value] : request.headers) add_header(name + ": " + value);

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // The CA directory is cleared as well, since a default one would otherwise go on being accepted
  // beside the given file.
  if (!request.ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  // Covers the whole transfer, redirects included. curl reads 0 as no limit.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limit.count()));
  // Keeps curl from using signals for timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // Progress calls are off by default; without this on_progress would never run and a cancel would
  // go unnoticed.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

  CURLcode result = curl_easy_perform(c);
  if (transfer.failure) return std::unexpected(*transfer.failure);
  // Reached when a redirect leads away from https, so it reads the same as a first address that is
  // not https.
  if (result == CURLE_UNSUPPORTED_PROTOCOL) return std::unexpected(std::string(kNotHttps));
  std::string detail = errors[0] ? std::string(errors) : std::string(curl_easy_strerror(result));
  if (result != CURLE_OK) {
    // No final answer yet (nothing, or redirects only, the cap on them included): the request failed.
    if (transfer.status == 0 || is_redirect(transfer.status)) {
      return std::unexpected("error sending request for url (" + request.url + "): " + detail);
    }
    return std::unexpected("error decoding response body: " + detail);
  }
  // Catches answers that finish without a callback stopping them, such as a 304 with no body,
  // which becomes "HTTP status error (304)".
  if (!is_success(transfer.status)) return std::unexpected(status_text(transfer.status));
  return std::move(transfer.body);
}

}  // namespace jorvabel::updater
