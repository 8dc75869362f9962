// The small pieces start-up is made of: launch arguments, directories, the
// log file's rotation, the stale demo clean-up and the failure record.
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "demo/cleanup.h"
#include "platform/common/local_files.h"
#include "platform/common/xdg_directories.h"
#include "shell/autostart.h"
#include "shell/log_file.h"
#include "startup/startup_failure.h"

namespace jorvabel {
namespace {

using tests::common::TempDir;
namespace fs = std::filesystem;

// The marker counts at whatever position it stands, but only as a whole argument with the same
// case: a value, a suffix or a leading space makes it an ordinary argument.
TEST(Autostart, OnlyTheExactMarkerCounts) {
  struct Case {
    std::vector<std::string> args;
    bool autostart;
  } cases[] = {
      {{"jorvabel", "--autostart"}, true},
      {{"--autostart"}, true},  // the program path is an argument too
      {{"jorvabel", "x", "--autostart"}, true},
      {{"jorvabel"}, false},
      {{"jorvabel", "--Autostart"}, false},
      {{"jorvabel", "-autostart"}, false},
      {{"jorvabel", "--autostart=1"}, false},
      {{"jorvabel", "--autostartx"}, false},
      {{"jorvabel", " --autostart"}, false},
  };
  // The last argument labels a failure, since it is what tells most of these rows apart.
  for (const auto& c : cases) EXPECT_EQ(shell::is_autostart_launch(c.args), c.autostart) << c.args.back();
}

TEST(XdgDirectories, VariablesThenHomeFallbacks) {
  using Env = std::map<std::string, std::string, std::less<>>;
  // The map is captured by value because the lookup is kept in the returned object and would
  // outlive a reference to this parameter.
  auto dirs = [](Env env) {
    return platform::common::XdgDirectories("id", [env](std::string_view name) -> std::optional<std::string> {
      // The transparent comparator in Env lets a string_view be looked up without building a
      // string first.
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    });
  };
  auto set = dirs({{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c"}, {"XDG_STATE_HOME", "/s"}});
  EXPECT_EQ(*set.data_dir(), fs::path("/d/id"));
  EXPECT_EQ(*set.cache_dir(), fs::path("/c/id"));
  // Logs go under the state directory, with one more folder below the id.
  EXPECT_EQ(*set.log_dir(), fs::path("/s/id/logs"));
  // Empty or relative values are ignored.
  auto fallback = dirs({{"HOME", "/h"}, {"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", "rel"}});
  EXPECT_EQ(*fallback.data_dir(), fs::path("/h/.local/share/id"));
  EXPECT_EQ(*fallback.cache_dir(), fs::path("/h/.cache/id"));
  EXPECT_EQ(*fallback.log_dir(), fs::path("/h/.local/state/id/logs"));
  // With neither the variables nor HOME there is nothing to build a path from, so the answer is
  // empty, not a relative path.
  auto none = dirs({});
  EXPECT_FALSE(none.data_dir());
  EXPECT_FALSE(none.log_dir());
  // A variable that is set is enough by itself; HOME is only needed for the fallback.
  EXPECT_EQ(dirs({{"XDG_CACHE_HOME", "/c"}}).cache_dir().value_or(""), fs::path("/c/id"));
}

// The stream is a temporary, so it is closed and flushed at the end of its statement, before the
// size is read.
std::uintmax_t write_file(const fs::path& path, std::size_t bytes) {
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
  return fs::file_size(path);
}

TEST(LogFile, KeepOneRotationAtStartAndOnceFull) {
  TempDir tmp;
  auto path = tmp.path() / "logs" / "Jorvabel.log";
  support::log::Record record{};
  struct Case {
    std::size_t existing;
    bool replaced_at_start;
  } cases[] = {{0, false}, {99, false}, {100, true}, {150, true}};
  // The limit is 100 bytes: a file of 99 is kept and one of exactly 100 is already replaced. Each
  // round removes its file so that the next starts from its own size.
  for (const auto& c : cases) {
    fs::create_directories(path.parent_path());
    write_file(path, c.existing);
    auto sink = shell::LogFileSink::open(tmp.path() / "logs", "Jorvabel.log", 100);
    ASSERT_TRUE(sink);
    (*sink)->write(record, "line");
    // The line and its newline make 5 bytes. The 99-byte file grows to 104, past the limit,
    // because bytes from before the open do not count towards this process's part.
    EXPECT_EQ(fs::file_size(path), c.replaced_at_start ? 5u : c.existing + 5) << c.existing;
    fs::remove(path);
  }
  // A line that would take this process's part past the maximum begins the
  // file anew; one that just fits does not.
  write_file(path, 9);
  // With 9 bytes against a limit of 10 the old content survives the open.
  auto sink = shell::LogFileSink::open(tmp.path() / "logs", "Jorvabel.log", 10);
  ASSERT_TRUE(sink);
  (*sink)->write(record, "123456789");  // 10 bytes: fills this process's part
  // The 9 old bytes plus the 10 just written.
  EXPECT_EQ(fs::file_size(path), 19u);
  (*sink)->write(record, "ab");
  // Three more bytes would bring this process's part to 13, over 10, so only the new line and its
  // newline remain.
  EXPECT_EQ(fs::file_size(path), 3u);
}

// A link in the log file's place is replaced by a file of our own: the file
// it names keeps its bytes.
TEST(LogFile, ALinkInItsPlaceIsReplacedNeverFollowed) {
  TempDir tmp;
  auto path = tmp.path() / "logs" / "Jorvabel.log";
  fs::create_directories(path.parent_path());
  // Seven bytes is well under the limit of 100, so the size cannot be the reason for replacing the
  // file; only the link can.
  write_file(tmp.path() / "outside.txt", 7);
  fs::create_symlink(tmp.path() / "outside.txt", path);
  support::log::Record record{};
  auto sink = shell::LogFileSink::open(tmp.path() / "logs", "Jorvabel.log", 100);
  ASSERT_TRUE(sink);
  (*sink)->write(record, "line");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(fs::file_size(path), 5u);
  EXPECT_EQ(fs::file_size(tmp.path() / "outside.txt"), 7u);
}

TEST(DemoCleanup, RemovesSessionsOfEveryKindThenThePreviewCache) {
  TempDir tmp;
  auto cache = tmp.path() / "cache" / "id";
  fs::create_directories(cache / "demo-session-a" / "inner");
  // Nothing follows the prefix here, and the folder is still expected to go.
  fs::create_directories(cache / "demo-session-");
  fs::create_directories(cache / "demo-external-preview");
  fs::create_directories(cache / "external-preview");
  write_file(cache / "demo-session-file", 3);  // a file by that name must not stop the walk
  // The link points at the folder that must survive, so following it during removal would delete
  // the file placed there next.
  fs::create_directory_symlink(cache / "external-preview", cache / "demo-session-link");
  write_file(cache / "external-preview" / "kept", 1);
  // Only the cache variable is answered, which is all the clean-up needs here.
  platform::common::XdgDirectories dirs("id", [&](std::string_view name) -> std::optional<std::string> {
    if (name == "XDG_CACHE_HOME") return (tmp.path() / "cache").string();
    return std::nullopt;
  });
  platform::common::LocalFiles files;
  ASSERT_TRUE(demo::cleanup_stale(dirs, files));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(cache)) left.push_back(entry.path().filename().string());
  // Comparing the whole listing shows both that the demo entries are gone and that the similarly
  // named preview folder stays.
  EXPECT_EQ(left, std::vector<std::string>{"external-preview"});
  EXPECT_TRUE(fs::exists(cache / "external-preview" / "kept")) << "a link is removed, never followed";
  // No cache directory at all is no error.
  fs::remove_all(tmp.path() / "cache");
  EXPECT_TRUE(demo::cleanup_stale(dirs, files));
}

// Both storage and invalid-database errors are recorded as "storage". Only the too-new error fills
// in versions: 12 found in the database and 11 required; the others write null.
TEST(StartupFailureRecord, KindFromTheErrorAndItsJsonForm) {
  struct Case {
    error::AppError error;
    const char* json;
  } cases[] = {
      {error::AppError::database_in_use(),
       R"({"kind":"in_use","app_version":"0.13.0","database_version":null,"required_version":null})"},
      {error::AppError::database_too_new(12, 11),
       R"({"kind":"too_new","app_version":"0.13.0","database_version":12,"required_version":11})"},
      {error::AppError::storage("x"),
       R"({"kind":"storage","app_version":"0.13.0","database_version":null,"required_version":null})"},
      {error::AppError::database_invalid("x"),
       R"({"kind":"storage","app_version":"0.13.0","database_version":null,"required_version":null})"},
  };
  for (const auto& c : cases) {
    std::string out;
    startup::write_json(out, startup::StartupFailure::from_error(c.error, "0.13.0"));
    // The text is compared byte for byte, so key order and spacing are part of the expectation.
    EXPECT_EQ(out, c.json);
  }
}

}  // namespace
}  // namespace jorvabel
