/*
 * Decides whether a window may run a shell command, from a fixed table and the window's label. A
 * key is split into plugin and command and must first be in the table; the label then narrows the
 * grant further for windows other than the main one. Nothing is cached or changed at run time.
 */
#include "config/command_grants.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace jorvabel::config {
namespace {

// The resolved grant table, by plug-in. Fixed at build time.
struct PluginCommands {
  std::string_view plugin;
  // An initializer_list does not own its elements. They live as long as the table because each
  // entry is initialised in place there; an entry built in a function and copied out would dangle.
  std::initializer_list<std::string_view> commands;
};

// The count must follow the entries: one too many fails to compile, while a missing one leaves an
// empty entry that grants nothing. Adding a command here grants it to "main" at once, and under
// "event" to "permission-guide" as well.
const std::array<PluginCommands, 13> kMainGrants{{
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "shell_version", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"log", {"log"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"}},
    {"opener", {"open_url"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
      "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
      "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
      "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "start_dragging", "theme", "title"}},
}};

// Both names must match exactly, including case; there are no wildcards.
bool in_main_table(std::string_view plugin, std::string_view command) {
  return std::ranges::any_of(kMainGrants, [&](const PluginCommands& entry) {
    return entry.plugin == plugin && std::ranges::find(entry.commands, command) != entry.commands.end();
  });
}

}  // namespace

bool is_granted(std::string_view key, std::string_view window) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!key.starts_with(kPrefix)) return false;
  std::string_view rest = key.substr(kPrefix.size());
  // Splits at the first bar, so a second one stays in the command and finds no match.
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return false;
  std::string_view plugin = rest.substr(0, bar);
  std::string_view command = rest.substr(bar + 1);
  // The table comes before the window test, so even "main" gets nothing outside it. For
  // "plugin:event|emit" from "quick", the table and the plugin test pass, but emit is neither
  // listen nor unlisten, so the answer is false.
  if (!in_main_table(plugin, command)) return false;
  if (window == "main") return true;
  if (plugin != "event") return false;
  if (window == "permission-guide") return true;
  return window == "quick" && (command == "listen" || command == "unlisten");
}

std::string acl_refusal_text(std::string_view key) { return fmt::format("Command {} not allowed by ACL", key); }

}  // namespace jorvabel::config
