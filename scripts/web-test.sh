#!/usr/bin/env bash
# Runs the browser build's tests (tests/web) in Debian's Chromium against BUILD_WEB_DIR.
# Installs what they need: the chromium package through apt and the driver from npm, at
# the versions package-lock.json pins (the driver uses the installed browser and downloads
# none).
#   scripts/web-test.sh [BUILD_WEB_DIR [NAME_PART]]   (NAME_PART: only the cases so named)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="$(realpath "${1:-$root/build-web}")"
if [ ! -f "$folder/index.html" ]; then
  echo "web test: no browser build in $folder (make web builds it)" >&2
  exit 2
fi
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: chromium"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends chromium
fi
cd "$root/tests/web"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node web_test.mjs "$folder" "${@:2}"
