// The preview window's title: what the user knows the clip by, never the
// name of the file the preview is made from.
#pragma once

#include <cstddef>
#include <string>

#include "history/model/clip.h"

namespace jorvabel::preview {

// A file clip: the name of its entry `file_index`. An image: "Image W × H"
// ("Image" without a known size). A link: its host (else as a text). A text
// or colour: its first line that is not blank, trimmed, at most 80
// characters ("Text" when there is none).
std::string window_title(const history::model::ClipDetail& clip, std::size_t file_index);

}  // namespace jorvabel::preview
