// The X11 clipboard against a real X server (Xvfb, started by the ctest
// fixture): capture from other clients (xclip, our selection owner with
// several targets), copy back with the marker, large contents both ways,
// owners that never answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "clipboard/system/watcher.h"
#include "common/images.h"
#include "common/temp_dir.h"
#include "platform/directories.h"
#include "platform/linux/toolkit_start.h"
#include "platform/linux/x11_clipboard.h"
#include "process.h"
#include "settings/service/settings_service.h"
#include "state/app_state.h"
#include "support/json.h"
#include "support/log.h"
#include "history/model/content_hash.h"
#include "workflows/capture/capture.h"
#include "workflows/clip_actions/copy_clip.h"

namespace jorvabel::x11_testing {
namespace {

using history::model::ContentType;
using platform::Bytes;

// Exercises the clipboard in both directions against other X clients run as child processes.
// Inbound, a child takes the selection, the watcher thread notices and runs the capture workflow,
// and the event that workflow emits wakes the test, which then reads the clip from an in-memory
// database. Outbound, a test stores a clip directly, copies it, and has xclip read the selection
// back. The test thread and the watcher thread share polls_ and events_ under mutex_ and signal
// through changed_. Two tests outside the fixture use a pasteboard with no watcher.
const std::string kOwner = JORVABEL_SELECTION_OWNER;

// How long a copy may take to become a clip. Only a bound on a wait that must end: a large image
// is decoded and thumbnailed before the clip is stored, which takes seconds on a loaded machine.
constexpr std::chrono::milliseconds kClipDeadline{20000};

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

class X11ClipboardTest : public ::testing::Test {
 protected:
  // Settings are stored before the watcher thread starts, so its first capture already sees them.
  // Whitespace trimming is off so that tests can compare text exactly; the trimming test turns it
  // on itself.
  void SetUp() override {
    auto db = storage::database::Database::in_memory();
    ASSERT_TRUE(db.has_value());
    state_ = std::make_unique<state::AppState>(*db);
    auto settings = state_->settings_service.get_stored();
    settings->retention_days.reset();
    settings->history_limit.reset();
    settings->trim_whitespace = false;
    ASSERT_TRUE(state_->settings_service.set_internal(*settings));
    // Shares one pasteboard object with the watcher, so copies made by a test and the polling go
    // through the same instance.
    clipboard_ = std::make_unique<clipboard::system::SystemClipboard>(pasteboard_);

    clipboard::system::WatcherOptions options;
    options.pasteboard = pasteboard_;
    options.source = std::make_shared<clipboard::source::FixedSourceApp>();
    // Stands in for the watcher's pause between looks, and doubles as the progress signal
    // wait_polls relies on. It still waits the requested time, so the polling pace is unchanged.
    options.sleep = [this](std::chrono::milliseconds d, std::stop_token stop) {
      std::unique_lock lock(mutex_);
      ++polls_;
      changed_.notify_all();
      std::condition_variable_any waiter;
      // The predicate is always false and nobody notifies waiter, so the wait ends on the timeout
      // or on a stop request. It gives up mutex_ meanwhile, letting the test thread read the
      // counters.
      waiter.wait_for(lock, stop, d, [] { return false; });
    };
    // Runs on the watcher thread. It passes the clip to the real capture workflow and supplies
    // record_event as the event sink; the event's name is dropped and its JSON payload kept.
    auto callback = std::make_shared<const clipboard::system::CaptureCallback>(
        [this](history::model::NewClip clip) -> error::Result<void> {
          return workflows::capture::capture(
              directories_, [this](std::string_view, std::string payload) { record_event(std::move(payload)); },
              state_->history_runtime, state_->settings_service, clip);
        });
    // The thread holds its own copies of options and callback, since the locals of SetUp are gone
    // while it runs. Both still refer to the fixture through this.
    watcher_ = std::jthread([options, callback](std::stop_token stop) {
      clipboard::system::run_watcher(options, callback, stop);
    });
    // Holds the test back until the watcher has reached its first pause, so its start-up cannot
    // overlap with the first clipboard change a test makes.
    ASSERT_TRUE(wait_polls(1));
  }

