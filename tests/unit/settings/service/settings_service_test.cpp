// The settings service over a real in-memory store: what each write keeps
// and drops, the version check, the time form, unreadable rows and the
// poisoned mutation lock.
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "settings/model.h"
#include "settings/service/settings_service.h"
#include "storage/database/settings_table.h"
#include "storage/sqlite/connection.h"
#include "unit/state/service_fixture.h"

namespace jorvabel::settings::service {
namespace {

using error::AppError;
using model::LanguagePreference;
using model::Settings;
using support::rfc3339::Timestamp;

// For literals known to be valid: the parse result is dereferenced without a check.
Timestamp at(const char* text) { return *support::rfc3339::parse(text); }

// The default record with language "en", as the record writer writes it.
constexpr const char* kDefaultWithEnglish =
    R"({"retention_days":30,"history_limit":500,"move_used_to_top":true,"restore_browse_position":false,)"
    R"("preserve_search_conditions":false,"trim_whitespace":false,"file_preview_enabled":false,)"
    R"("launch_at_login":false,"hotkey":"Control+Command+C","theme":"system","language":"en",)"
    R"("tray_click_action":"recent","check_updates":true,"last_update_check":null,"skipped_update_version":null})";

// Each test gets a new fixture, and so an empty database and a mutation lock that is not poisoned.
// The helpers reach the row through the database directly, so a test can prepare or inspect it
// without depending on the service under test.
class SettingsServiceTest : public ::testing::Test {
 protected:
  // The service is built from db, so db has to be declared before it. The clock lambda captures
  // this and reads clock_now on each call, which lets a test move time by assigning the field.
  SettingsServiceTest()
      : db(services_testing::memory_database()), service(db, [this] { return clock_now; }) {}

  // Gives the raw stored text, or nullopt when there is no row. A failed read is reported as a
  // test failure first and then also comes back as nullopt.
  std::optional<std::string> row() {
    auto text = db->get_setting_text(kSettingsKey);
    EXPECT_TRUE(text.has_value()) << text.error().message();
    return text.value_or(std::nullopt);
  }
  // Stores any text unchecked, which is how rows that are no valid record get in. A failed ASSERT
  // in a helper leaves only the helper, not the calling test.
  void put_row(const std::string& text) { ASSERT_TRUE(db->set_setting_text(kSettingsKey, text).has_value()); }
  // Writes the record as given, without the mutation lock and without the service's rules about
  // what is kept.
  void store(const Settings& settings) { ASSERT_TRUE(storage::database::set_setting(*db, kSettingsKey, settings).has_value()); }
  // Two layers are unwrapped: the read may fail, and the row may be absent. Either one fails the
  // test, and the default record is returned so that the caller can go on.
  Settings stored() {
    auto record = storage::database::get_setting<Settings>(*db, kSettingsKey);
    EXPECT_TRUE(record.has_value() && record->has_value());
    return record.value_or(std::nullopt).value_or(Settings{});
  }
  // The guard has to be alive when the exception is thrown: its destructor then runs during
  // unwinding, before the catch block is entered. A guard released normally would leave the lock
  // usable.
  void poison_mutation() {
    try {
      auto guard = service.lock_mutation();
      ASSERT_TRUE(guard.has_value());
      throw std::runtime_error("failure while holding the mutation guard");
    } catch (const std::runtime_error&) {
      // The unwinding guard has poisoned the mutex; that is the point.
    }
  }

