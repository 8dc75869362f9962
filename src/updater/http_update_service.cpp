/*
 * Joins the updater's parts into one UpdateService. check() fetches the manifest and has
 * read_manifest decide whether it offers something newer; download() fetches the package that
 * description points to. verify() and install() work on bytes the caller hands in, and install()
 * does not look at the signature, so verify() has to succeed on the same bytes first. The settings
 * and the time limit are fixed at construction.
 */
#include "updater/http_update_service.h"

#include <algorithm>
#include <cctype>

#include "updater/http_fetch.h"
#include "updater/linux_install.h"
#include "updater/manifest.h"
#include "updater/minisign.h"

namespace jorvabel::updater {
namespace {

// Header names are case-insensitive, so a copy of each name is lowered before the comparison.
bool has_accept(const std::vector<std::pair<std::string, std::string>>& headers) {
  return std::ranges::any_of(headers, [](const auto& header) {
    std::string name = header.first;
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name == "accept";
  });
}

class HttpUpdateService final : public UpdateService {
 public:
  HttpUpdateService(UpdaterSettings settings, std::chrono::milliseconds limit)
      : settings_(std::move(settings)), limit_(limit) {}

  Outcome<std::optional<UpdateDescription>> check(const CancelToken& cancel) override {
    FetchRequest request;
    request.url = settings_.endpoint;
    request.limit = limit_;
    request.ca_file = settings_.ca_file;
    request.cap = kManifestCap;
    request.cap_text = "update manifest is larger than " + std::to_string(kManifestCap) + " bytes";
    // The request borrows the token by pointer, which holds because fetch() returns before this
    // call does.
    request.cancel = &cancel;
    auto body = fetch(request);
    if (!body) return std::unexpected(body.error());
    // The view borrows the fetched bytes, which live until read_manifest has returned. An empty
    // optional in the result means there is nothing newer, which is not a failure.
    return read_manifest(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()),
                         settings_.current_version);
  }

  Outcome<Bytes> download(const UpdateDescription& update, const ChunkCallback& on_chunk,
                          const CancelToken& cancel) override {
    FetchRequest request;
    request.url = update.url;
    request.limit = limit_;
    request.ca_file = settings_.ca_file;
    request.headers = update.headers;
    if (!has_accept(request.headers)) request.headers.emplace_back("Accept", "application/octet-stream");
    request.cap = kPackageCap;
    request.cap_text = "update package is larger than " + std::to_string(kPackageCap) + " bytes";
    request.on_chunk = &on_chunk;
    request.cancel = &cancel;
    return fetch(request);
  }

  // The key comes from the settings, never from the update description, so a manifest cannot bring
  // its own key along with its signature.
  Outcome<void> verify(std::span<const std::uint8_t> package, const UpdateDescription& update) override {
    return verify_minisign(package, update.signature, settings_.public_key);
  }

  Outcome<void> install(const UpdateDescription&, std::span<const std::uint8_t> package) override {
    if (settings_.install_target.empty()) return std::unexpected(std::string("the program's own path is not known"));
    return install_executable(package, settings_.install_target);
  }

 private:
  UpdaterSettings settings_;
  std::chrono::milliseconds limit_;
};

}  // namespace

std::shared_ptr<UpdateService> make_http_update_service(UpdaterSettings settings, std::chrono::milliseconds limit) {
  return std::make_shared<HttpUpdateService>(std::move(settings), limit);
}

UpdaterBuilder http_updater_builder(UpdaterSettings settings) {
  // Each call copies the captured settings instead of moving them out, so one builder can make
  // several services with different limits.
  return [settings = std::move(settings)](std::chrono::milliseconds limit) -> Outcome<std::shared_ptr<UpdateService>> {
    return make_http_update_service(settings, limit);
  };
}

}  // namespace jorvabel::updater
