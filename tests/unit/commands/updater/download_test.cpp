/*
 * Drives an update download from start to install against a fake service. start_download runs a
 * task that checks for the offered version, retries passing network errors, transfers the package
 * and reports through events; the package then waits in UpdaterDownloadState until it is installed
 * or discarded. That state, behind one lock, is shared by the start, cancel, discard and install
 * calls. Since the task runs on its own, tests first wait for its outcome event and then for the
 * state to become idle before they install.
 */
#include "commands/updater/download.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "unit/commands/updater/fake_update_service.h"
#include "unit/runtime/app_fixture.h"

namespace jorvabel::commands::updater {
namespace {

using testing::FakeUpdateService;
using testing::Gate;
using testing::offered;

// Builds the expected payload. percent and error are inserted as raw JSON, so a text error must
// bring its own quotes: "null" stays a null, "\"x\"" becomes a string.
std::string event(std::string_view rid, std::string_view kind, std::string_view percent = "null",
                  std::string_view error = "null") {
  return std::string(R"({"requestId":")") + std::string(rid) + R"(","kind":")" + std::string(kind) +
         R"(","percent":)" + std::string(percent) + R"(,"error":)" + std::string(error) + "}";
}

// Holds a headless app, a fake service and the download state. The plugin asks for the service
// through a callback that reads the member on each call, so a test may replace service and the
// same plugin uses the new one.
class Download : public ::testing::Test {
 protected:
  testing::AppFixture shell;
  std::shared_ptr<FakeUpdateService> service = std::make_shared<FakeUpdateService>();
  std::shared_ptr<UpdaterDownloadState> state = std::make_shared<UpdaterDownloadState>();
  std::shared_ptr<jorvabel::updater::UpdaterPlugin> plugin;

  Download() {
    // Shrinks the pause between attempts so that the retry cases finish quickly.
    state->backoff_unit = std::chrono::milliseconds(1);
    plugin = std::make_shared<jorvabel::updater::UpdaterPlugin>(
        [this](std::chrono::milliseconds) -> jorvabel::updater::Outcome<std::shared_ptr<jorvabel::updater::UpdateService>> {
          return service;
        });
  }

  Reply start(std::string version, std::string rid) { return start_download(*shell.app, state, plugin, version, rid); }

  // The update-download payloads so far, in order.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& [name, payload] : shell.events->events())
      if (name == "jorvabel://update-download") out.push_back(payload);
    return out;
  }
  std::vector<std::string> events_of(std::string_view rid) const {
    std::vector<std::string> out;
    // The closing quote is part of the search, so "r1" doesn't match an id such as "r10".
    for (auto& e : events())
      if (e.find(std::string("\"requestId\":\"") + std::string(rid) + "\"") != std::string::npos) out.push_back(e);
    return out;
  }
  // Waits for `rid`'s outcome ("finished" or "error").
  bool ended(std::string_view rid) const {
    // Any event of this request that isn't progress counts as its outcome.
    return testing::wait_until([&] {
      for (auto& e : events_of(rid))
        if (e.find("\"kind\":\"progress\"") == std::string::npos) return true;
      return false;
    });
  }
  // The outcome event alone doesn't show that the task has left the shared state, so this waits
  // until both the task and the active request are gone. A poisoned lock gives no guard and never
  // counts as idle.
  bool idle() {
    return testing::wait_until([&] {
      auto g = state->state.lock();
      return g && !(*g)->task && !(*g)->active_request_id;
    });
  }
};

