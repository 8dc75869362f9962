#!/usr/bin/env bash
# Installs what Jorvabel needs on Debian 12, as root.
#   install-deps.sh          what building and running the program needs (scripts/start.sh)
#   install-deps.sh --tests  that, plus what the tests add (scripts/test.sh)
# Nothing is asked of apt when every package is installed already. apt waits
# up to ten minutes for the package lock that another apt may hold.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive
apt_wait=(-o DPkg::Lock::Timeout=600)

# Building and running.
packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates ccache
  libsqlite3-dev nlohmann-json3-dev libfmt-dev libsodium-dev libbrotli-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libidn2-dev
  libgdk-pixbuf2.0-bin librsvg2-common fonts-noto-cjk
  libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxtst-dev libxfixes-dev libxi-dev libxres-dev
  libcurl4-openssl-dev python3 libglib2.0-bin
  # The build configures the test suites too.
  libgtest-dev libgmock-dev googletest
)

# What the tests add.
test_packages=(
  sqlite3 chromium
  xvfb xauth openbox xclip xdotool x11-utils webkit2gtk-driver imagemagick dbus-daemon
  minisign openssl
  xterm desktop-file-utils xcompmgr
  # scripts/test.sh builds its trees with Ninja.
  ninja-build
  # clang 19 with its sanitizer and libFuzzer runtimes: the fuzz targets
  # (docs/fuzzing.md). The project builds with it as well as with GCC 12.
  clang-19 libclang-rt-19-dev
)

if [[ "${1:-}" = "--tests" ]]; then
  packages+=("${test_packages[@]}")
fi

# The front end needs Node.js 18 or newer with npm. Debian's packages serve
# where the machine has none of its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

# One dpkg-query for all: the installed ones, by name.
declare -A installed=()
while read -r name status; do
  [[ "$status" = installed ]] && installed["${name%%:*}"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
  [[ -n "${installed[$package]:-}" ]] || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "installing: ${missing[*]}" >&2
apt-get "${apt_wait[@]}" update
apt-get "${apt_wait[@]}" install -y --no-install-recommends "${missing[@]}"
