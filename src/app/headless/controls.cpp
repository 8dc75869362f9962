// The control verbs: the outside world acting on the fakes. Verbs that touch
// window, focus, hotkey or tray state run on the main thread, in input order
// with the command calls; bg_* run on a blocking-pool thread.
#include <chrono>
#include <functional>
#include <map>
#include <thread>


#include "commands/reply.h"
#include "headless/driver.h"
#include "runtime/runtime.h"
#include "state/app_state.h"
#include "state/hotkey_recording_state.h"
#include "support/crypto.h"
#include "updater/plugin.h"
#include "window/lifecycle/panel_lifecycle_state.h"
#include "window/panel_states.h"
#include "window/panels.h"

namespace jorvabel::headless_driver {

namespace {

using support::json::Object;
using support::json::Value;
using support::json::array_of;

// A missing member and one of another type both give nullopt, so callers treat {"window": 5} like
// a line without "window".
std::optional<std::string> text_member(const Object& line, std::string_view key) {
  const auto* v = member(line, key);
  if (v == nullptr || v->string() == nullptr) return std::nullopt;
  return *v->string();
}

// nullopt is kept apart from false, because false is a real request in some verbs: "focused":
// false takes the focus away, while a missing or non-boolean "focused" is a bad line.
std::optional<bool> bool_member(const Object& line, std::string_view key) {
  const auto* v = member(line, key);
  if (v == nullptr || v->boolean() == nullptr) return std::nullopt;
  return *v->boolean();
}

// A JSON number may be held as a double, a signed or an unsigned integer; all three are widened,
// so 10 and 10.0 both give 10.0. Integers beyond 2^53 may be rounded on the way.
std::optional<double> number(const Value* v) {
  if (v == nullptr) return std::nullopt;
  if (const auto* d = std::get_if<double>(&v->data)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v->data)) return static_cast<double>(*i);
  if (const auto* u = std::get_if<std::uint64_t>(&v->data)) return static_cast<double>(*u);
  return std::nullopt;
}

// All or nothing: {"x": 5} gives nullopt, not a point with y at 0.
std::optional<platform::Point> point(const Value* v) {
  if (v == nullptr || v->object() == nullptr) return std::nullopt;
  auto x = number(member(*v->object(), "x"));
  auto y = number(member(*v->object(), "y"));
  if (!x || !y) return std::nullopt;
  return platform::Point{*x, *y};
}

// Needs all four members, as point needs its two. The keys are the ones rect_json writes, so a
// frame taken from an inspect answer can be sent back in a screens line.
std::optional<platform::Rect> rect(const Value* v) {
  if (v == nullptr || v->object() == nullptr) return std::nullopt;
  const auto& o = *v->object();
  auto x = number(member(o, "x"));
  auto y = number(member(o, "y"));
  auto w = number(member(o, "width"));
  auto h = number(member(o, "height"));
  if (!x || !y || !w || !h) return std::nullopt;
  return platform::Rect{*x, *y, *w, *h};
}

Value rect_json(const platform::Rect& r) {
  return Object{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

// Answers at once on the calling thread, with nothing posted. It returns void like the verb
// functions, so they can answer and leave in one return statement.
void bad_line(Driver& d, const std::string& id, std::string_view what) {
  d.out().err(id, commands::to_json_text(std::string(what)));
}

// Runs `body` on the main thread and answers its JSON (an error text when it
// answers a string starting with "!").
void on_main_thread(Driver& d, const std::string& id, std::function<Value()> body) {
  // The job runs after the verb function has returned, so id and body are owned by it. Only the
  // driver is held by reference and has to outlive the queued jobs.
  auto posted = d.app().post([&d, id, body = std::move(body)] {
    Value answer = body();
    // "!unknown window x" is answered as the error "unknown window x". A body must therefore not
    // use a leading "!" in an ordinary text answer.
    if (const auto* text = answer.string(); text && text->starts_with("!")) {
      d.out().err(id, commands::to_json_text(text->substr(1)));
    } else {
      d.out().ok(id, support::json::write(answer));
    }
  });
  // A refused post means the job will not run, so this error is the line's only answer.
  if (!posted) d.out().err(id, commands::to_json_text(posted.error().text()));
}

// Serves both "fail" and "unfail", which differ only in `on`. A missing "text" becomes "injected
// failure".
void fail(Driver& d, const std::string& id, const Object& line, bool on) {
  auto service = text_member(line, "service");
  auto operation = text_member(line, "operation");
  if (!service || !operation) return bad_line(d, id, "fail needs \"service\" and \"operation\"");
  std::string message = text_member(line, "text").value_or("injected failure");
  // Switching in a main-thread job keeps input order: commands queued by earlier lines still run
  // with the old setting, and those queued by later lines see the new one.
  on_main_thread(d, id, [&d, service = *service, operation = *operation, message, on]() -> Value {
    if (auto problem = switch_failure(d.fakes(), service, operation, message, on)) return Value("!" + *problem);
    return nullptr;
  });
}

void focus(Driver& d, const std::string& id, const Object& line) {
  auto window = text_member(line, "window");
  auto focused = bool_member(line, "focused");
  if (!window || !focused) return bad_line(d, id, "focus needs \"window\" and \"focused\"");
  on_main_thread(d, id, [&d, window = *window, focused = *focused]() -> Value {
    // The window is looked up inside the job and not while the line is parsed, so main-thread work
    // queued before it has already had its effect.
    if (!d.fakes().windows->headless(window)) return Value("!unknown window " + window);
    return d.fakes().windows->set_focus(window, focused);
  });
}

// One line sends one state, so a full key stroke takes two: "pressed", then "released". Without
// "state" the chord is pressed.
void hotkey(Driver& d, const std::string& id, const Object& line) {
  auto chord = text_member(line, "chord");
  auto state = text_member(line, "state").value_or("pressed");
  if (!chord || (state != "pressed" && state != "released"))
    return bad_line(d, id, "hotkey needs \"chord\" and \"state\" (pressed or released)");
  auto hk_state = state == "pressed" ? platform::HotkeyState::Pressed : platform::HotkeyState::Released;
  on_main_thread(d, id, [&d, chord = *chord, hk_state]() -> Value { return d.fakes().hotkeys->send(chord, hk_state); });
}

// Each member has a default: a line with nothing but the verb is a left click with the button
// state "up". An unknown word is refused, not replaced by the default.
void tray(Driver& d, const std::string& id, const Object& line) {
  using Event = platform::StatusItemEvent;
  static const std::map<std::string, Event::Kind, std::less<>> kinds = {{"click", Event::Kind::Click},
                                                                        {"double_click", Event::Kind::DoubleClick},
                                                                        {"enter", Event::Kind::Enter},
                                                                        {"move", Event::Kind::Move},
                                                                        {"leave", Event::Kind::Leave}};
  static const std::map<std::string, platform::PointerButton, std::less<>> buttons = {
      {"left", platform::PointerButton::Left},
      {"right", platform::PointerButton::Right},
      {"middle", platform::PointerButton::Middle}};
  Event event;
  auto kind = kinds.find(text_member(line, "kind").value_or("click"));
  auto button = buttons.find(text_member(line, "button").value_or("left"));
  auto state = text_member(line, "state").value_or("up");
  // This test must come before the iterators are dereferenced below, since a failed look-up leaves
  // them at end().
  if (kind == kinds.end() || button == buttons.end() || (state != "up" && state != "down"))
    return bad_line(d, id, "tray needs kind (click, double_click, enter, move, leave), button (left, right, "
                           "middle) and state (down, up)");
  event.kind = kind->second;
  event.button = button->second;
  event.state = state == "up" ? platform::ButtonState::Up : platform::ButtonState::Down;
  // Without a complete "position" the event keeps its initial one, whereas the icon rectangle is
  // assigned either way and is empty when "rect" is missing or incomplete.
  if (auto p = point(member(line, "position"))) event.position = *p;
  event.icon_rect = rect(member(line, "rect"));
  on_main_thread(d, id, [&d, event]() -> Value { return d.fakes().status_item->send(event); });
}

// The whole line is parsed before anything is posted, so one bad screen leaves the earlier set-up
// untouched. An empty list is accepted and stands for no screens, as long as "main" is null or
// absent.
void screens(Driver& d, const std::string& id, const Object& line) {
  std::vector<platform::Screen> list;
  if (const auto* v = member(line, "screens"); v && v->array()) {
    for (const auto& s : *v->array()) {
      if (!s.object()) return bad_line(d, id, "each screen is an object");
      auto frame = rect(member(*s.object(), "frame"));
      auto visible = rect(member(*s.object(), "visible_frame"));
      if (!frame) return bad_line(d, id, "each screen needs a \"frame\"");
      // Only "frame" is required. A screen given just as 1920 by 1080 at 0, 0 gets the same
      // rectangle as its visible frame and a scale factor of 1.0.
      list.push_back({*frame, visible.value_or(*frame), number(member(*s.object(), "scale_factor")).value_or(1.0)});
    }
  } else {
    return bad_line(d, id, "screens needs a \"screens\" list");
  }
  std::optional<std::size_t> main;
  if (const auto* m = member(line, "main"); m && !m->is_null()) {
    // The limit is the last valid index: with two screens, 0 and 1 pass and 2 is refused. For an
    // empty list size() - 1 would wrap round to a huge number, so the limit is 0 there and the
    // empty() test below refuses the index.
    auto index = m->as_unsigned(list.size() == 0 ? 0 : list.size() - 1);
    if (!index || list.empty()) return bad_line(d, id, "\"main\" must index a screen or be null");
    main = static_cast<std::size_t>(*index);
  }
  auto pointer = point(member(line, "pointer"));
  on_main_thread(d, id, [&d, list, main, pointer]() -> Value {
    // Screens and pointer change in one job, so no other main-thread job runs between the two.
    // Without "pointer" the old position stays.
    d.fakes().screens->set_screens(list, main);
    if (pointer) d.fakes().screens->set_pointer(*pointer);
    return nullptr;
  });
}

void block_main(Driver& d, const std::string& id, const Object& line) {
  // Zero is valid and just passes through the queue. While the thread sleeps, jobs posted by later
  // lines wait behind it, but verbs that answer on the calling thread, such as activation or
  // keys_posted, still go through.
  auto ms = member(line, "ms") ? member(line, "ms")->as_unsigned(600'000) : std::nullopt;
  if (!ms) return bad_line(d, id, "block_main needs \"ms\" (0 to 600000)");
  // Answers as soon as the main thread is held, then holds it.
  auto posted = d.app().post([&d, id, ms = *ms] {
    d.out().ok(id, "null");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  });
  if (!posted) d.out().err(id, commands::to_json_text(posted.error().text()));
}

// The wait for the blocking job sits in a spawned task, so the calling thread can go on to the
// next line. The outcome passes through commands::reply, which decides whether the id gets an ok
// or an error and with what JSON.
void panic_in_job(Driver& d, const std::string& id) {
  d.app().runtime().spawn([&d, id] {
    // The lambda names int as its return type only to give run_blocking a result type; its body
    // throws and yields no number.
    auto outcome = runtime::run_blocking(d.app().runtime(), []() -> int { throw runtime::Panic("panic_in_job"); });
    auto reply = commands::reply(outcome);
    if (reply.ok) {
      d.out().ok(id, reply.json);
    } else {
      d.out().err(id, reply.json);
    }
  });
}

// bg_hide / bg_show: the panel operation from a blocking-pool thread, as
// background work (the paste sequence) does it.
void from_pool(Driver& d, const std::string& id, const Object& line, bool show) {
  auto label = text_member(line, "window").value_or("main");
  // Runs beside the main thread, so the answer may come before or after those of neighbouring
  // lines. The label is copied because the line is gone by the time the job runs.
  bool started = d.app().runtime().spawn_blocking([&d, id, label, show] {
    if (show) {
      // A show is answered "null" once the call returns, as no result is read from it. The hide
      // below has an outcome, and its error text becomes the answer.
      window::show(d.app(), label);
      d.out().ok(id, "null");
      return;
    }
    auto hidden = window::hide_panel(d.app(), label, window::HideReason::Shortcut);
    if (hidden) {
      d.out().ok(id, "null");
    } else {
      d.out().err(id, commands::to_json_text(hidden.error().text()));
    }
  });
  // false means the job was not taken, so nothing else will answer this id.
  if (!started) bad_line(d, id, "the blocking pool has stopped");
}

void frontmost(Driver& d, const std::string& id, const Object& line) {
  // Stays empty when "pid" is missing or null, which sets the state of having no frontmost window.
  std::optional<platform::FrontWindow> front;
  if (const auto* pid = member(line, "pid"); pid && !pid->is_null()) {
    // Only the unsigned integer form is taken, so 12.5 or "12" is refused. The bound of 2147483647
    // lets the cast below keep the value.
    const auto* n = std::get_if<std::uint64_t>(&pid->data);
    if (n == nullptr || *n > INT32_MAX) return bad_line(d, id, "frontmost needs \"pid\" (a process id or null)");
    const auto* w = member(line, "window");
    // A missing "window" and one that is no unsigned integer both end up as window 0.
    auto window = w ? w->as_unsigned() : std::optional<std::uint64_t>(0);
    front = platform::FrontWindow{static_cast<std::int32_t>(*n), window.value_or(0)};
  }
  // The application behind it: {"name", "desktop_id"} as the desktop entry
  // look-up would find them (none when both are absent).
  std::optional<platform::AppIdentity> app;
  const auto* name = member(line, "name");
  const auto* desktop_id = member(line, "desktop_id");
  // An application needs a front window: with "pid" null, a given "name" is ignored. One of the
  // two names is enough, and the other is then left empty.
  if (front && ((name && name->string()) || (desktop_id && desktop_id->string()))) {
    app = platform::AppIdentity{desktop_id && desktop_id->string() ? *desktop_id->string() : "",
                                name && name->string() ? *name->string() : ""};
  }
  // Both values are set each time, in one job. A line without "name" and "desktop_id" therefore
  // clears the application of an earlier line and does not keep it.
  on_main_thread(d, id, [&d, front, app]() -> Value {
    d.fakes().workspace->set_frontmost(front);
    d.fakes().workspace->set_front_application(app);
    return nullptr;
  });
}

// How the next activation request turns out: {"after": N} frontmost polls,
// {"never": true}, or {"third": PID} (another application comes to front).
// A count above 32 bits or a process id above INT32_MAX is a bad line, not
// a smaller number.
void activation(Driver& d, const std::string& id, const Object& line) {
  using Script = platform::headless::HeadlessWorkspace;
  std::optional<Script::Activation> next;
  const auto* after = member(line, "after");
  const auto* third = member(line, "third");
  // The order of the branches sets the precedence: a valid "after" wins over "never", and that
  // over "third". {"after": 3} gives AfterPolls{3}; {"never": false} chooses nothing and falls
  // through to "third".
  if (const auto polls = after ? after->as_unsigned(UINT32_MAX) : std::nullopt) {
    next = Script::AfterPolls{static_cast<unsigned>(*polls)};
  } else if (const auto* never = member(line, "never"); never && never->boolean() && *never->boolean()) {
    next = Script::Never{};
  } else if (const auto pid = third ? third->as_unsigned(INT32_MAX) : std::nullopt) {
    next = Script::Third{static_cast<std::int32_t>(*pid)};
  }
  if (!next) return bad_line(d, id, "activation needs \"after\", \"never\" or \"third\"");
  // Set on the calling thread and not posted, so it holds before the next line is read, even while
  // block_main keeps the main thread busy. A command that is queued but has not yet run may meet
  // it too.
  d.fakes().workspace->script_activation(*next);
  d.out().ok(id, "null");
}

// Sets whether key events may be posted: "ready", "permission_required"
// or "unsupported".
void permission(Driver& d, const std::string& id, const Object& line) {
  const auto* value = member(line, "permission");
  const std::string* text = value ? value->string() : nullptr;
  // Stays empty unless the text matches one of the three words exactly, so a misspelt word is
  // answered as an error and the earlier permission remains.
  std::optional<platform::KeyPermission> permission;
  if (text && *text == "ready") permission = platform::KeyPermission::Ready;
  if (text && *text == "permission_required") permission = platform::KeyPermission::PermissionRequired;
  if (text && *text == "unsupported") permission = platform::KeyPermission::Unsupported;
  if (!permission) return bad_line(d, id, "permission needs \"ready\", \"permission_required\" or \"unsupported\"");
  d.fakes().keys->set_permission(*permission);
  d.out().ok(id, "null");
}

// Sets the clipboard as another program's copy does: each entry is
// {"type", "text"} or {"type", "base64"}; the change count goes up by one.
void pasteboard(Driver& d, const std::string& id, const Object& line) {
  const auto* list = member(line, "contents");
  if (list == nullptr || list->array() == nullptr) return bad_line(d, id, "pasteboard needs a \"contents\" list");
  // The entries are gathered first and handed over in one call, so a bad entry leaves the
  // clipboard as it was, and a line with several types is still a single change.
  std::vector<platform::common::TypedData> contents;
  for (const auto& entry : *list->array()) {
    if (entry.object() == nullptr) return bad_line(d, id, "each content is an object");
    auto type = text_member(*entry.object(), "type");
    auto utf8 = text_member(*entry.object(), "text");
    auto b64 = text_member(*entry.object(), "base64");
    // Equal has_value() results mean that both or neither were given; both cases are refused. An
    // empty "text" counts as given and makes an entry of zero bytes.
    if (!type || (utf8.has_value() == b64.has_value()))
      return bad_line(d, id, "each content needs \"type\" and one of \"text\" or \"base64\"");
    platform::common::TypedData data{*type, {}};
    if (utf8) {
      data.data.assign(utf8->begin(), utf8->end());
    } else {
      // Base64 carries bytes that JSON text cannot hold as they are: "AAE=" becomes the two bytes
      // 0 and 1.
      auto bytes = support::crypto::base64_decode(*b64);
      if (!bytes) return bad_line(d, id, "invalid Base64: " + bytes.error());
      data.data = std::move(*bytes);
    }
    contents.push_back(std::move(data));
  }
  d.fakes().pasteboard->set_contents(std::move(contents));
  // The count is read after the contents are set, so the answer already includes this change.
  d.out().ok(id, support::json::write(Value(d.fakes().pasteboard->change_count_now())));
}

Value pasteboard_written(Driver& d) {
  auto written = d.fakes().pasteboard->last_write();
  // null means there is no write to report; a write without contents gives an empty list.
  if (!written) return nullptr;
  // Indexed by the numeric value of Kind, so the order here must match the enum. A new kind needs
  // its name at the same position, or the index runs past the table or picks the wrong name.
  static const char* kinds[] = {"text", "rtf", "html", "png", "file_list", "raw"};
  support::json::Array list;
  for (const auto& c : *written) {
    Object entry{{"kind", Value(kinds[static_cast<int>(c.kind)])}};
    if (c.kind == platform::PasteboardContent::Kind::Raw) entry.emplace_back("type", Value(c.type));
    // The kind decides which member carries the content: "paths" for a file list, "base64" for png
    // and raw because their bytes need not be text, and "text" for text, rtf and html.
    if (c.kind == platform::PasteboardContent::Kind::FileList) {
      entry.emplace_back("paths", array_of(c.paths));
    } else if (c.kind == platform::PasteboardContent::Kind::Png || c.kind == platform::PasteboardContent::Kind::Raw) {
      entry.emplace_back("base64", Value(support::crypto::base64_encode(c.data)));
    } else {
      entry.emplace_back("text", Value(std::string(c.data.begin(), c.data.end())));
    }
    list.emplace_back(std::move(entry));
  }
  return list;
}

// Called in a main-thread job, so no other main-thread job changes windows, focus or tray halfway
// through the report. A state that is not registered is reported as null and its member is kept,
// so readers can rely on the top-level keys being there.
Value inspect(Driver& d) {
  auto& f = d.fakes();
  Object out;
  out.emplace_back("states", array_of(d.app().states().names()));
  auto lifecycle = d.app().states().get<window::lifecycle::PanelLifecycleState>();
  Object windows;
  for (const auto& w : f.windows->snapshots()) {
    Object window{{"visible", w.visible},
                  {"key", w.key},
                  {"frame", rect_json(w.frame)},
                  {"decorated", w.decorated},
                  {"panel", w.panel},
                  {"collection_behavior", w.collection_behavior},
                  {"style_mask", w.style_mask},
                  {"prevents_activation", w.prevents_activation},
                  {"webview_focused", w.webview_focused}};
    // Other windows have no "phase" member at all, and neither do these two while the lifecycle
    // state is not registered.
    if (lifecycle && (w.label == "main" || w.label == "quick"))
      window.emplace_back("phase", Value(window::lifecycle::name(lifecycle->get(w.label).phase)));
    windows.emplace_back(w.label, std::move(window));
  }
  // The guide is read from app_windows and not from the snapshots above, so it is added by hand.
  // Its key is present even when there is no guide; the value is then null.
  windows.emplace_back("permission-guide", guide_window_json(f));
  out.emplace_back("windows", std::move(windows));
  auto selection = d.app().states().get<window::QuickSelectionState>();
  // null in the answer covers two cases: the state is not registered, or nothing is selected.
  auto selected = selection ? selection->get() : std::nullopt;
  out.emplace_back("quick_selection", selected ? Value(*selected) : Value(nullptr));
  auto preview = d.app().states().get<window::PreviewState>();
  // Here null means only that the state is missing; a closed preview is false.
  out.emplace_back("preview", preview ? Value(preview->open.load()) : Value(nullptr));
  if (auto state = d.app().states().get<state::AppState>()) {
    // The target is fetched once, so the reported pid and window belong to the same target.
    auto target = state->paste_controller.target();
    out.emplace_back("paste", Object{{"generation", state->paste_controller.generation()},
                                     {"target", target ? Value(Object{{"pid", target->pid}, {"window", target->window}})
                                                       : Value(nullptr)}});
  } else {
    out.emplace_back("paste", nullptr);
  }
  auto recording = d.app().states().get<state::HotkeyRecordingState>();
  out.emplace_back("recording", recording ? Value(recording->recording.load()) : Value(nullptr));
  support::json::Array chords;
  for (const auto& held : f.hotkeys->held())
    chords.emplace_back(Object{{"chord", Value(held.chord)}, {"kind", Value(held.kind)}});
  out.emplace_back("hotkeys", std::move(chords));
  out.emplace_back("login_item", f.login_item->enabled());
  // A two-way choice: a policy other than Regular is reported as "accessory".
  out.emplace_back("activation_policy",
                   Value(f.activation->policy() == platform::ActivationPolicy::Regular ? "regular" : "accessory"));
  if (auto item = f.status_item->installed()) {
    out.emplace_back("tray", Object{{"id", Value(item->id)}, {"tooltip", Value(item->tooltip)},
                                    {"menu_on_left_click", item->menu_on_left_click}});
  } else {
    out.emplace_back("tray", nullptr);
  }
  out.emplace_back("opened", array_of(f.opener->opened()));
  out.emplace_back("haptics", f.haptics->performed());
  auto updater = d.app().states().get<updater::UpdaterPlugin>();
  out.emplace_back("update_handles", updater ? Value(updater->handle_count()) : Value(nullptr));
  return out;
}

}  // namespace

// Returns nullopt on success and the problem's text otherwise. `text` is used only when switching
// on, and only by the hotkeys and the services with a FailSwitch; the pasteboard and the workspace
// take just the on or off state.
std::optional<std::string> switch_failure(Fakes& f, std::string_view service, std::string_view operation,
                                          const std::string& text, bool on) {
  using Op = platform::headless::HeadlessPasteboard::Operation;
  bool known = false;
  if (service == "hotkeys") {
    // The hotkeys check the operation name themselves and report whether they know it. The
    // pasteboard needs a look-up first, because its operations are enum values.
    known = on ? f.hotkeys->fail(operation, text) : f.hotkeys->unfail(operation);
  } else if (service == "pasteboard") {
    static const std::map<std::string, Op, std::less<>> ops = {
        {"context", Op::Context}, {"types", Op::Types}, {"read", Op::Read}, {"write", Op::Write}};
    auto op = ops.find(operation);
    if (op != ops.end()) {
      f.pasteboard->set_failing(op->second, on);
      known = true;
    }
  } else if (service == "workspace") {
    if (operation == "activate") {
      f.workspace->fail_activation(on);
      known = true;
    }
  } else {
    // The remaining services share one kind of switch, so this chain only picks it and the call
    // after the chain serves them all.
    platform::headless::FailSwitch* sw = nullptr;
    if (service == "main" || service == "quick") {
      // A panel that does not exist leaves the switch null, so "main" is then reported as an
      // unknown service just like a misspelt name.
      if (auto w = f.windows->headless(service)) sw = &w->failures();
    } else if (service == "status_item") {
      sw = &f.status_item->failures();
    } else if (service == "login_item") {
      sw = &f.login_item->failures();
    } else if (service == "opener") {
      sw = &f.opener->failures();
    } else if (service == "activation") {
      sw = &f.activation->failures();
    } else if (service == "permission-guide") {
      sw = &f.app_windows->failures(service);
    } else if (service == "drag") {
      sw = &f.app_windows->drag_failures();
    } else if (service == "reveal") {
      sw = &f.file_manager->failures();
    } else if (service == "files") {
      sw = &f.files->failures();
    }
    if (sw == nullptr) return "unknown service " + std::string(service);
    known = on ? sw->fail(operation, text) : sw->unfail(operation);
  }
  // The service was found but not the operation: "hide" on "workspace" gives "unknown operation
  // hide of workspace".
  if (!known) return "unknown operation " + std::string(operation) + " of " + std::string(service);
  return std::nullopt;
}

// true means that the id has been or will be answered, also when the answer is a bad-line error.
// The caller adds its own error on false, so a branch that has answered must not return false.
bool run_control(Driver& d, const std::string& id, std::string_view verb, const Object& line) {
  if (verb == "focus") {
    focus(d, id, line);
  } else if (verb == "outside_click") {
    on_main_thread(d, id, [&d]() -> Value { return d.fakes().activation->outside_click(); });
  } else if (verb == "deactivate") {
    on_main_thread(d, id, [&d]() -> Value { return d.fakes().activation->deactivate(); });
  } else if (verb == "hotkey") {
    hotkey(d, id, line);
  } else if (verb == "tray") {
    tray(d, id, line);
  } else if (verb == "screens") {
    screens(d, id, line);
  } else if (verb == "fail") {
    fail(d, id, line, true);
  } else if (verb == "unfail") {
    fail(d, id, line, false);
  } else if (verb == "block_main") {
    block_main(d, id, line);
  } else if (verb == "panic_in_job") {
    panic_in_job(d, id);
  } else if (verb == "inspect") {
    on_main_thread(d, id, [&d] { return inspect(d); });
  } else if (verb == "bg_hide" || verb == "bg_show") {
    from_pool(d, id, line, verb == "bg_show");
  } else if (verb == "frontmost") {
    frontmost(d, id, line);
  } else if (verb == "activation") {
    activation(d, id, line);
  } else if (verb == "permission") {
    permission(d, id, line);
  } else if (verb == "front_change") {
    // Another application comes to the front after "after" more looks at
    // the frontmost window (the paste reads it once per step and poll).
    const auto* after = member(line, "after");
    const auto* pid = member(line, "pid");
    auto polls = after ? after->as_unsigned(UINT32_MAX) : std::nullopt;
    auto n = pid ? pid->as_unsigned(INT32_MAX) : std::nullopt;
    // bad_line returns void, so the comma expression supplies the true: the verb is known and
    // already answered, and false would bring a second answer for the same id.
    if (!polls || !n) return bad_line(d, id, "front_change needs \"after\" and \"pid\""), true;
    // Only the process matters to this verb, so the window number is fixed at 0. Like activation,
    // the change is stored on the calling thread without waiting for queued jobs.
    d.fakes().workspace->change_front_after(static_cast<unsigned>(*polls),
                                            platform::FrontWindow{static_cast<std::int32_t>(*n), 0});
    d.out().ok(id, "null");
  } else if (verb == "process_exit") {
    // The process `pid` ends (a paste target that quit).
    const auto* pid = member(line, "pid");
    auto n = pid ? pid->as_unsigned(INT32_MAX) : std::nullopt;
    // Answered and reported as handled in the same way as a bad front_change line.
    if (!n) return bad_line(d, id, "process_exit needs \"pid\""), true;
    d.fakes().workspace->kill(static_cast<std::int32_t>(*n));
    d.out().ok(id, "null");
  } else if (verb == "keys_posted") {
    // Read at once on the calling thread, so the list holds the keys posted so far; work still
    // queued or running may add more. pasteboard_written below waits its turn on the main thread
    // instead.
    d.out().ok(id, support::json::write(array_of(d.fakes().keys->posted())));
  } else if (verb == "pasteboard") {
    pasteboard(d, id, line);
  } else if (verb == "pasteboard_written") {
    on_main_thread(d, id, [&d] { return pasteboard_written(d); });
  } else {
    // The last handler in the chain: its false is the only way this function returns false.
    return run_preview_control(d, id, verb, line);
  }
  return true;
}

}  // namespace jorvabel::headless_driver