TEST(TransientNetworkError, ClassifiesTheServicesTexts) {
  struct Case {
    const char* text;
    bool transient;
  };
  // Only some server errors count as transient: 504 and 408 do, 503 does not. A text about
  // signatures or verification stays permanent even when it also contains "network" or
  // "connection", so a rejected package is not fetched again.
  const Case cases[] = {
      {"error sending request for url (https://jorvabel.app/latest.json): Could not resolve host: jorvabel.app", true},
      {"error decoding response body: transfer closed with 1000 bytes remaining to read", true},
      {"HTTP status server error (504 Gateway Timeout)", true},
      {"HTTP status client error (408 Request Timeout)", true},
      {"HTTP status server error (503 Service Unavailable)", false},
      {"HTTP status client error (404 Not Found)", false},
      {"update address is not https", false},
      {"update manifest is larger than 1048576 bytes", false},
      {"update package is larger than 268435456 bytes", false},
      {"update manifest is invalid: not JSON (line 1 column 1)", false},
      {"update package is not a Linux x86-64 executable", false},
      {"signature verification failed: the signature does not match the package", false},
      {"Signature network error", false},
      {"verification of the connection", false},
      {"UPDATE_CHANGED", false},
      {"operation timed out", true},
      {"Connection refused", true},
      {"connreset", true},
      {"Connection reset by peer", true},
      {"unexpected EOF", true},
      {"os error 104", true},
      {"TLS handshake failed", true},
      {"the dns lookup", true},
      {"something else", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_transient_network_error(c.text), c.transient) << c.text;
}

TEST(DownloadPercent, NeverOverflowsAndNeverReaches100) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // An unknown length and a length of zero both give no percentage, which also avoids dividing by
  // zero.
  EXPECT_EQ(download_percent(10, std::nullopt), std::nullopt);
  EXPECT_EQ(download_percent(10, 0), std::nullopt);
  EXPECT_EQ(download_percent(400, 1000), 40);
  // A full transfer is held at 99, because 100 is kept for the finished event.
  EXPECT_EQ(download_percent(1000, 1000), 99);
  EXPECT_EQ(download_percent(2000, 1000), 99);
  // Multiplying this count by 100 would overflow 64 bits, yet the result must still be 99. Half of
  // the maximum is just under 50 percent and rounds down to 49.
  EXPECT_EQ(download_percent(kMax - 5, kMax), 99);
  EXPECT_EQ(download_percent(kMax / 2, kMax), 49);
}

TEST_F(Download, ProgressPerChunkThenFinishedAndThePackageInstalls) {
  service->on_download = [](const auto&, const auto& chunk, const auto&) {
    // Each call gives the size of one piece, not a running total: 400, 800 and 1000 of 1000 are
    // reported as 40, 80 and 99. The first progress event, with a null percent, is sent before any
    // piece arrives.
    chunk(400, 1000);
    chunk(400, 1000);
    chunk(200, 1000);
    return jorvabel::updater::Outcome<jorvabel::updater::Bytes>(jorvabel::updater::Bytes(1000, 7));
  };
  EXPECT_EQ(start("0.13.1", "r1").json, "null");
  ASSERT_TRUE(ended("r1"));
  EXPECT_EQ(events(), (std::vector<std::string>{event("r1", "progress"), event("r1", "progress", "40"),
                                                event("r1", "progress", "80"), event("r1", "progress", "99"),
                                                event("r1", "finished", "100")}));
  ASSERT_TRUE(idle());
  std::size_t installed = 0;
  service->on_install = [&](const auto&, std::span<const std::uint8_t> p) {
    installed = p.size();
    return jorvabel::updater::Outcome<void>();
  };
  // Asking for a version other than the stored one is refused but leaves the package in place, so
  // the next call can still install it.
  EXPECT_EQ(install_download(*state, *plugin, "0.13.2").json, R"("UPDATE_CHANGED")");
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, "null");
  EXPECT_EQ(installed, 1000u);
  // A successful install uses the package up.
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, R"("UPDATE_NOT_DOWNLOADED")");
}

TEST_F(Download, ChunksWithoutALengthReportNull) {
  service->on_download = [](const auto&, const auto& chunk, const auto&) {
    // Neither an absent nor a zero length can give a percentage. With the opening event that makes
    // three progress events with null, yet the finished event still says 100.
    chunk(5, std::nullopt);
    chunk(5, 0);
    return jorvabel::updater::Outcome<jorvabel::updater::Bytes>(jorvabel::updater::Bytes(10, 1));
  };
  start("0.13.1", "r1");
  ASSERT_TRUE(ended("r1"));
  EXPECT_EQ(events(), (std::vector<std::string>{event("r1", "progress"), event("r1", "progress"),
                                                event("r1", "progress"), event("r1", "finished", "100")}));
}

