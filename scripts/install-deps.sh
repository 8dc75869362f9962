#!/usr/bin/env bash
# Installs everything Jorvabel needs to build and test on Debian 12, as root.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  build-essential cmake pkg-config git ca-certificates ccache \
  libsqlite3-dev sqlite3 nlohmann-json3-dev libfmt-dev libsodium-dev libbrotli-dev \
  libpng-dev libjpeg62-turbo-dev libtiff-dev libidn2-dev \
  libgdk-pixbuf2.0-bin librsvg2-common \
  libgtest-dev libgmock-dev googletest \
  chromium fonts-noto-cjk \
  libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxtst-dev libxfixes-dev libxi-dev libxres-dev \
  xvfb xauth openbox xclip xdotool x11-utils webkit2gtk-driver imagemagick python3 dbus-daemon libglib2.0-bin \
  libcurl4-openssl-dev minisign openssl

# The front end needs Node.js 18 or newer with npm. Debian's packages serve
# where the machine has none of its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  apt-get install -y --no-install-recommends nodejs npm
fi

# clang 19 with its sanitizer and libFuzzer runtimes: the fuzz targets
# (docs/fuzzing.md). The project builds with it as well as with GCC 12.
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends clang-19 libclang-rt-19-dev