  void record_event(std::string payload) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(payload));
    changed_.notify_all();
  }

  // True once `n` clips have been stored, within `limit`.
  bool wait_clips(std::size_t n, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // n counts from the start of the test, not from this call, so a test expecting a second clip
    // passes 2. Clips that arrived earlier satisfy the wait at once.
    return changed_.wait_for(lock, limit, [&] { return events_.size() >= n; });
  }
  // True once the watcher has begun `n` more waits.
  bool wait_polls(int n) {
    std::unique_lock lock(mutex_);
    // The first new wait may end a look that began before this call, so n waits guarantee n - 1
    // complete looks. With polls_ at 4 and n = 3 the target is 7, and the looks between waits 5, 6
    // and 7 lie wholly after the call.
    const int target = polls_ + n;
    return changed_.wait_for(lock, 10s, [&] { return polls_ >= target; });
  }
  std::size_t event_count() {
    std::lock_guard lock(mutex_);
    return events_.size();
  }

  // The clip the last event named.
  history::model::ClipDetail last_clip() {
    std::string payload;
    {
      // Held just long enough to copy the payload; the parsing and the database query run without
      // it. There must be at least one event, since back() on an empty vector is undefined, so
      // call this after wait_clips has succeeded.
      std::lock_guard lock(mutex_);
      payload = events_.back();
    }
    auto id = nlohmann::json::parse(payload).at("latest_id").get<std::string>();
    return state_->history_runtime.with_current([&](const state::HistoryEnvironment& env) {
      return env.history_service.database()->get_clip(id);
    }).value();
  }
  // Reads the stored flavors with their data from the database, for tests that check the bytes and
  // not just the clip's description.
  std::vector<history::model::Flavor> flavors_of(const std::string& id) {
    return state_->history_runtime
        .with_current([&](const state::HistoryEnvironment& env) { return env.history_service.database()->get_flavors(id); })
        .value();
  }
  std::string write_file(const std::string& name, const Bytes& data) {
    auto path = (temp_.path() / name).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a child process is given its path. Binary mode keeps the bytes as they are.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
    return path;
  }
  std::string write_file(const std::string& name, std::string_view text) {
    return write_file(name, Bytes(text.begin(), text.end()));
  }
  // Stores a clip as a capture would and answers its id.
  std::string store(std::vector<history::model::Flavor> flavors, ContentType type = ContentType::Text) {
    // Goes straight to the history service, past the watcher and the capture workflow, so it adds
    // nothing to events_. That lets a test assert that a later copy produced no event.
    history::model::NewClip clip;
    clip.content_type = type;
    clip.preview = "stored";
    // Has to be computed before the next line moves flavors away.
    clip.content_hash = history::model::content_hash(flavors);
    clip.flavors = std::move(flavors);
    clip.captured_at = support::rfc3339::now();
    return state_->history_runtime.with_current([&](const state::HistoryEnvironment& env) {
      return env.history_service.capture(clip);
    }).value();
  }
  // Runs the application's own copy workflow, with the settings as they are at the moment of the
  // call.
  error::Result<bool> copy(const std::string& id, bool plain_text) {
    return state_->history_runtime.with_current([&](const state::HistoryEnvironment& env) {
      return workflows::clip_actions::copy_clip(*clipboard_, env.history_service, state_->settings_service, id,
                                                plain_text);
    });
  }

  // Keeps everything the capture workflow writes to disk inside the test's temporary directory.
  class TempDirectories : public platform::Directories {
   public:
    explicit TempDirectories(std::filesystem::path root) : root_(std::move(root)) {}
    error::Result<std::filesystem::path> data_dir() const override { return root_ / "data"; }
    error::Result<std::filesystem::path> cache_dir() const override { return root_ / "cache"; }
    error::Result<std::filesystem::path> log_dir() const override { return root_ / "logs"; }