TEST_F(Download, OutcomesOfFailedAttempts) {
  struct Case {
    const char* name;
    std::vector<std::string> failures;  // of the checks, in order; "" succeeds
    std::string outcome;
    int checks;
  };
  const std::string sending = "error sending request for url (https://x): Connection refused";
  // A download makes at most three attempts: two transient failures and a success give three
  // checks, and a third failure is final and reported with its own text. Permanent errors, another
  // version, no update at all and an exception each end it after one check.
  const Case cases[] = {
      {"transient twice", {sending, sending, ""}, event("r1", "finished", "100"), 3},
      {"transient thrice", {sending, sending, sending}, event("r1", "error", "null", "\"" + sending + "\""), 3},
      {"gateway timeout retried", {"HTTP status server error (504 Gateway Timeout)", ""}, event("r1", "finished", "100"), 2},
      {"503 not retried", {"HTTP status server error (503 Service Unavailable)"},
       event("r1", "error", "null", R"j("HTTP status server error (503 Service Unavailable)")j"), 1},
      {"other version", {"0.13.2"}, event("r1", "error", "null", R"("UPDATE_CHANGED")"), 1},
      {"no update", {"none"}, event("r1", "error", "null", R"("UPDATE_CHANGED")"), 1},
      {"thrown", {"throw"}, event("r1", "error", "null", R"("the service broke")"), 1},
  };
  for (const auto& c : cases) {
    // Each row gets its own app and event list by swapping them in; the previous ones go when
    // fresh leaves scope. state and plugin carry over from row to row.
    testing::AppFixture fresh;
    std::swap(shell.events, fresh.events);
    std::swap(shell.app, fresh.app);
    service = std::make_shared<FakeUpdateService>();
    std::size_t call = 0;
    service->on_check = [&]() -> jorvabel::updater::Outcome<std::optional<jorvabel::updater::UpdateDescription>> {
      // Takes the entries in order and stays on the last one, so an attempt too many shows up as a
      // wrong count of checks instead of an out-of-range access.
      std::string f = c.failures.at(std::min(call++, c.failures.size() - 1));
      if (f.empty()) return offered("0.13.1");
      if (f == "none") return std::optional<jorvabel::updater::UpdateDescription>{};
      if (f == "throw") throw std::runtime_error("the service broke");
      if (f.starts_with("0.")) return offered(f);
      return std::unexpected(f);
    };
    start("0.13.1", "r1");
    ASSERT_TRUE(ended("r1")) << c.name;
    EXPECT_EQ(events().back(), c.outcome) << c.name;
    EXPECT_EQ(service->checks, c.checks) << c.name;
    // The callback refers to locals of this round, so the task must have ended before the round
    // does.
    ASSERT_TRUE(idle()) << c.name;
    // Installing also uses up the package of a finished row, so it can't satisfy a later row that
    // expects none.
    EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json,
              c.outcome.find("finished") != std::string::npos ? "null" : R"("UPDATE_NOT_DOWNLOADED")")
        << c.name;
  }
}

