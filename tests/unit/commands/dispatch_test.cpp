/*
 * Sends calls by name through a table of small echo commands and checks the JSON that comes back.
 * A row pulls its arguments out of the call in declared order, runs its body and hands one Reply
 * to a callback: sync rows before dispatch_command returns, async rows later from a task. The
 * cases cover argument refusals, managed state, exact names, application errors and panics. Most
 * tests build a fresh app and table, so state registered in one doesn't reach another.
 */
#include "commands/dispatch.h"

#include <future>
#include <optional>

#include <gtest/gtest.h>

#include "support/log.h"
#include "unit/runtime/app_fixture.h"

namespace jorvabel {
namespace {

using namespace commands;

// State type for the rows that take managed state; its value shows whether the registered object
// reached the body.
struct Flag {
  bool on = false;
};

// The text must be valid JSON, since the parse result is dereferenced unchecked. The last field is
// the calling window's label, which the "window" row echoes.
Call call(std::string name, std::string args_json) {
  return {std::move(name), *support::json::parse(args_json), "main"};
}

// A table of rows shaped like the real ones, with bodies that echo inputs.
CommandTable echo_table() {
  CommandTable t;
  t.add(sync_row(
      "page", [](runtime::App&, std::string id, std::uint32_t size) { return Reply::value(to_json_text(id + ":" + std::to_string(size))); },
      Arg<std::string>{"id"}, Arg<std::uint32_t>{"pageSize"}));
  // A missing argument and an explicit null both arrive as nullopt, and the body answers "absent"
  // so the tests can tell that from false.
  t.add(sync_row(
      "opt", [](runtime::App&, std::optional<bool> b) { return Reply::value(b ? to_json_text(*b) : "\"absent\""); },
      OptArg<bool>{"plainText"}));
  // The state comes before the id in the row, so a call lacking both is refused for the state.
  t.add(sync_row(
      "stateful", [](runtime::App&, Flag& f, std::string) { return Reply::value(to_json_text(f.on)); },
      Shared<Flag>{}, Arg<std::string>{"id"}));
  // Unlike Shared, an unregistered state gives the body a null pointer here instead of a refusal.
  t.add(sync_row("maybe", [](runtime::App&, std::shared_ptr<Flag> f) { return Reply::value(f ? "1" : "null"); },
                 MaybeShared<Flag>{}));
  t.add(sync_row("window", [](runtime::App&, std::string w) { return Reply::value(to_json_text(w)); },
                 CallingWindow{}));
  t.add(sync_row("fails", [](runtime::App&) { return reply(error::Result<void>(std::unexpected(error::AppError::not_found()))); }));
  t.add(sync_row("panics", [](runtime::App&) -> Reply { throw runtime::Panic("boom"); }));
  // The id is captured by value in the inner job, which runs apart from this body. The exclamation
  // mark shows that the answer went through that job.
  t.add(async_row("later", [](runtime::App& app, std::string id) {
    auto v = runtime::run_blocking(app.runtime(), [id] { return id + "!"; });
    return reply(v);
  }, Arg<std::string>{"id"}));
  // The panic starts inside the blocking job, not in the row's body, so it has to travel back
  // through run_blocking to become an answer.
  t.add(async_row("job_panics", [](runtime::App& app) {
    return reply(runtime::run_blocking(app.runtime(), []() -> int { throw runtime::Panic("in job"); }));
  }));
  return t;
}

// The callback writes to a local by reference, which works because a sync row answers before
// dispatch_command returns. A late or missing answer fails the second expectation.
Reply run_sync(testing::AppFixture& f, const CommandTable& t, Call c) {
  std::optional<Reply> answer;
  bool handled = dispatch_command(*f.app, t, std::move(c), [&](Reply r) { answer = std::move(r); });
  EXPECT_TRUE(handled);
  EXPECT_TRUE(answer.has_value());
  return answer.value_or(Reply{});
}

// Blocks on the future until the row's task has answered. The promise takes a single value, so a
// second answer to the same call would throw.
Reply run_async(testing::AppFixture& f, const CommandTable& t, Call c) {
  std::promise<Reply> answer;
  EXPECT_TRUE(dispatch_command(*f.app, t, std::move(c), [&](Reply r) { answer.set_value(std::move(r)); }));
  return answer.get_future().get();
}

TEST(Dispatch, ArgumentsAreTakenInOrderWithTheShellsTexts) {
  testing::AppFixture f;
  auto t = echo_table();
  struct Case {
    const char* name;
    const char* args;
    bool ok;
    // The "page" rows probe the edges of u32: 4294967295 passes, one more or -1 is refused. When
    // the id is missing and pageSize is also wrong, the id is reported, because taking arguments
    // stops at the first one that fails.
    const char* json;
  } cases[] = {
      {"page", R"({"id":"a","pageSize":4294967295})", true, R"("a:4294967295")"},
      {"page", R"({"id":"a","pageSize":4294967296})", false,
       R"("invalid args `pageSize` for command `page`: invalid value: integer `4294967296`, expected u32")"},
      {"page", R"({"id":"a","pageSize":-1})", false,
       R"("invalid args `pageSize` for command `page`: invalid value: integer `-1`, expected u32")"},
      {"page", R"({})", false, R"("invalid args `id` for command `page`: command page missing required key id")"},
      {"page", R"({"id":null,"pageSize":1})", false,
       R"("invalid args `id` for command `page`: invalid type: null, expected a string")"},
      {"page", R"({"pageSize":"x","extra":1})", false,
       R"("invalid args `id` for command `page`: command page missing required key id")"},
      {"opt", R"({})", true, R"("absent")"},
      {"opt", R"({"plainText":null})", true, R"("absent")"},
      {"opt", R"({"plainText":true})", true, "true"},
      {"stateful", R"({})", false,
       R"("state not managed for field `state` on command `stateful`: the state has not been registered")"},
      {"maybe", R"({})", true, "null"},
      {"window", R"({})", true, R"("main")"},
  };
  support::log::ScopedCapture log;
  for (const auto& c : cases) {
    auto r = run_sync(f, t, call(c.name, c.args));
    EXPECT_EQ(r.ok, c.ok) << c.name << " " << c.args;
    EXPECT_EQ(r.json, c.json) << c.name << " " << c.args;
  }
  EXPECT_TRUE(log.lines().empty()) << "the shell's refusals write no log line";
}

TEST(Dispatch, RegisteredStateReachesTheBody) {
  testing::AppFixture f;
  auto t = echo_table();
  // The same two rows refuse or answer null while no Flag is registered; here both see the object.
  f.app->states().manage(std::make_shared<Flag>(Flag{true}), "Flag");
  EXPECT_EQ(run_sync(f, t, call("stateful", R"({"id":"x"})")).json, "true");
  EXPECT_EQ(run_sync(f, t, call("maybe", "{}")).json, "1");
}

TEST(Dispatch, NamesMatchExactly) {
  testing::AppFixture f;
  auto t = echo_table();
  // Neither case nor surrounding spaces are forgiven. For an unknown name dispatch_command returns
  // false and must leave the callback alone, so the caller has to produce the not-found text.
  for (const char* name : {"Page", "pagE", "page ", " page", ""}) {
    EXPECT_FALSE(dispatch_command(*f.app, t, call(name, "{}"), [](Reply) { ADD_FAILURE() << "answered"; }));
  }
  EXPECT_EQ(not_found_text("Page"), "Command Page not found");
}

TEST(Dispatch, AnAppErrorAnswersItsCodeAndLogsOneLine) {
  testing::AppFixture f;
  auto t = echo_table();
  support::log::ScopedCapture log;
  auto r = run_sync(f, t, call("fails", "{}"));
  EXPECT_FALSE(r.ok);
  // The page gets the code alone; the log line is where the failure is recorded.
  EXPECT_EQ(r.json, R"({"code":"NOT_FOUND"})");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("IPC error NOT_FOUND"), std::string::npos);
}

TEST(Dispatch, PanicsBecomePlatformErrorsAndTheDispatcherGoesOn) {
  testing::AppFixture f;
  auto t = echo_table();
  support::log::ScopedCapture log;
  // The order matters: a panic in a body, then one in a job, then an ordinary call on the same app
  // to show that dispatching still works.
  EXPECT_EQ(run_sync(f, t, call("panics", "{}")).json, R"({"code":"PLATFORM_ERROR"})");
  EXPECT_EQ(run_async(f, t, call("job_panics", "{}")).json, R"({"code":"PLATFORM_ERROR"})");
  EXPECT_EQ(run_async(f, t, call("later", R"({"id":"a"})")).json, R"("a!")");
  int panic_lines = 0;
  for (const auto& line : log.lines())
    if (line.find("[jorvabel_lib][ERROR] panic at ") != std::string::npos) ++panic_lines;
  // One line for each of the two panics; the call to "later" adds none.
  EXPECT_EQ(panic_lines, 2);
}

TEST(Dispatch, AsyncRowsRefuseArgumentsFromTheirTask) {
  testing::AppFixture f;
  auto t = echo_table();
  // The name is known, so dispatch_command still returns true. The refusal comes through the
  // callback like any other answer.
  auto r = run_async(f, t, call("later", "{}"));
  EXPECT_EQ(r.json, R"("invalid args `id` for command `later`: command later missing required key id")");
}

}  // namespace
}  // namespace jorvabel
