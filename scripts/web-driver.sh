# Sourced by the scripts that drive the browser build in Debian's Chromium (the browser
# tests and the browser benchmarks): `web_driver_ready NAME [install]` makes sure the browser
# is there (installing the chromium package through apt when asked, else saying how) and
# that tests/web holds the driver from npm at the version package-lock.json pins. The
# driver uses the installed browser and downloads none.
web_driver_ready() {
  local name="$1" install="${2:-}" browser="${RAFT_CHROMIUM:-/usr/bin/chromium}"
  local here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/web"
  if [ ! -x "$browser" ]; then
    if [ "$install" != install ] || [ -n "${RAFT_CHROMIUM:-}" ]; then
      echo "$name: no Chromium at $browser (scripts/web-test.sh installs it)" >&2
      return 2
    fi
    echo "Installing: chromium"
    source "$(dirname "${BASH_SOURCE[0]}")/apt-get.sh"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends chromium
  fi
  if [ ! -d "$here/node_modules" ] || [ "$here/package-lock.json" -nt "$here/node_modules" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