   private:
    std::filesystem::path root_;
  };

  tests::common::TempDir temp_;
  // Built from temp_.path(), so temp_ must stay declared above it.
  TempDirectories directories_{temp_.path()};
  std::shared_ptr<platform::linux_desktop::X11Pasteboard> pasteboard_ =
      std::make_shared<platform::linux_desktop::X11Pasteboard>();
  std::unique_ptr<state::AppState> state_;
  std::unique_ptr<clipboard::system::SystemClipboard> clipboard_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  int polls_ = 0;
  std::vector<std::string> events_;
  // The destructor requests a stop, which cuts the pause in the sleep hook short, and then joins.
  // Members are destroyed in reverse order, so the mutex, the event list and the state are still
  // alive while the thread's last callbacks run.
  std::jthread watcher_;  // last: stopped first
};

TEST_F(X11ClipboardTest, XclipTextIsOneTextClipWithOnlyPlainText) {
  // With -quiet xclip stays in the foreground instead of forking, so the process Child started is
  // the one that serves the selection and the one its destructor stops.
  Child xclip({"xclip", "-quiet", "-selection", "clipboard", "-i"}, write_file("t.txt", "hello from xclip"));
  ASSERT_TRUE(xclip.started());
  ASSERT_TRUE(wait_clips(1, kClipDeadline));
  auto clip = last_clip();
  EXPECT_EQ(clip.summary.content_type, ContentType::Text);
  EXPECT_EQ(clip.plain_text, "hello from xclip");
  ASSERT_EQ(clip.flavors.size(), 1u);
  EXPECT_EQ(clip.flavors[0].format, "text/plain");
}

TEST_F(X11ClipboardTest, PngWithTextFromOneOwnerIsAnImageClip) {
  const Bytes png = tests::common::png_of(1920, 1080);
  // Both targets come from one owner in one change, so this must become a single clip with two
  // flavors rather than two clips.
  Child owner({kOwner, "image/png", write_file("i.png", png), "UTF8_STRING", write_file("t.txt", "caption")});
  ASSERT_TRUE(owner.wait_for_output("owned"));
  ASSERT_TRUE(wait_clips(1, kClipDeadline));
  auto clip = last_clip();
  EXPECT_EQ(clip.summary.content_type, ContentType::Image);
  EXPECT_EQ(clip.summary.preview, "1920 \u00D7 1080");
  EXPECT_EQ(clip.summary.metadata.width, 1920u);
  EXPECT_EQ(clip.summary.metadata.height, 1080u);
  auto flavors = flavors_of(clip.summary.id);
  ASSERT_EQ(flavors.size(), 2u);
  EXPECT_EQ(flavors[0].format, "image/png");
  // Decodes the stored data to show it is still a usable picture of the same width; the bytes are
  // not required to match the ones offered.
  EXPECT_EQ(image::decode(flavors[0].data)->width, 1920u);
  EXPECT_EQ(flavors[1].format, "text/plain");
}

