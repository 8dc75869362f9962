/*
 * Closes or opens a preview depending on the shared open flag, then maps the service's answer or
 * error to one of three outcomes, whose fixed texts the JSON writer puts in quotes.
 */
#include "workflows/preview_clip/preview.h"

#include "preview/quicklook.h"

namespace jorvabel::workflows::preview_clip {

std::string_view outcome_text(PreviewOutcome outcome) {
  switch (outcome) {
    case PreviewOutcome::NativeOpened:
      return "native_opened";
    case PreviewOutcome::NativeClosed:
      return "native_closed";
    case PreviewOutcome::NotPreviewable:
      break;
  }
  return "not_previewable";
}

void write_json(std::string& out, PreviewOutcome outcome) {
  // No escaping is needed: the three texts hold only letters and underscores.
  out += '"';
  out += outcome_text(outcome);
  out += '"';
}

error::Result<PreviewOutcome> preview(const platform::Platform& app, window::PreviewState& preview_state,
                                      const preview::ExternalPreviewService& service, std::string_view id,
                                      std::uint64_t index) {
  // The flag alone decides on closing, so a closing press ignores id and index.
  if (preview_state.open.load()) {
    if (auto closed = preview::close_quicklook(app, preview_state); !closed) {
      return std::unexpected(closed.error());
    }
    return PreviewOutcome::NativeClosed;
  }
  auto opened = service.toggle(app, preview_state, id, index);
  // A successful answer of false also becomes NotPreviewable.
  if (opened) return *opened ? PreviewOutcome::NativeOpened : PreviewOutcome::NotPreviewable;
  using Kind = error::AppError::Kind;
  if (opened.error().kind() == Kind::NotFound || opened.error().kind() == Kind::Validation) {
    return PreviewOutcome::NotPreviewable;
  }
  return std::unexpected(opened.error());
}

}  // namespace jorvabel::workflows::preview_clip
