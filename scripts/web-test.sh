#!/usr/bin/env bash
# Runs the browser build's tests (tests/web) in Debian's Chromium against BUILD_WEB_DIR: the
# page built for them (its page-tests/, target raft_page_tests) and the player's page.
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
if [ ! -f "$folder/page-tests/raft.js" ]; then
  echo "web test: no page for the tests in $folder/page-tests (make web-test builds it)" >&2
  exit 2
fi
source "$root/scripts/web-driver.sh"
web_driver_ready "web test" install
cd "$root/tests/web"
exec node web_test.mjs "$folder/page-tests" "$folder" "${@:2}"