TEST_F(Download, ASecondStartCancelsTheFirstBeforeAnyOfItsEvents) {
  // The transfer may still be leaving the gate when the test body ends, so it
  // shares the gate and the counter rather than borrowing them.
  auto held = std::make_shared<Gate>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  service->on_download = [held, calls](const auto&, const auto& chunk, const auto&) {
    // The first transfer is held at the gate and later returns one byte; the next one passes
    // straight through and returns two. The package size thus tells at the end whose bytes were
    // kept.
    if (++*calls == 1) {
      held->pass();
      return jorvabel::updater::Outcome<jorvabel::updater::Bytes>(jorvabel::updater::Bytes{1});
    }
    chunk(2, 2);
    return jorvabel::updater::Outcome<jorvabel::updater::Bytes>(jorvabel::updater::Bytes{2, 2});
  };
  start("0.13.1", "r1");
  ASSERT_TRUE(held->wait_entered());
  start("0.13.1", "r2");
  // Remembered instead of asserted at once, so that the gate is released even if r2 never ends and
  // the first transfer isn't left blocked.
  const bool r2_ended = ended("r2");
  // Only now may r1 return its byte, when r2 has already finished. The late result must neither
  // replace the stored package nor send another event.
  held->release();
  ASSERT_TRUE(r2_ended);
  ASSERT_TRUE(idle());
  shell.app->runtime().shutdown();  // r1's task has returned too: nothing more can come
  // r1's one outcome is its cancellation, sent before anything of r2.
  auto all = events();
  auto cancelled = std::ranges::find(all, event("r1", "error", "null", R"("UPDATE_CANCELLED")"));
  auto first_r2 = std::ranges::find_if(all, [](auto& e) { return e.find("\"r2\"") != std::string::npos; });
  ASSERT_NE(cancelled, all.end());
  // Compares positions in the full event list: the cancellation has to stand before the first
  // event of r2.
  EXPECT_LT(cancelled - all.begin(), first_r2 - all.begin());
  auto r1 = events_of("r1");
  // Counts the events of r1 that aren't progress; a second outcome from the late task would make
  // it two.
  EXPECT_EQ(std::ranges::count_if(r1, [](auto& e) { return e.find("progress") == std::string::npos; }), 1);
  EXPECT_EQ(events_of("r2").back(), event("r2", "finished", "100"));
  std::size_t size = 0;
  service->on_install = [&](const auto&, std::span<const std::uint8_t> p) {
    size = p.size();
    return jorvabel::updater::Outcome<void>();
  };
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, "null");
  // Two bytes mean the package of r2; the one byte of r1 was dropped.
  EXPECT_EQ(size, 2u);
}

TEST_F(Download, ATaskDoneBeforeTheStartLocksAgainKeepsItsPackage) {
  // The hook runs inside start_download, after the task is spawned and before the lock is taken
  // again. Waiting there for the outcome forces the order in which the task finishes first.
  state->after_spawn = [&] { ASSERT_TRUE(ended("r1")); };
  start("0.13.1", "r1");
  EXPECT_EQ(events().back(), event("r1", "finished", "100"));
  {
    auto g = state->state.lock();
    ASSERT_TRUE(g);
    // The start must not store the handle of a task that is already done, or the state would look
    // busy for good; nor may it clear the package that the task left.
    EXPECT_FALSE((*g)->task);
    EXPECT_TRUE((*g)->downloaded);
  }
  auto before = events().size();
  EXPECT_EQ(cancel_download(*shell.app, *state).json, "null");
  EXPECT_EQ(events().size(), before);  // nothing ran: no event, the package stays
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, "null");
}

TEST_F(Download, CancelAndDiscard) {
  Gate held;
  service->on_download = [&](const auto&, const auto&, const jorvabel::updater::CancelToken& cancel) {
    held.pass();
    // The test cancels before it releases the gate, so the transfer is bound to see the token set
    // here.
    EXPECT_TRUE(cancel.cancelled());
    return jorvabel::updater::Outcome<jorvabel::updater::Bytes>(std::unexpected(std::string("download cancelled")));
  };
  start("0.13.1", "r1");
  ASSERT_TRUE(held.wait_entered());
  EXPECT_EQ(cancel_download(*shell.app, *state).json, "null");
  held.release();
  ASSERT_TRUE(idle());
  shell.app->runtime().shutdown();  // the task has ended: nothing more can come
  // The cancel call itself sends the one error event. The text with which the transfer fails
  // afterwards, "download cancelled", must not appear as a second one.
  EXPECT_EQ(events(), (std::vector<std::string>{event("r1", "progress"),
                                                event("r1", "error", "null", R"("UPDATE_CANCELLED")")}));
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, R"("UPDATE_NOT_DOWNLOADED")");
}

