#!/usr/bin/env bash
# The layer rules as a table: which files must not include which headers. A
# broken layer fails here, in the build's tests.
# Usage: include_rules.sh SOURCE_ROOT
set -euo pipefail
cd "$1"

# Each rule is five fields separated by " ;; ": the files it covers, files
# exempt from it ("-" for none), the forbidden #include lines, the lines
# allowed among those ("-" for none), all extended regular expressions; and
# the rule's name.
rules=(
  '^src/support/ ;; - ;; ^#include +" ;; ^#include +"support/ ;; src/support includes only itself'
  '^src/([a-z_]+/)*model(/|\.(h|cpp)$) ;; - ;; ^#include +"storage/ ;; - ;; models never include storage'
  '^(src|tools)/ ;; ^src/platform/linux/ ;; ^#include +<(gtk|gdk|gdkx|gdk-pixbuf|webkit2|webkit|jsc|JavaScriptCore|X11)/ ;; - ;; nothing outside src/platform/linux includes GTK, WebKit or X11'
  '^src/ ;; ^src/(platform/headless|app)/ ;; ^#include +"platform/headless/ ;; - ;; only the programs and the fakes themselves include a headless fake'
  '^src/platform/ ;; - ;; ^#include +"((storage|history|settings)/|[^"]*service) ;; - ;; nothing in src/platform includes storage, history, settings or services'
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