// Images made to break decoders, offered by another program beside a text:
// each is logged as undecodable, so the clip is the text alone.
TEST_F(X11ClipboardTest, HostileImagesAreSkippedAndTheTextIsKept) {
  struct Case {
    const char* name;
    const char* type;
    const char* reason;
  };
  const Case cases[] = {
      {"undefined-huffman-table.jpg", "image/jpeg", "Huffman table 0x03 was not defined"},
      {"dht-4080-codes.jpg", "image/jpeg", "Bogus Huffman table definition"},
      {"idat-claims-2gib.png", "image/png", "PNG chunk IDAT declares 2147483632 bytes, 0 remain"},
      {"zero-length-idat.png", "image/png", "Not enough image data"}};
  // Collects lines over the whole loop. The reasons in the table all differ, so a line logged for
  // an earlier image cannot satisfy a later check.
  support::log::ScopedCapture log;
  std::size_t clips = 0;
  for (const auto& [name, type, reason] : cases) {
    // Names the case in the text, so the comparison below proves the clip belongs to this round
    // and not to the one before.
    const std::string text = std::string("beside ") + name;
    Child owner({kOwner, type, std::string(JORVABEL_HOSTILE_IMAGES) + "/" + name, "UTF8_STRING",
                 write_file(std::string(name) + ".txt", text)});
    ASSERT_TRUE(owner.wait_for_output("owned")) << name;
    // Incremented first because wait_clips counts from the start of the test: the first image
    // waits for one clip, the fourth for four.
    ASSERT_TRUE(wait_clips(++clips, kClipDeadline)) << name;
    auto clip = last_clip();
    EXPECT_EQ(clip.summary.content_type, ContentType::Text) << name;
    EXPECT_EQ(clip.plain_text, text);
    auto flavors = flavors_of(clip.summary.id);
    ASSERT_EQ(flavors.size(), 1u) << name;
    EXPECT_EQ(flavors[0].format, "text/plain") << name;
    const std::string logged = std::string("clipboard image skipped: undecodable image: ") + reason;
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(logged) != std::string::npos; }))
        << name;
  }
}

TEST_F(X11ClipboardTest, LocalUriListIsAFileClip) {
  // The target holds an escaped URI with a CRLF line end. The stored flavor keeps the format name
  // but holds a JSON array of plain paths, so "a%20b.txt" becomes "a b.txt". The test does not
  // create the file the path names.
  Child owner({kOwner, "text/uri-list", write_file("u.txt", "file:///srv/share/a%20b.txt\r\n")});
  ASSERT_TRUE(owner.wait_for_output("owned"));
  ASSERT_TRUE(wait_clips(1, kClipDeadline));
  auto clip = last_clip();
  EXPECT_EQ(clip.summary.content_type, ContentType::File);
  EXPECT_EQ(clip.summary.preview, "a b.txt");
  auto flavors = flavors_of(clip.summary.id);
  ASSERT_EQ(flavors.size(), 1u);
  EXPECT_EQ(flavors[0].format, "text/uri-list");
  EXPECT_EQ(text_of(flavors[0].data), R"(["/srv/share/a b.txt"])");
}

TEST_F(X11ClipboardTest, WebUriListIsNotAFileClip) {
  // A URI list naming a web address has no local path to keep, so the text beside it decides the
  // type and the clip becomes a link.
  Child owner({kOwner, "text/uri-list", write_file("u.txt", "https://example.com/a\r\n"), "UTF8_STRING",
               write_file("t.txt", "https://example.com/a")});
  ASSERT_TRUE(owner.wait_for_output("owned"));
  ASSERT_TRUE(wait_clips(1, kClipDeadline));
  auto clip = last_clip();
  EXPECT_EQ(clip.summary.content_type, ContentType::Link);
  EXPECT_TRUE(clip.summary.metadata.files.empty());
}

