#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# Idempotent: when everything is already there it only checks and exits.
set -euo pipefail
# shellcheck source=scripts/apt-get.sh
source "$(dirname "${BASH_SOURCE[0]}")/apt-get.sh"

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsqlite3-dev libsodium-dev libicu-dev
  libglm-dev libcli11-dev libspdlog-dev libfmt-dev nlohmann-json3-dev libtomlplusplus-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  fonts-dejavu-core xvfb xauth
  time procps  # make bench: peak memory (/usr/bin/time) and the running game's pid (pgrep)
  clang libclang-rt-dev  # make fuzz: clang with its libFuzzer and sanitizer runtimes
  python3-matplotlib  # the autoplay's charts (tools/report)
  dpkg-dev desktop-file-utils appstream  # make package and its test: shlibdeps, validators
)

mapfile -t missing < <(apt_missing "${packages[@]}")

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