  // The 250 milliseconds make the fraction visible in the written time.
  Timestamp clock_now = at("2026-03-01T09:30:15.250Z");
  std::shared_ptr<storage::database::Database> db;
  SettingsService service;
};

// Reading falls back to the defaults without creating a row, so a later write still finds an empty
// table.
TEST_F(SettingsServiceTest, EmptyTableReadsDefaultsAndWritesNothing) {
  auto settings = service.get_stored();
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(*settings, Settings::defaults());
  EXPECT_EQ(row(), std::nullopt);
}

// With no row, a write starts from the default record and applies its one change. The full text is
// compared, so a change to any other field would show.
TEST_F(SettingsServiceTest, FirstWriteStoresDefaultRecordWithItsChange) {
  auto language = service.set_language(LanguagePreference::En);
  ASSERT_TRUE(language.has_value());
  EXPECT_EQ(*language, LanguagePreference::En);
  EXPECT_EQ(row(), kDefaultWithEnglish);
}

// A stored record carrying the unrecognised key x; each write either keeps
// it or not, and a given record's own unrecognised key y either lands or not.
struct ExtraCase {
  const char* name;
  std::function<error::Result<void>(const SettingsService&, const Settings& with_y)> write;
  bool keeps_x;
  bool writes_y;
};
// Makes googletest print the case by its name. It is found through the argument's type, so it has
// to stay in the same namespace as ExtraCase.
void PrintTo(const ExtraCase& c, std::ostream* os) { *os << c.name; }

class ExtraKeysTest : public SettingsServiceTest, public ::testing::WithParamInterface<ExtraCase> {};

// The key x is already in the row and y is only in the record handed to the write, so the two
// flags tell apart what survives from the store and what is taken from the caller.
TEST_P(ExtraKeysTest, KeepsOrDropsUnrecognisedKeys) {
  Settings with_x = Settings::defaults();
  with_x.extra["x"] = 1;
  store(with_x);
  Settings with_y = Settings::defaults();
  with_y.extra["y"] = 2;

  ASSERT_TRUE(GetParam().write(service, with_y).has_value());
  Settings after = stored();
  EXPECT_EQ(after.extra.contains("x"), GetParam().keeps_x);
  EXPECT_EQ(after.extra.contains("y"), GetParam().writes_y);
}

// Drops the value and keeps the error, so that writes with different result types fit one
// std::function signature.
template <class T>
error::Result<void> done(const error::Result<T>& r) {
  if (!r) return std::unexpected(r.error());
  return {};
}

// set_internal is the only write that replaces the extras: x goes and y lands.
// update_preserving_check_time takes the caller's known fields but keeps the stored extras, so y
// is dropped. The last lambda turns the case name into the test name, which has to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Writes, ExtraKeysTest,
    ::testing::Values(
        ExtraCase{"set_language", [](auto& s, auto&) { return done(s.set_language(LanguagePreference::ZhCn)); },
                  true, false},
        ExtraCase{"record_update_check", [](auto& s, auto&) { return done(s.record_update_check()); }, true,
                  false},
        ExtraCase{"skip_update_version", [](auto& s, auto&) { return s.skip_update_version("2.0.0"); }, true,
                  false},
        ExtraCase{"update_preserving_check_time",
                  [](auto& s, auto& with_y) { return done(s.update_preserving_check_time(with_y)); }, true, false},
        ExtraCase{"set_internal", [](auto& s, auto& with_y) { return s.set_internal(with_y); }, false, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The stored check time and skipped version win over the caller's, whatever those hold: a later
// time, 2030 against 2026, does not replace the stored one, and an empty skipped version does not
// clear "1.2.0". The caller's hotkey is taken, and the returned record equals the stored one.
TEST_F(SettingsServiceTest, UpdatePreservingCheckTimeKeepsStoredBookkeeping) {
  Settings old = Settings::defaults();
  old.last_update_check = "2026-01-01T00:00:00+00:00";
  old.skipped_update_version = "1.2.0";
  store(old);

  Settings given = Settings::defaults();
  given.hotkey = "Control+Shift+V";
  given.last_update_check = "2030-01-01T00:00:00+00:00";
  given.skipped_update_version = std::nullopt;

  auto written = service.update_preserving_check_time(given);
  ASSERT_TRUE(written.has_value());
  Settings expected = given;
  expected.last_update_check = old.last_update_check;
  expected.skipped_update_version = old.skipped_update_version;
  EXPECT_EQ(*written, expected);
  EXPECT_EQ(stored(), expected);
}

// In contrast to the preserving update, the stored check time is lost here because the given
// record has none.
TEST_F(SettingsServiceTest, SetInternalReplacesWholeRecord) {
  Settings old = Settings::defaults();
  old.last_update_check = "2026-01-01T00:00:00+00:00";
  store(old);
  Settings given = Settings::defaults();
  given.theme = model::Theme::Dark;
  ASSERT_TRUE(service.set_internal(given).has_value());
  EXPECT_EQ(stored(), given);
}

struct VersionCase {
  const char* name;
  std::string version;
  bool accepted;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class SkipVersionTest : public SettingsServiceTest, public ::testing::WithParamInterface<VersionCase> {};

std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

// The row is filled first, so a refused version can be shown to leave the stored text exactly as
// it was. An accepted version is stored unchanged, inner spaces included.
TEST_P(SkipVersionTest, ChecksBytesAndWhiteSpace) {
  put_row(kDefaultWithEnglish);
  auto result = service.skip_update_version(GetParam().version);
  if (GetParam().accepted) {
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(stored().skipped_update_version, GetParam().version);
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), AppError::validation("invalid update version"));
    EXPECT_EQ(row(), kDefaultWithEnglish);
  }
}

// The limit is 80 bytes: 26 euro signs are 78 bytes and pass. White space is refused at either
// end, including the no-break space, which is not ASCII.
INSTANTIATE_TEST_SUITE_P(
    Bounds, SkipVersionTest,
    ::testing::Values(VersionCase{"empty", "", false}, VersionCase{"bytes_81", std::string(81, '1'), false},
                      VersionCase{"bytes_80", std::string(80, '1'), true},
                      VersionCase{"leading_space", " 1.2.0", false}, VersionCase{"trailing_tab", "1.2.0\t", false},
                      VersionCase{"trailing_no_break_space", "1.2.0\u00a0", false},
                      VersionCase{"inner_space_kept", "1.2.0 beta", true},
                      // 27 three-byte characters are 81 bytes, although only 27 characters.
                      VersionCase{"three_byte_chars_27", repeat("\u20ac", 27), false},
                      VersionCase{"three_byte_chars_26", repeat("\u20ac", 26), true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The zone is written as +00:00, not Z. The fraction appears only when there is one: .250 in the
// first time, nothing in the second, which falls on a whole second.
TEST_F(SettingsServiceTest, RecordUpdateCheckWritesOffsetFormAndReplacesEarlierTime) {
  auto first = service.record_update_check();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, "2026-03-01T09:30:15.250+00:00");
  EXPECT_EQ(stored().last_update_check, *first);

  clock_now = at("2026-03-02T10:00:00Z");
  auto second = service.record_update_check();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, "2026-03-02T10:00:00+00:00");
  EXPECT_EQ(stored().last_update_check, *second);
}

// Built without a clock argument, the service uses its own clock. The time cannot be predicted, so
// only the form is checked.
TEST_F(SettingsServiceTest, RealClockGivesOffsetForm) {
  SettingsService real(db);
  auto text = real.record_update_check();
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->ends_with("+00:00")) << *text;
  EXPECT_TRUE(support::rfc3339::parse(*text).has_value()) << *text;
}

// Rows the record reader refuses: not JSON at all, JSON that is no record,
// and a whole record followed by a NUL byte and more.
class UnreadableRowTest : public SettingsServiceTest, public ::testing::WithParamInterface<std::string> {};

// Even set_internal, which replaces the whole record, fails on an unreadable row, so a damaged row
// is not silently overwritten. After each write the row is compared with the original text, which
// means that the next write meets the same damaged row.
TEST_P(UnreadableRowTest, ReadsAndWritesFailWithStorageAndRowStays) {
  const std::string text = GetParam();
  put_row(text);

  auto read = service.get_stored();
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind(), AppError::Kind::Storage);

  const std::pair<const char*, std::function<error::Result<void>()>> writes[] = {
      {"set_internal", [&] { return service.set_internal(Settings::defaults()); }},
      {"set_language", [&] { return done(service.set_language(LanguagePreference::En)); }},
      {"record_update_check", [&] { return done(service.record_update_check()); }},
      {"skip_update_version", [&] { return service.skip_update_version("2.0.0"); }},
      {"update_preserving_check_time",
       [&] { return done(service.update_preserving_check_time(Settings::defaults())); }},
  };
  for (const auto& [name, write] : writes) {
    auto result = write();
    ASSERT_FALSE(result.has_value()) << name;
    EXPECT_EQ(result.error().kind(), AppError::Kind::Storage) << name;
    EXPECT_EQ(row(), text) << name;
  }
  // The failed updates rolled back: the shared connection is usable.
  auto conn = db->connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  // Autocommit is on only when no transaction is open, so none of the failed writes left one
  // behind.
  EXPECT_TRUE((*conn)->is_autocommit());
}

// "{}" is valid JSON but lacks the required keys. The length 3 has to be given for the last text:
// read as a C string, "\0{}" would end at its first byte and add nothing.
INSTANTIATE_TEST_SUITE_P(Texts, UnreadableRowTest,
                         ::testing::Values("not json", "{}", R"({"hotkey":1})",
                                           std::string(kDefaultWithEnglish) + std::string("\0{}", 3)));

// After a failure under the guard, each write tried here reports the same platform error. Reading
// does not take this lock, and it still returns the record stored before, which shows that none of
// the writes got through.
TEST_F(SettingsServiceTest, PoisonedMutationLockFailsWritesButNotReads) {
  Settings record = Settings::defaults();
  record.hotkey = "Control+Shift+V";
  store(record);
  poison_mutation();

  auto platform = AppError::platform("settings mutation lock poisoned");
  EXPECT_EQ(service.lock_mutation().error(), platform);
  EXPECT_EQ(service.set_internal(Settings::defaults()).error(), platform);
  EXPECT_EQ(service.set_language(LanguagePreference::En).error(), platform);
  EXPECT_EQ(service.record_update_check().error(), platform);
  EXPECT_EQ(service.skip_update_version("2.0.0").error(), platform);
  // The version is checked before the lock is taken.
  EXPECT_EQ(service.skip_update_version("").error(), AppError::validation("invalid update version"));

  auto read = service.get_stored();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, record);
}

TEST_F(SettingsServiceTest, CopiesShareTheMutationLock) {
  // The copy is made before the poisoning and still sees it, so copies refer to one lock and do
  // not each carry their own.
  SettingsService copy = service;
  poison_mutation();
  EXPECT_EQ(copy.set_language(LanguagePreference::En).error().kind(), AppError::Kind::Platform);
  // A service made afresh over the same database has its own lock.
  EXPECT_TRUE(SettingsService(db).set_language(LanguagePreference::En).has_value());
}

// A caller holding the mutation guard (a settings update with its side
// effects) keeps other writers out, but not readers.
TEST_F(SettingsServiceTest, HeldMutationGuardBlocksWritersNotReaders) {
  // Held in an optional so that the test can release the guard at a chosen point with reset(),
  // while the thread is still running.
  std::optional<SettingsService::MutationGuard> held;
  {
    auto guard = service.lock_mutation();
    ASSERT_TRUE(guard.has_value());
    // The lock has to travel with the move. The guard left behind is destroyed at the end of this
    // block, and that must not release it.
    held.emplace(std::move(*guard));
  }
  services_testing::Events events;
  std::thread writer([&] {
    // Sent before the call, so it shows that the thread is running, not that it has already
    // reached the lock.
    events.signal("writer started");
    EXPECT_TRUE(service.set_language(LanguagePreference::En).has_value());
    events.signal("writer done");
  });
  ASSERT_TRUE(events.wait_for("writer started"));
  // The read runs on its own thread so that the wait for it can be bounded by kDeadline.
  auto reader = std::async(std::launch::async, [&] { return service.get_stored(); });
  ASSERT_EQ(reader.wait_for(services_testing::kDeadline), std::future_status::ready);
  EXPECT_TRUE(reader.get().has_value());
  // By now a complete read has gone through while the guard was held, yet the writer has not
  // finished and the table is still empty.
  EXPECT_FALSE(events.has("writer done"));
  EXPECT_EQ(row(), std::nullopt);

  held.reset();
  EXPECT_TRUE(events.wait_for("writer done"));
  // The thread uses events by reference, so it has to end before that object goes out of scope.
  writer.join();
  EXPECT_EQ(row(), kDefaultWithEnglish);
}

// Another process holding SQLite's write lock makes BEGIN IMMEDIATE fail at
// once; the write reports it, changes nothing, and works once the lock is gone.
TEST(SettingsServiceFileTest, BusyDatabaseFailsWriteWithoutChange) {
  // A database file is needed because two separate connections must see the same data. The
  // directory is declared first and is therefore destroyed last, after the connections.
  tests::common::TempDir dir;
  const auto path = dir.path() / "jorvabel.db";
  auto db = storage::database::Database::open(path);
  ASSERT_TRUE(db.has_value()) << db.error().message();
  SettingsService service(*db);
  ASSERT_TRUE(service.set_language(LanguagePreference::ZhCn).has_value());
  // Taken after a successful write, so the comparison further down has a real row to protect.
  auto before = (*db)->get_setting_text(kSettingsKey);

  // A second connection in the same process is enough to play the other process, since SQLite
  // arbitrates its write lock between connections.
  auto other = storage::sqlite::Connection::open(path.string(), storage::sqlite::kStoreOpenFlags);
  ASSERT_TRUE(other.has_value());
  ASSERT_TRUE(other->exec("BEGIN IMMEDIATE").has_value());
  auto busy = service.set_language(LanguagePreference::En);
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error().kind(), AppError::Kind::Storage);
  ASSERT_TRUE(other->exec("ROLLBACK").has_value());

  EXPECT_EQ((*db)->get_setting_text(kSettingsKey), before);
  // Succeeds only if the refused write left no transaction open on the service's own connection.
  ASSERT_TRUE(service.set_language(LanguagePreference::En).has_value());
  auto after = service.get_stored();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->language, LanguagePreference::En);
}

}  // namespace
}  // namespace jorvabel::settings::service
