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
source "$root/scripts/web-driver.sh"
web_driver_ready "web test" install
cd "$root/tests/web"
exec node web_test.mjs "$folder" "${@:2}"
