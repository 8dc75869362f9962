// One GET over HTTPS with libcurl, held to the update rules: https only
// (redirects too, 5 at most), peer and host verified, one time limit for the
// whole transfer, no compression asked for, and a size cap checked on the
// announced Content-Length and on the bytes actually received.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "updater/update.h"

namespace jorvabel::updater {

struct FetchRequest {
  std::string url;
  std::chrono::milliseconds limit{120'000};
  std::string ca_file;  // replaces the system CA store when not empty
  std::vector<std::pair<std::string, std::string>> headers;
  std::uint64_t cap = 0;
  std::string cap_text;  // the failure when the body is larger than `cap`
  const ChunkCallback* on_chunk = nullptr;
  const CancelToken* cancel = nullptr;
};

// The body of a 2xx answer, or a failure text:
//   "error sending request for url (URL): …" before a status arrived,
//   "error decoding response body: …" once it had,
//   "HTTP status client error (404 Not Found)" / "HTTP status server error (…)",
//   "update address is not https", the cap text, or "download cancelled".
Outcome<Bytes> fetch(const FetchRequest& request);

// "HTTP status server error (504 Gateway Timeout)" and the like; the reason
// phrase is the standard one, never the server's.
std::string status_text(long status);

}  // namespace jorvabel::updater
