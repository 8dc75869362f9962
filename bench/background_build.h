// The first open of a large history that lacks the search indexes: the
// store answers at once with the reference statements while the indexes are
// built in the background, and captures go on meanwhile.
#pragma once

#include <string>

namespace jorvabel::bench {

// Takes the added indexes and the short-term index away from the database at
// `path` (a copy: it is changed), opens it through Database::open and
// measures: the first page after the open began, captures of new content
// every `capture_every_ms` while the build runs (each one's wait), searches
// during the build against the same searches after it, the build's steps
// (duration and longest write-lock hold), then a close during a CREATE
// INDEX. Answers a Markdown paragraph; ends the benchmark on any failure.
std::string measure_background_build(const std::string& path, int capture_every_ms);

}  // namespace jorvabel::bench
