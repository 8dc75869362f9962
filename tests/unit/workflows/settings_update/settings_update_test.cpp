/*
 * Saves settings against a headless desktop and checks that the hotkey, the login item and the
 * stored record change together or not at all. A save checks the request first, then registers a
 * new chord, switches the login item and writes the record; a failure on the way undoes the
 * earlier steps. Retention and the events come after a successful save, and a retention failure
 * does not undo it. Reading the settings and matching the login item to the record at start-up are
 * tested last.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "unit/window/panel_fixture.h"
#include "settings/model.h"
#include "tray/tray.h"
#include "workflows/settings_update/settings_update.h"

namespace jorvabel::workflows::settings_update {
namespace {

using settings::model::Settings;
using window_testing::PanelFixture;

// Has to equal the hotkey in Settings::defaults(), since tests that leave the hotkey alone rely on
// the request naming the chord already held.
constexpr const char* kStartChord = "Control+Command+C";

// The program after start-up: the stored record, its chord held, the login
// item off; retention answers `removed` (or fails).
struct SettingsFixture : PanelFixture {
  error::Result<std::uint64_t> removed = 0;
  int retention_runs = 0;

  // A constructor cannot use the ASSERT macros, so EXPECT is used. The record and the held chord
  // must agree from the start, because a save works out from them whether the hotkey changes.
  SettingsFixture() {
    EXPECT_TRUE(state->settings_service.set_internal(Settings::defaults()));
    EXPECT_TRUE(tray::register_panel_hotkey(*app, kStartChord));
  }
  // Runs the real update with a retention step that ignores its arguments, counts the call and
  // returns `removed`. No clips are needed to test what follows a cleanup.
  error::Result<Settings> save(const Settings& requested) {
    auto retention = [this](const state::HistoryEnvironment&, std::optional<std::uint32_t>,
                            std::optional<std::uint32_t>) -> error::Result<std::uint64_t> {
      ++retention_runs;
      return removed;
    };
    return update(*app, state->settings_service, state->history_runtime, retention, requested);
  }
  Settings stored() { return state->settings_service.get_stored().value(); }
  // Lists each chord held, so a test comparing it with a single chord also proves that no second
  // one was left registered.
  std::vector<std::string> held() {
    std::vector<std::string> chords;
    for (const auto& h : desktop.hotkeys->held()) chords.push_back(h.chord);
    return chords;
  }
};

// Starts from the defaults, so a test names only the fields it changes and everything else matches
// the stored record.
Settings with(std::function<void(Settings&)> change) {
  Settings s = Settings::defaults();
  change(s);
  return s;
}

struct RefusedCase {
  // Becomes part of the test's name, where gtest allows only letters, digits and underscores.
  const char* name;
  Settings requested;
  error::AppError error;
};

class RefusedBeforeAnyChange : public ::testing::TestWithParam<RefusedCase> {};

// A refused request must leave no trace, so everything a save can touch is compared with its
// starting state, including events and retention.
TEST_P(RefusedBeforeAnyChange, TouchesNeitherHotkeyNorLoginItemNorStore) {
  SettingsFixture f;
  auto saved = f.save(GetParam().requested);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), GetParam().error);
  EXPECT_EQ(f.held(), std::vector<std::string>{kStartChord});
  EXPECT_FALSE(f.desktop.login_item->enabled());
  EXPECT_EQ(f.stored(), Settings::defaults());
  EXPECT_TRUE(f.sent().empty());
  EXPECT_EQ(f.retention_runs, 0);
}

// 14 lies between the allowed 7 and 30 and is refused all the same: the periods form a fixed list,
// not a range.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedBeforeAnyChange,
    ::testing::Values(
        RefusedCase{"retention_14", with([](Settings& s) { s.retention_days = 14; }),
                    error::AppError::validation("retention_days must be null, 1, 7, 30, 90, or 365")},
        RefusedCase{"both_limits_bad",
                    with([](Settings& s) {
                      // Both limits are bad but only the retention error comes back, so that check
                      // runs first. Asking for the login item as well would show if it were
                      // switched before the checks.
                      s.retention_days = 2;
                      s.history_limit = 7;
                      s.launch_at_login = true;
                    }),
                    error::AppError::validation("retention_days must be null, 1, 7, 30, 90, or 365")},
        RefusedCase{"history_limit", with([](Settings& s) { s.history_limit = 0; }),
                    error::AppError::validation("history_limit must be null, 100, 500, 1000, or 5000")},
        RefusedCase{"hotkey_rejected", with([](Settings& s) { s.hotkey = "Ctrl+C"; }),
                    error::AppError::hotkey("HOTKEY_DUPLICATE_MODIFIER")}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(SettingsUpdate, ARefusedNewChordIsUnavailableAndLeavesTheLoginItem) {
  SettingsFixture f;
  // The part after the colon limits the failure to this chord; the one held from start-up is not
  // affected.
  f.desktop.hotkeys->fail("register:Control+Alt+K", "grabbed by another client");
  auto saved = f.save(with([](Settings& s) {
    s.hotkey = "Control+Alt+K";
    s.launch_at_login = true;
  }));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), error::AppError::hotkey_unavailable("grabbed by another client"));
  // The request asked for the login item too, so its staying off shows that the chord is
  // registered before the login item is touched.
  EXPECT_FALSE(f.desktop.login_item->enabled());
  EXPECT_EQ(f.held(), std::vector<std::string>{kStartChord});
}

// Each row fails one step after the new chord was registered; the rollback
// must leave the old chord, the old login item and the old record.
struct RollbackCase {
  const char* name;
  // Runs after the fixture has registered the start chord and stored the defaults, so the failures
  // it plants hit only the save.
  std::function<void(SettingsFixture&)> arrange;
  error::AppError error;
};

class RollsBack : public ::testing::TestWithParam<RollbackCase> {};

TEST_P(RollsBack, PutsTheOutsideWorldBackAsItWas) {
  SettingsFixture f;
  // The unregister row spells the chord Command+Control+C, with the modifiers in another order
  // than kStartChord, and the failure still applies to it.
  GetParam().arrange(f);
  auto saved = f.save(with([](Settings& s) {
    s.hotkey = "Control+Alt+K";
    s.launch_at_login = true;
  }));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), GetParam().error);
  EXPECT_EQ(f.held(), std::vector<std::string>{kStartChord});
  EXPECT_FALSE(f.desktop.login_item->enabled());
  EXPECT_EQ(f.state->settings_service.get_stored().value_or(Settings::defaults()).hotkey, kStartChord);
  // Events wait until the save has succeeded, so nobody is told of settings that were then taken
  // back.
  EXPECT_TRUE(f.sent().empty());
}

// A login item whose enable also spoils the stored record, so the store step
// that follows fails.
INSTANTIATE_TEST_SUITE_P(
    Steps, RollsBack,
    ::testing::Values(
        RollbackCase{"login_item_refused",
                     [](SettingsFixture& f) { f.desktop.login_item->failures().fail("enable", "no autostart dir"); },
                     error::AppError::platform("no autostart dir")},
        RollbackCase{"login_item_not_followed",
                     [](SettingsFixture& f) { f.desktop.login_item->set_ignores_changes(true); },
                     error::AppError::platform("autostart state did not match requested value")},
        RollbackCase{"previous_chord_kept",
                     [](SettingsFixture& f) { f.desktop.hotkeys->fail("unregister:Command+Control+C", "server gone"); },
                     error::AppError::platform("failed to unregister previous global shortcut: server gone")}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(SettingsUpdate, ALoginItemFailureLogsItAndUnregistersTheNewChord) {
  SettingsFixture f;
  f.desktop.login_item->failures().fail("enable", "denied");
  ASSERT_FALSE(f.save(with([](Settings& s) {
    s.hotkey = "Control+Alt+K";
    s.launch_at_login = true;
  })));
  EXPECT_TRUE(f.logged("failed to update autostart state: denied"));
  // The new chord was registered before the login item failed and is released again. The old one
  // stays held, so the user is never left without a hotkey.
  EXPECT_FALSE(f.desktop.hotkeys->is_registered("Control+Alt+K"));
  EXPECT_TRUE(f.desktop.hotkeys->is_registered(kStartChord));
}

TEST(SettingsUpdate, AStoreFailureAfterTheLoginItemChangedSetsItBack) {
  SettingsFixture f;
  // The stored record becomes unreadable once the login item is switched on.
  struct SpoilingLoginItem : platform::headless::HeadlessLoginItem {
    std::shared_ptr<storage::database::Database> db;
    // Replaces the stored record with a lone brace, which is not valid JSON, and then enables as
    // usual. The login step thus succeeds and the failure comes afterwards, from the store.
    error::Result<void> enable() override {
      (void)db->set_setting_text("app", "{");
      return HeadlessLoginItem::enable();
    }
  };
  auto item = std::make_shared<SpoilingLoginItem>();
  item->db = f.state->database;
  // The app now uses this item and no longer the one in f.desktop, so the check at the end asks
  // `item`.
  f.app->platform().login_item = item;
  // The hotkey is unchanged, which leaves the login item as the only thing to set back.
  auto saved = f.save(with([](Settings& s) { s.launch_at_login = true; }));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code(), "STORAGE_ERROR");
  EXPECT_FALSE(item->enabled());
}

TEST(SettingsUpdate, AFailedUndoIsNamedInThePlatformErrorAndLogged) {
  SettingsFixture f;
  f.desktop.login_item->failures().fail("enable", "denied");
  // Enabling fails, and so does the disable that tries to restore the earlier state; both causes
  // must reach the user and the log.
  f.desktop.login_item->failures().fail("disable", "still denied");
  f.desktop.login_item->set_enabled(false);
  auto saved = f.save(with([](Settings& s) { s.launch_at_login = true; }));
  ASSERT_FALSE(saved);
  // The first error goes in with its own "Platform integration failed" prefix, and the failed undo
  // follows with the name of its step.
  const std::string text =
      "Platform integration failed: denied; compensation failed: autostart rollback: still denied";
  EXPECT_EQ(saved.error(), error::AppError::platform(text));
  EXPECT_TRUE(f.logged(text));
}

TEST(SettingsUpdate, ASuccessfulSaveMovesTheChordAndSendsItsEvents) {
  SettingsFixture f;
  // Any count above 0 would do: it makes the save report a changed history.
  f.removed = 3;
  auto requested = with([](Settings& s) {
    s.hotkey = "Control+Alt+K";
    s.history_limit = 100;
    s.theme = settings::model::Theme::Dark;
    s.language = settings::model::LanguagePreference::ZhCn;
    s.launch_at_login = true;
  });
  auto saved = f.save(requested);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(*saved, requested);
  EXPECT_EQ(f.stored(), requested);
  EXPECT_EQ(f.held(), std::vector<std::string>{"Control+Alt+K"});
  // A chord registered by a save has a different kind from the one registered at start-up, which
  // is kPanelHotkeyKind.
  EXPECT_EQ(f.desktop.hotkeys->held().front().kind, tray::kToggleOnPressKind);
  EXPECT_TRUE(f.desktop.login_item->enabled());
  // The history event comes first, and its latest_id is null because clips were removed and none
  // was added. The settings event carries only theme and language, not the whole record.
  EXPECT_EQ(f.sent(), (std::vector<std::pair<std::string, std::string>>{
                          {"history_changed", R"({"latest_id":null})"},
                          {"settings_changed", R"({"theme":"dark","language":"zh-CN"})"}}));
}

TEST(SettingsUpdate, NothingRemovedOrARetentionFailureSendsOnlySettingsChanged) {
  for (bool fails : {false, true}) {
    SettingsFixture f;
    // The record is already stored when retention fails, so the save still counts as a success and
    // the error goes only to the log.
    if (fails) f.removed = std::unexpected(error::AppError::storage("disk I/O error"));
    ASSERT_TRUE(f.save(Settings::defaults()));
    EXPECT_EQ(f.sent(), (std::vector<std::pair<std::string, std::string>>{
                            {"settings_changed", R"({"theme":"system","language":"system"})"}}));
    // The message must appear in the failing round and be absent in the other, where nothing was
    // removed.
    EXPECT_EQ(f.logged("settings saved but immediate history cleanup failed; capture will retry: Storage operation failed: disk I/O error"),
              fails);
  }
}

TEST(SettingsUpdate, AnUnchangedChordIsNeitherRegisteredNorUnregistered) {
  SettingsFixture f;
  // Without a chord after the name, the failure covers every registration. It is planted after the
  // fixture was built, because that registers the start chord.
  f.desktop.hotkeys->fail("register", "must not be called");
  f.desktop.hotkeys->fail("unregister", "must not be called");
  ASSERT_TRUE(f.save(with([](Settings& s) { s.theme = settings::model::Theme::Light; })));
  // Still the start-up kind, so the original registration was left in place and not renewed.
  EXPECT_EQ(f.desktop.hotkeys->held().front().kind, tray::kPanelHotkeyKind);
}

// A change of the main key's letter case is the same grab: it stays held and
// the text is stored as sent.
TEST(SettingsUpdate, ACaseOnlyChordChangeKeepsTheHotkeyHeld) {
  SettingsFixture f;
  auto saved = f.save(with([](Settings& s) { s.hotkey = "Control+Command+c"; }));
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_TRUE(f.desktop.hotkeys->is_registered("Control+Command+C"));
  EXPECT_EQ(f.stored().hotkey, "Control+Command+c");
}

TEST(SettingsGet, ShowsTheLoginItemAsTheSystemReportsIt) {
  SettingsFixture f;
  f.desktop.login_item->set_enabled(true);
  EXPECT_TRUE(get(*f.app, f.state->settings_service).value().launch_at_login);
  // The answer combines the record with the system's state, and reading it does not write that
  // state back.
  EXPECT_FALSE(f.stored().launch_at_login);
  // When the system cannot be asked, the whole read fails; the stored value is not given in its
  // place.
  f.desktop.login_item->failures().fail("query", "dbus down");
  EXPECT_EQ(get(*f.app, f.state->settings_service).error(),
            error::AppError::platform("failed to read autostart state: dbus down"));
}

TEST(ReconcileAutostart, MakesTheLoginItemFollowTheStoredRecord) {
  SettingsFixture f;
  // Writes only the record, so the login item is still off and the two disagree, as they might at
  // start-up.
  ASSERT_TRUE(f.state->settings_service.set_internal(with([](Settings& s) { s.launch_at_login = true; })));
  ASSERT_TRUE(reconcile_autostart(*f.app, f.state->settings_service));
  EXPECT_TRUE(f.desktop.login_item->enabled());
  // Switched off again so that there is something to change and the failing enable is reached.
  f.desktop.login_item->set_enabled(false);
  f.desktop.login_item->failures().fail("enable", "read-only home");
  EXPECT_EQ(reconcile_autostart(*f.app, f.state->settings_service).error(),
            error::AppError::platform("failed to reconcile autostart: read-only home"));
  // Enabling would still fail too, yet the query error is the one returned: the current state is
  // read before any change is tried.
  f.desktop.login_item->failures().fail("query", "dbus down");
  EXPECT_EQ(reconcile_autostart(*f.app, f.state->settings_service).error(),
            error::AppError::platform("failed to read autostart state: dbus down"));
}

}  // namespace
}  // namespace jorvabel::workflows::settings_update
