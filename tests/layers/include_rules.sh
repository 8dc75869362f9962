#!/usr/bin/env bash
# The layer rules as a table: which files must not include which headers. A
# broken layer fails here, in the build's tests.
# Usage: include_rules.sh SOURCE_ROOT
set -euo pipefail
cd "$1"

# The layers of docs/architecture.md, bottom up, as the #include paths that
# name them (below src/). A layer's files include nothing of a layer above it.
support='support/'
error='error/'
tables='config/(frontend_assets|command_grants)\.h'
models='(history/model/|history/path\.h|settings/model\.h|settings/hotkey/|onboarding/model/|window/panel_states\.h)'
storage='storage/'
platform='platform/'
runtime='runtime/'
services='(history/service/|settings/service/|onboarding/service/|assets/|image/|clipboard/|preview/|paste/(chord|outcome|paste_controller|stability)\.h|updater/)'
state='state/'
surfaces='(window/|tray/)'
workflows='(workflows/|paste/macos/)'
commands='(commands/|startup/|demo/|config/(updater_config|test_hooks)\.h)'
bridge='bridge/'
shell='shell/'
programs='(desktop|headless)/'

# Joins the layers named as arguments into one alternative of include paths.
above() { local IFS='|'; echo "^#include +\"($*)"; }

# Each rule is five fields separated by " ;; ": the files it covers, files
# exempt from it ("-" for none), the forbidden #include lines, the lines
# allowed among those ("-" for none), all extended regular expressions; and
# the rule's name. The first fifteen are the layer table's rows, one each.
rules=(
  "^src/support/ ;; - ;; ^#include +\" ;; ^#include +\"support/ ;; support includes only itself"
  "^src/error/ ;; - ;; $(above "$tables" "$models" "$storage" "$platform" "$runtime" "$services" "$state" "$surfaces" "$workflows" "$commands" "$bridge" "$shell") ;; - ;; error uses support only"
  "^src/config/(frontend_assets|command_grants)\. ;; - ;; $(above "$models" "$storage" "$platform" "$runtime" "$services" "$state" "$surfaces" "$workflows" "$commands" "$bridge" "$shell") ;; - ;; the build-time tables use support and error only"
  "^src/(history/model/|history/path\.|settings/model\.|settings/hotkey/|onboarding/model/|window/panel_states\.) ;; - ;; $(above "$storage" "$platform" "$runtime" "$services" "$state" "$surfaces" "$workflows" "$commands" "$bridge" "$shell") ;; ^#include +\"window/panel_states\.h ;; models never include storage or anything above"
  "^src/storage/ ;; - ;; $(above "$platform" "$runtime" "$services" "$state" "$surfaces" "$workflows" "$commands" "$bridge" "$shell") ;; ^#include +\"window/panel_states\.h ;; storage never includes the platform or anything above"
  "^src/platform/ ;; - ;; $(above "$models" "$storage" "$runtime" "$services" "$state" "$surfaces" "$workflows" "$commands" "$bridge" "$shell") ;; - ;; platform uses support, error and the build-time tables only"
  "^src/runtime/ ;; - ;; $(above "$storage" "$services" "$state" "$surfaces" "$workflows" "$commands" "$bridge" "$shell") ;; ^#include +\"window/panel_states\.h ;; runtime never includes storage, services or anything above"
  "^src/(history/service/|settings/service/|onboarding/service/|assets/|image/|clipboard/|preview/|paste/(chord|outcome|paste_controller|stability)\.|updater/) ;; - ;; $(above "$state" "$surfaces" "$workflows" "$commands" "$bridge" "$shell") ;; ^#include +\"window/panel_states\.h ;; services never include state, windows, workflows, commands or start-up"
  "^src/state/ ;; - ;; $(above "$surfaces" "$workflows" "$commands" "$bridge" "$shell") ;; ^#include +\"window/panel_states\.h ;; state never includes windows, workflows, commands or start-up"
  "^src/(window|tray)/ ;; - ;; $(above "$workflows" "$commands" "$bridge" "$shell") ;; - ;; windows and tray never include workflows, commands or start-up"
  "^src/(workflows/|paste/macos/) ;; - ;; $(above "$commands" "$bridge" "$shell") ;; - ;; workflows never include commands or start-up"
  "^src/(commands|startup|demo)/|^src/config/(updater_config|test_hooks)\. ;; - ;; $(above "$bridge" "$shell") ;; - ;; commands never include the page-call router or start-up"
  "^src/bridge/ ;; - ;; $(above "$shell") ;; - ;; the page-call router never includes start-up"
  "^src/shell/ ;; - ;; $(above "$programs") ;; - ;; start-up never includes the programs"
  "^src/ ;; ^src/app/ ;; $(above "$programs") ;; - ;; only the programs include their own headers"
  '^(src|tools)/ ;; ^src/platform/linux/ ;; ^#include +<(gtk|gdk|gdkx|gdk-pixbuf|webkit2|webkit|jsc|JavaScriptCore|X11)/ ;; - ;; nothing outside src/platform/linux includes GTK, WebKit or X11'
  '^src/ ;; ^src/(platform/headless|app)/ ;; ^#include +"platform/headless/ ;; - ;; only the programs and the fakes themselves include a headless fake'
)
failed=0
files=$(find src tools -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
for rule in "${rules[@]}"; do
  scope="${rule%% ;; *}"; rest="${rule#* ;; }"
  exempt="${rest%% ;; *}"; rest="${rest#* ;; }"
  forbidden="${rest%% ;; *}"; rest="${rest#* ;; }"
  allowed="${rest%% ;; *}"; name="${rest#* ;; }"
  covered=$(grep -E "$scope" <<<"$files" || true)
  if [ "$exempt" != "-" ]; then covered=$(grep -vE "$exempt" <<<"$covered" || true); fi
  [ -n "$covered" ] || continue
  # file:line, one a hit; the line's own text decides whether it is allowed.
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    file="${hit%%:*}"; line="${hit#*:}"
    if [ "$allowed" != "-" ] && [[ "$line" =~ $allowed ]]; then continue; fi
    echo "layer rule broken ($name): $file: $line"
    failed=1
  done < <(xargs grep -HE "$forbidden" <<<"$covered" || true)
done

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "include rules hold: ${#rules[@]} rules over $(wc -l <<<"$files") files"