TEST_F(X11ClipboardTest, CopyOwnsTheClipboardWithTheMarkerAndStoresNothing) {
  const std::string id = store({{"text/plain", Bytes{'c', 'o', 'p', 'y'}}});
  // Compares the whole result with true: an error and a successful false both fail here.
  ASSERT_EQ(copy(id, false), true);
  // The test thread is busy waiting for xclip during this call, so the selection has to be served
  // from another thread.
  auto targets = output_of({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"});
  ASSERT_TRUE(targets.has_value());
  EXPECT_NE(targets->find("com.jorvabel.self-write"), std::string::npos) << *targets;
  EXPECT_NE(targets->find("UTF8_STRING"), std::string::npos) << *targets;
  // The marker is a target with content of its own, so it is requested by name; the plain request
  // below must still give just the text.
  EXPECT_EQ(output_of({"xclip", "-o", "-selection", "clipboard", "-t", "com.jorvabel.self-write"}), "jorvabel");
  EXPECT_EQ(output_of({"xclip", "-o", "-selection", "clipboard"}), "copy");
  // The watcher has seen the change and looked at it twice over: still no clip.
  ASSERT_TRUE(wait_polls(3));
  EXPECT_EQ(event_count(), 0u);
}

TEST_F(X11ClipboardTest, MegabyteTextRoundTripsByteForByte) {
  std::string text;
  // Multiples of 7919, with a line break after every thirteenth number and a space after the
  // others: "0", newline, "7919 15838 " and so on. The text has no short repeating pattern, so a
  // lost, doubled or misplaced piece would show. The resize below cuts it to exactly 1 MiB.
  for (int i = 0; text.size() < 1024 * 1024; ++i) text += std::to_string(i * 7919) + (i % 13 ? " " : "\n");
  text.resize(1024 * 1024);
  const std::string id = store({{"text/plain", Bytes(text.begin(), text.end())}});
  ASSERT_TRUE(copy(id, false).has_value());
  auto out = output_of({"xclip", "-o", "-selection", "clipboard"});
  ASSERT_TRUE(out.has_value());
  // A plain comparison inside EXPECT_TRUE prints just the size on failure, where EXPECT_EQ would
  // print both texts.
  EXPECT_TRUE(*out == text) << out->size();
}

TEST_F(X11ClipboardTest, TrimmedCopyReadsBackTrimmed) {
  auto settings = state_->settings_service.get_stored().value();
  settings.trim_whitespace = true;
  ASSERT_TRUE(state_->settings_service.set_internal(settings));
  // Stored with two leading spaces and a line break, past the capture workflow, so the trimming
  // seen below happens while copying.
  const std::string id = store({{"text/plain", Bytes{' ', ' ', 'w', '\n'}}});
  ASSERT_TRUE(copy(id, false).has_value());
  EXPECT_EQ(output_of({"xclip", "-o", "-selection", "clipboard"}), "w");
}

TEST_F(X11ClipboardTest, PlainTextOfAnImageAndAnUnknownIdAreClipboardErrors) {
  const std::string id = store({{"image/png", tests::common::png_of(2, 2)}}, ContentType::Image);
  // Two different causes, a clip without any text and an id that does not exist, must reach the
  // caller under the same error code.
  for (const std::string& which : {id, std::string("no-such-clip")}) {
    auto done = copy(which, true);
    ASSERT_FALSE(done.has_value()) << which;
    EXPECT_EQ(done.error().code(), "CLIPBOARD_ERROR") << which;
  }
}

TEST_F(X11ClipboardTest, TwentyMiBRoundTripsBothWays) {
  Bytes big(20 * 1024 * 1024);
  // Mixes the index so that neighbouring bytes differ without a simple pattern; the first three
  // are 0, 187 and 119. Pieces that arrive out of order would break the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  // Out: we own, xclip reads.
  auto context = pasteboard_->open();
  ASSERT_TRUE(context.has_value());
  auto written = (*context)->write({platform::PasteboardContent::raw("application/x-jorvabel-test", big)});
  ASSERT_TRUE(written.has_value()) << written.error();
  // A bound on a wait that must end: 20 MiB in pieces takes seconds on a loaded machine.
  auto out = output_of({"xclip", "-o", "-selection", "clipboard", "-t", "application/x-jorvabel-test"}, 60s);
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(Bytes(out->begin(), out->end()) == big) << out->size();
  // In: another client owns, we read.
  Child owner({kOwner, "application/x-jorvabel-test", write_file("big.bin", big)});
  ASSERT_TRUE(owner.wait_for_output("owned"));
  auto in = (*context)->read_raw("application/x-jorvabel-test");
  ASSERT_TRUE(in.has_value()) << in.error();
  EXPECT_TRUE(*in == big) << in->size();
  // A bounded read stops one byte past the bound.
  auto bounded = (*context)->read_raw("application/x-jorvabel-test", 1000);
  ASSERT_TRUE(bounded.has_value());
  // The extra byte lets a caller tell content that was cut off from content of exactly 1000 bytes.
  EXPECT_EQ(bounded->size(), 1001u);
}

// An image too large to keep arrives in INCR pieces. Refusing it must still
// take every piece, or the offering client waits for us for ever: xclip -l 1
// ends only once its one transfer is complete. No watcher runs here, so the
// bounded read (the one capture makes) is the only reader.
TEST(X11ClipboardIncrTest, RefusedLargeImageReleasesItsOwner) {
  tests::common::TempDir temp;
  const std::string file = (temp.path() / "big.png").string();
  {
    // Just the signature at the front looks like a PNG; the rest is filler. That is enough here
    // because the read returns raw bytes and does not decode them.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    png.resize(43 * 1000 * 1000, 0x5A);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
  }
  platform::linux_desktop::X11Pasteboard pasteboard;
  auto context = pasteboard.open();
  ASSERT_TRUE(context.has_value());
  // Taken before xclip starts, so a later difference shows that the selection has changed hands.
  // Reading earlier than that could reach the previous owner, or none.
  const auto before = (*context)->change_count().value();
  Child xclip({"xclip", "-quiet", "-l", "1", "-selection", "clipboard", "-t", "image/png", "-i"}, file);
  ASSERT_TRUE(xclip.started());
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // If xclip does not take the selection within 10 s the loop just ends, and the read below
  // reports the failure.
  while ((*context)->change_count().value() == before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  const std::size_t bound = 20 * 1024 * 1024;
  // The file has 43000000 bytes and the bound is 20971520, so 20971521 bytes come back while the
  // remainder has to be received and dropped.
  auto read = (*context)->read_raw("image/png", bound);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->size(), bound + 1);
  // finish answers a value only if xclip closed its output in time and exited with status 0, so an
  // xclip stuck in its transfer fails here.
  EXPECT_TRUE(xclip.finish(5000ms).has_value()) << "xclip still waits for its transfer to be taken";
}

TEST_F(X11ClipboardTest, SilentOwnerTimesOutAndChangesStillCount) {
  auto context = pasteboard_->open();
  ASSERT_TRUE(context.has_value());
  Child silent({kOwner, "--silent", "UTF8_STRING", write_file("t.txt", "never")});
  ASSERT_TRUE(silent.wait_for_output("owned"));
  // Read once the silent owner holds the selection, so the increase checked at the end can come
  // only from a later change.
  const auto before = (*context)->change_count().value();
  // Must come back with an error instead of blocking, although the owner accepts the request and
  // never replies.
  auto text = (*context)->read_text();
  EXPECT_FALSE(text.has_value());
  Child xclip({"xclip", "-quiet", "-selection", "clipboard", "-i"}, write_file("t2.txt", "after"));
  // The watcher has faced the same silent owner, so this also shows that it recovers and captures
  // the next change.
  ASSERT_TRUE(wait_clips(1, kClipDeadline));
  EXPECT_GT((*context)->change_count().value(), before);
  EXPECT_EQ(last_clip().plain_text, "after");
}

}  // namespace
}  // namespace jorvabel::x11_testing

// Without a display the clipboard cannot be opened: the watcher's context
// step fails and retries. Run by its own ctest entry with DISPLAY unset.
TEST(X11ClipboardNoDisplayTest, OpeningFails) {
  // Guards the precondition: with a display set, opening could succeed and the test would say
  // nothing about the failure path.
  ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
  jorvabel::platform::linux_desktop::X11Pasteboard pasteboard;
  auto context = pasteboard.open();
  ASSERT_FALSE(context.has_value());
  EXPECT_NE(context.error().find("display"), std::string::npos) << context.error();
}

int main(int argc, char** argv) {
  // Called before any test can open a pasteboard, because the fixture uses one from the watcher
  // thread and the test thread at the same time. This call is why the program has a main of its
  // own.
  jorvabel::platform::linux_desktop::init_threads();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
