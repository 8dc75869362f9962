// Where the capture handler learns which application a clipboard item came
// from. The tracker of the frontmost application answers it on the desktop;
// until it is in place the desktop answers none, and tests set the answer.
#pragma once

#include <mutex>
#include <optional>

#include "history/model/source_app.h"
#include "platform/pasteboard.h"

namespace jorvabel::clipboard::source {

class SourceAppLookup {
 public:
  virtual ~SourceAppLookup() = default;
  // The source of the item now on the clipboard read through `context`, if
  // it is known. The capture thread; never fails.
  virtual std::optional<history::model::SourceApp> source_app(platform::PasteboardContext& context) = 0;
};

// Answers whatever was set last (none at first). Thread-safe.
class FixedSourceApp : public SourceAppLookup {
 public:
  void set(std::optional<history::model::SourceApp> app) {
    std::lock_guard lock(mutex_);
    app_ = std::move(app);
  }
  std::optional<history::model::SourceApp> source_app(platform::PasteboardContext&) override {
    std::lock_guard lock(mutex_);
    return app_;
  }

 private:
  std::mutex mutex_;
  std::optional<history::model::SourceApp> app_;
};

}  // namespace jorvabel::clipboard::source
