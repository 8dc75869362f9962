// Where a clipboard item came from: the candidates in order and the recent
// source's 2 s window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "clipboard/source/tracker.h"
#include "common/temp_dir.h"
#include "platform/headless/clock.h"
#include "platform/headless/pasteboard.h"
#include "platform/headless/workspace.h"

namespace jorvabel::clipboard::source {
namespace {

using history::model::SourceApp;
using platform::common::TypedData;

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir_.path() / "none").c_str(), 1);
    std::filesystem::create_directories(dir_.path() / "applications");
    entry_ = dir_.path() / "applications" / "org.example.Editor.desktop";
    std::ofstream(entry_) << "[Desktop Entry]\nType=Application\nName=Editor\nExec=/opt/jorvabel-test/editor\n";
  }

  void offer(std::vector<TypedData> contents) { pasteboard_->set_contents(std::move(contents)); }

  std::optional<SourceApp> ask() { return tracker_->source_app(**pasteboard_->open()); }

  static TypedData text(std::string type, std::string_view value) {
    return TypedData{std::move(type), platform::Bytes(value.begin(), value.end())};
  }

  tests::common::TempDir dir_;
  std::filesystem::path entry_;
  std::shared_ptr<platform::headless::HeadlessPasteboard> pasteboard_ = std::make_shared<platform::headless::HeadlessPasteboard>();
  std::shared_ptr<platform::headless::HeadlessWorkspace> workspace_ = std::make_shared<platform::headless::HeadlessWorkspace>(100);
  std::shared_ptr<platform::headless::HeadlessClock> clock_ = std::make_shared<platform::headless::HeadlessClock>();
  std::shared_ptr<SourceTracker> tracker_ = std::make_shared<SourceTracker>(workspace_, clock_);
};

TEST_F(TrackerTest, DeclaredSourceIsTrimmedOfNulSpaceAndLineEndsOnly) {
  SourceApp editor{entry_.string(), "Editor"};
  struct Case {
    std::string declared;
    std::optional<SourceApp> expected;
  } cases[] = {
      {std::string("\0 org.example.Editor\r\n", 22), editor},
      {"org.example.Editor.desktop", editor},
      {entry_.string(), editor},
      {"/opt/jorvabel-test/editor", std::nullopt},  // no such file: not a path, and no such id
      {"\torg.example.Editor", std::nullopt},  // a tab is not trimmed
  };
  for (const auto& c : cases) {
    offer({text("UTF8_STRING", "x"), text(std::string(kDeclaredSourceType), c.declared)});
    EXPECT_EQ(ask(), c.expected) << "declared: [" << c.declared << "]";
  }
}

TEST_F(TrackerTest, RemoteMarkerWinsOverEverything) {
  workspace_->set_frontmost(platform::FrontWindow{7, 1});
  workspace_->set_front_application(platform::AppIdentity{"/apps/front.desktop", "Front"});
  offer({text(std::string(kDeclaredSourceType), "org.example.Editor"), text(std::string(kRemoteClipboardType), "")});
  EXPECT_EQ(ask(), (SourceApp{"com.apple.is-remote-clipboard", "Universal Clipboard"}));
}

TEST_F(TrackerTest, FirstCandidateDecidesEvenWhenNotMeaningful) {
  tracker_->remember_source(SourceApp{"/apps/other.desktop", "Other"});
  clock_->advance(std::chrono::milliseconds(100));
  workspace_->set_frontmost(platform::FrontWindow{7, 1});
  workspace_->set_front_application(platform::AppIdentity{"/System/Library/CoreServices/loginwindow.app", "loginwindow"});
  offer({text("UTF8_STRING", "x")});
  EXPECT_EQ(ask(), std::nullopt);

  workspace_->set_front_application(platform::AppIdentity{"/apps/front.desktop", "Front"});
  EXPECT_EQ(ask(), (SourceApp{"/apps/front.desktop", "Front"}));
}

TEST_F(TrackerTest, WithoutCandidateARecentSourceServesForTwoSeconds) {
  offer({text("UTF8_STRING", "x")});
  EXPECT_EQ(ask(), std::nullopt);
  tracker_->remember_source(SourceApp{"/apps/seen.desktop", "Seen"});
  clock_->advance(std::chrono::milliseconds(2000));
  EXPECT_EQ(ask(), (SourceApp{"/apps/seen.desktop", "Seen"}));
  clock_->advance(std::chrono::milliseconds(100));
  EXPECT_EQ(ask(), std::nullopt);

  // Applications that are not meaningful are never remembered.
  tracker_->remember_source(SourceApp{"/x/loginwindow.app", "loginwindow"});
  EXPECT_EQ(ask(), std::nullopt);
}

}  // namespace
}  // namespace jorvabel::clipboard::source