TEST_F(Download, DiscardDropsThePackageAndInstallFailuresKeepIt) {
  start("0.13.1", "r1");
  ASSERT_TRUE(ended("r1"));
  ASSERT_TRUE(idle());
  int attempts = 0;
  service->on_install = [&](const auto&, auto) -> jorvabel::updater::Outcome<void> {
    // Only the first attempt fails. The second succeeds without a new download, which shows that a
    // failed install keeps the package.
    if (++attempts == 1) return std::unexpected(std::string("install location is not writable: /x: Permission denied"));
    return {};
  };
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, R"j("install location is not writable: /x: Permission denied")j");
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, "null");

  // The successful install used up the first package, so a second download provides one to
  // discard.
  start("0.13.1", "r2");
  ASSERT_TRUE(ended("r2"));
  ASSERT_TRUE(idle());
  EXPECT_EQ(discard_download(*state).json, "null");
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, R"("UPDATE_NOT_DOWNLOADED")");
}

TEST_F(Download, AnotherVersionStoredDuringAnInstallStays) {
  start("0.13.1", "r1");
  ASSERT_TRUE(ended("r1"));
  ASSERT_TRUE(idle());
  // Runs a whole download of 0.13.2 while the install of 0.13.1 is still in progress. This can
  // finish only if the install doesn't hold the state lock while the service works.
  service->on_install = [&](const auto&, auto) {
    service->on_check = [] {
      return jorvabel::updater::Outcome<std::optional<jorvabel::updater::UpdateDescription>>(offered("0.13.2"));
    };
    start("0.13.2", "r2");
    EXPECT_TRUE(ended("r2"));
    EXPECT_TRUE(idle());
    return jorvabel::updater::Outcome<void>();
  };
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, "null");
  // Replaced so that the second install doesn't start another download from within.
  service->on_install = [](const auto&, auto) { return jorvabel::updater::Outcome<void>(); };
  // The first install may clear only the version it installed; the newer package stored meanwhile
  // must still be there.
  EXPECT_EQ(install_download(*state, *plugin, "0.13.2").json, "null");
}

TEST_F(Download, TheProgramsEndStopsATaskInFlightWithoutAnEvent) {
  // stop_update_work receives only the app, so the state and the plugin have to be registered
  // there for it to reach them.
  shell.app->states().manage(state, "commands::updater::UpdaterDownloadState");
  shell.app->states().manage(plugin, "updater::UpdaterPlugin");
  Gate entered;
  service->on_download = [&](const auto&, const auto&, const jorvabel::updater::CancelToken& cancel) {
    entered.pass();
    // Stays in flight until the token is set, checking it every 10 ms; without a cancel the
    // shutdown below would wait on this task.
    while (!cancel.wait_for(std::chrono::milliseconds(10))) {
    }
    return jorvabel::updater::Outcome<jorvabel::updater::Bytes>(std::unexpected(std::string("download cancelled")));
  };
  entered.release();  // pass() returns at once; the transfer then waits for its cancel
  start("0.13.1", "r1");
  ASSERT_TRUE(entered.wait_entered());
  stop_update_work(*shell.app);
  EXPECT_TRUE(plugin->closing().cancelled());
  shell.app->runtime().shutdown();  // returns: the task has ended
  // Only the opening progress event is there: unlike a cancel by request, the program's end sends
  // no UPDATE_CANCELLED.
  EXPECT_EQ(events(), std::vector<std::string>{event("r1", "progress")});
}

TEST_F(Download, APoisonedLockAnswersItsText) {
  try {
    // The exception leaves the block while the guard is held, and the guard's destruction during
    // unwinding marks the lock as poisoned. The catch is empty because the poisoning is all that
    // is wanted.
    auto guard = state->state.lock();
    throw std::runtime_error("a body failed");
  } catch (const std::runtime_error&) {
  }
  const std::string text = R"("updater state lock poisoned")";
  // Each of the four entry points has to answer with this text instead of throwing, and a start
  // refused this way sends no event.
  EXPECT_EQ(start("0.13.1", "r1").json, text);
  EXPECT_EQ(cancel_download(*shell.app, *state).json, text);
  EXPECT_EQ(discard_download(*state).json, text);
  EXPECT_EQ(install_download(*state, *plugin, "0.13.1").json, text);
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace jorvabel::commands::updater
