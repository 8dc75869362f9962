// A capture handler over the headless clipboard whose callback keeps the
// clips it is given, with the log captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clipboard/source/source_app.h"
#include "clipboard/system/capture_handler.h"
#include "platform/headless/pasteboard.h"
#include "support/log.h"

namespace jorvabel::capture_testing {

using platform::Bytes;
using platform::common::TypedData;

inline Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline TypedData typed(std::string type, std::string_view text) { return {std::move(type), bytes(text)}; }

class CaptureFixture : public ::testing::Test {
 protected:
  CaptureFixture() {
    auto context = pasteboard_->open();
    callback_ = std::make_shared<const clipboard::system::CaptureCallback>(
        [this](history::model::NewClip clip) -> error::Result<void> {
          clips_.push_back(std::move(clip));
          return {};
        });
    handler_ = std::make_unique<clipboard::system::CaptureHandler>(*context, source_, callback_);
  }

  // Puts `contents` on the clipboard and runs one capture.
  void copy(std::vector<TypedData> contents) {
    pasteboard_->set_contents(std::move(contents));
    handler_->on_clipboard_change();
  }

  std::shared_ptr<platform::headless::HeadlessPasteboard> pasteboard_ =
      std::make_shared<platform::headless::HeadlessPasteboard>();
  std::shared_ptr<clipboard::source::FixedSourceApp> source_ = std::make_shared<clipboard::source::FixedSourceApp>();
  std::shared_ptr<const clipboard::system::CaptureCallback> callback_;
  std::unique_ptr<clipboard::system::CaptureHandler> handler_;
  std::vector<history::model::NewClip> clips_;
  support::log::ScopedCapture log_;
};

}  // namespace jorvabel::capture_testing
