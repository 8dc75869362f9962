// The preview window's title by kind of clip.
#include <gtest/gtest.h>

#include "preview/window_title.h"

namespace jorvabel::preview {
namespace {

using history::model::ClipDetail;
using history::model::ContentType;

// The text is copied into the preview first and moved into the plain text last. The other way
// round the preview would be empty.
ClipDetail clip(ContentType type, std::string text) {
  ClipDetail detail;
  detail.summary.content_type = type;
  detail.summary.preview = text;
  detail.plain_text = std::move(text);
  return detail;
}

TEST(PreviewWindowTitle, ByKindOfClip) {
  ClipDetail image = clip(ContentType::Image, "");
  image.summary.metadata.width = 640;
  image.summary.metadata.height = 480;
  ClipDetail files = clip(ContentType::File, "");
  // One entry is a plain path and the other a file URL, so both forms must yield a bare file name,
  // with %20 decoded in the URL.
  files.summary.metadata.files = {"/home/u/Report 2026.pdf", "file:///home/u/a%20b.txt"};
  const std::string long_line(100, 'x');
  struct Case {
    const char* label;
    ClipDetail clip;
    std::size_t index;
    std::string title;
  };
  // Text gives its first line that is not blank, trimmed and cut to 80 characters, and falls back
  // to "Text" when there is none. A link gives just its host in lower case, without the port.
  const Case cases[] = {
      {"image", image, 0, "Image 640 \u00D7 480"},
      {"image of unknown size", clip(ContentType::Image, ""), 0, "Image"},
      {"file", files, 0, "Report 2026.pdf"},
      {"second file, from its URL", files, 1, "a b.txt"},
      {"link", clip(ContentType::Link, "https://Docs.Example.org:8443/a/b?c#d"), 0, "docs.example.org"},
      {"text", clip(ContentType::Text, "\n  \n  first line  \nsecond"), 0, "first line"},
      {"long text", clip(ContentType::Text, long_line), 0, std::string(80, 'x')},
      {"long text, multi-byte", clip(ContentType::Text, std::string(90, 'a') + "\u00E9"), 0, std::string(80, 'a')},
      {"blank text", clip(ContentType::Text, " \n\t"), 0, "Text"},
      {"colour", clip(ContentType::Color, "#FF8800"), 0, "#FF8800"},
  };
  for (const Case& c : cases) EXPECT_EQ(window_title(c.clip, c.index), c.title) << c.label;
  // The limit counts characters and not bytes: 79 letters and one accent make 80 characters in 81
  // bytes of UTF-8, and the second accent is cut off whole.
  const std::string accents = std::string(79, 'a') + "\u00E9\u00E9";
  EXPECT_EQ(window_title(clip(ContentType::Text, accents), 0), std::string(79, 'a') + "\u00E9");
}

}  // namespace
}  // namespace jorvabel::preview
