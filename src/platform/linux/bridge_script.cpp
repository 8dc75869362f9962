/*
 * Holds the script that gives a page its bridge, and fills in the two values that differ between
 * windows. In the page, invoke, listen, unlisten and emit go through one function that posts JSON
 * text and turns the reply into a value or a throw. A handler is recorded only after the shell has
 * accepted the listen call, and delivery walks a copy of the records, so handlers may add or
 * remove others meanwhile.
 */
#include "platform/linux/bridge_script.h"


namespace jorvabel::platform::linux_desktop {
namespace {

// {label} is replaced by the window label as a JSON string.
constexpr std::string_view kScript = R"JS((() => {
  if (window.top !== window || window.__JORVABEL_BRIDGE__) return;
  const handler = window.webkit.messageHandlers.bridge;
  const call = async (cmd, args) => {
    const text = await handler.postMessage(JSON.stringify({ cmd, args: args === undefined ? {} : args }));
    const reply = JSON.parse(text);
    if (Object.prototype.hasOwnProperty.call(reply, 'ok')) return reply.ok;
    throw reply.err;
  };
  const registrations = new Map();
  let nextId = 1;
  const bridge = Object.freeze({
    windowLabel: {label},
    feedOrigin: {feed_origin},
    invoke: (cmd, args) => call(cmd, args),
    listen: async (event, handler) => {
      await call('plugin:event|listen', { event });
      const id = nextId++;
      registrations.set(id, { event, handler });
      return id;
    },
    unlisten: async (event, id) => {
      await call('plugin:event|unlisten', { event, id });
      registrations.delete(id);
    },
    emit: async (event, payload) => {
      await call('plugin:event|emit', { event, payload: payload === undefined ? null : payload });
    },
  });
  Object.defineProperty(window, '__JORVABEL_BRIDGE__', { value: bridge });
  // One task per event, in the order the shell sent them; a throwing
  // handler does not keep the event from the others.
  Object.defineProperty(window, '__JORVABEL_DELIVER__', {
    value: (event, payload) => {
      setTimeout(() => {
        for (const [id, entry] of [...registrations]) {
          if (entry.event !== event) continue;
          try {
            entry.handler({ event, id, payload });
          } catch (error) {
            setTimeout(() => { throw error; });
          }
        }
      }, 0);
    },
  });
  window.addEventListener('mousedown', (e) => {
    if (e.button === 0 && e.target instanceof Element && e.target.hasAttribute('data-jorvabel-drag-region')) {
      call('plugin:window|start_dragging', {}).catch(() => {});
    }
  }, true);
})();
)JS";

}  // namespace

std::string bridge_script(std::string_view label, std::string_view feed_origin) {
  auto quote = [](std::string_view text) {
    // Puts a backslash before each quote and backslash, so a"b becomes "a\"b". Other characters
    // pass as they stand, so the text must hold no line breaks: one would end the JavaScript
    // string literal and the script would not parse.
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return quoted + '"';
  };
  std::string script(kScript);
  // 7 is the length of {label}. Both placeholders must stay in the script: replace throws
  // std::out_of_range when find has no match.
  script.replace(script.find("{label}"), 7, quote(label));
  constexpr std::string_view kFeed = "{feed_origin}";
  // An empty origin becomes the bare JavaScript null, not a quoted string.
  script.replace(script.find(kFeed), kFeed.size(), feed_origin.empty() ? std::string("null") : quote(feed_origin));
  return script;
}

}  // namespace jorvabel::platform::linux_desktop
