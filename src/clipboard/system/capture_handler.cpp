#include "clipboard/system/capture_handler.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>


#include "clipboard/system/clipboard_error.h"
#include "clipboard/system/content.h"
#include "clipboard/system/system_clipboard.h"
#include "history/model/content_hash.h"
#include "image/codec.h"
#include "support/crypto.h"
#include "support/json.h"
#include "support/log.h"
#include "support/unicode.h"

namespace jorvabel::clipboard::system {
namespace {

using history::model::Flavor;

Flavor flavor(std::string_view format, std::string_view text) {
  return Flavor{std::string(format), std::vector<std::uint8_t>(text.begin(), text.end())};
}

error::AppError too_large(std::string_view what) {
  return error::AppError::validation(fmt::format("clipboard {} exceeds {} MiB", what, kMaxCaptureMiB));
}

// The hint's value, with a trailing line end or NUL as some owners send it.
bool marked_secret(platform::PasteboardContext& context) {
  auto hint = context.read_raw(kPasswordHintType, kPasswordHintSecret.size() + 2);
  if (!hint) return false;
  std::string_view value(reinterpret_cast<const char*>(hint->data()), hint->size());
  while (!value.empty() && (value.back() == '\0' || value.back() == '\n' || value.back() == '\r')) value.remove_suffix(1);
  return value == kPasswordHintSecret;
}

// Decodes the images one capture reads. The same bytes often come under
// several types (PNG and image/png, and the general read again): each
// distinct image is decoded once, and a refused one logged once.
class ImageDecoder {
 public:
  // The image the data holds; none for data in no accepted format (nothing
  // said) or an image that fails to decode (logged the first time; the
  // capture goes on without it).
  std::optional<image::Image> decode(const std::vector<std::uint8_t>& data) {
    if (!image::sniff(data)) return std::nullopt;
    if (!refused_.empty() && std::ranges::find(refused_, support::crypto::sha256_hex(data)) != refused_.end())
      return std::nullopt;
    auto decoded = image::decode(data);
    if (decoded) return std::move(*decoded);
    support::log::warn(kLogTarget, "clipboard image skipped: {}", decoded.error());
    refused_.push_back(support::crypto::sha256_hex(data));
    return std::nullopt;
  }

 private:
  std::vector<std::string> refused_;
};

}  // namespace

CaptureHandler::CaptureHandler(std::shared_ptr<platform::PasteboardContext> context,
                               std::shared_ptr<source::SourceAppLookup> source,
                               std::shared_ptr<const CaptureCallback> callback, Clock clock)
    : context_(std::move(context)), source_(std::move(source)), callback_(std::move(callback)), clock_(std::move(clock)) {}

void CaptureHandler::on_clipboard_change() {
  if (auto done = capture(); !done) support::log::warn(kLogTarget, "clipboard capture failed: {}", done.error());
}

error::Result<void> CaptureHandler::capture() {
  // Our own writes carry the marker; its presence alone decides.
  if (context_->read_raw(kSelfWriteType, kSelfWriteData.size())) return {};
  if (marked_secret(*context_)) {
    support::log::info(kLogTarget, "clipboard item skipped: its owner marked it secret");
    return {};
  }

  // The source is taken before any content is read, while the application
  // that copied is most likely still in front.
  std::optional<history::model::SourceApp> source_app = source_->source_app(*context_);

  std::vector<std::string> files;
  if (auto types = context_->types()) {
    const bool offers_files = std::any_of(types->begin(), types->end(), [](const std::string& t) {
      return std::find(platform::pasteboard_types::kFileList.begin(), platform::pasteboard_types::kFileList.end(),
                       t) != platform::pasteboard_types::kFileList.end();
    });
    if (offers_files) {
      if (auto list = context_->read_file_list()) files = std::move(*list);
    }
  }

  std::optional<image::Image> picture;
  ImageDecoder decoder;
  if (files.empty()) {
    // Every probe type is sized, even after one was found: an oversized
    // representation anywhere refuses the whole item.
    for (std::string_view type : kImageProbeTypes) {
      auto data = context_->read_raw(type, kMaxCaptureBytes);
      if (data && data->size() > kMaxCaptureBytes) return std::unexpected(too_large("image"));
    }
    for (std::size_t i = 0; i < kDecodedProbeTypes && !picture; ++i) {
      auto data = context_->read_raw(kImageProbeTypes[i], kMaxCaptureBytes);
      if (!data) continue;
      picture = decoder.decode(*data);
    }
    if (!picture) {
      // The general read is bounded like the probe: it may reach types the
      // probe never sized.
      auto data = context_->read_image(kMaxCaptureBytes);
      if (data && data->size() <= kMaxCaptureBytes) picture = decoder.decode(*data);
    }
  }

  std::optional<std::string> text;
  std::optional<std::string> html;
  std::optional<std::string> rtf;
  if (auto read = context_->read_text(); read && !read->empty()) {
    text = std::move(*read);
    if (auto h = context_->read_html(); h && !h->empty()) html = std::move(*h);
    if (auto r = context_->read_rtf(); r && !r->empty()) rtf = std::move(*r);
  }

  std::vector<Flavor> flavors;
  if (text) flavors.push_back(flavor("text/plain", *text));
  if (html) flavors.push_back(flavor("text/html", *html));
  if (rtf) flavors.push_back(flavor("text/rtf", *rtf));
  if (picture) {
    auto png = image::encode_png(*picture);
    if (!png) return std::unexpected(clipboard_error(png.error()));
    flavors.push_back(Flavor{"image/png", std::move(*png)});
  }
  if (!files.empty()) {
    // A path that is not UTF-8 cannot be written as a JSON string; storing it
    // with replacement characters would name another file.
    for (const std::string& path : files) {
      if (support::unicode::to_valid_utf8(path) != path) {
        return std::unexpected(error::AppError::from_json("file path is not valid UTF-8"));
      }
    }
    flavors.push_back(flavor("text/uri-list", support::json::write(support::json::array_of(files))));
  }
  if (flavors.empty()) return {};

  std::size_t total = 0;
  for (const Flavor& f : flavors) total += f.data.size();
  if (total > kMaxCaptureBytes) return std::unexpected(too_large("payload"));

  ContentDecision decision = !files.empty() ? file_content(files)
                             : picture      ? image_content(picture->width, picture->height)
                                            : text_content(text);
  history::model::NewClip clip;
  clip.content_type = decision.content_type;
  clip.preview = std::move(decision.preview);
  clip.plain_text = std::move(text);
  clip.content_hash = history::model::content_hash(flavors);
  clip.flavors = std::move(flavors);
  clip.metadata = std::move(decision.metadata);
  clip.source_app = std::move(source_app);
  clip.captured_at = clock_();
  return (*callback_)(std::move(clip));
}

}  // namespace jorvabel::clipboard::system
