# Sourced by the scripts that install Debian packages. `apt_missing PACKAGES...` names those
# not installed yet; `apt_get ARGS...` runs apt-get (as root, through sudo when needed) and
# waits for another apt or dpkg that holds its locks, up to APT_LOCK_WAIT seconds (600
# unless set), where apt-get alone stops at once. apt-get waits for dpkg's lock itself when
# asked (DPkg::Lock::Timeout); the package lists' lock, which `update` takes, it never waits
# for, so a run that found it held is tried again.
apt_get() {
  local wait="${APT_LOCK_WAIT:-600}" sudo="" errors status said=0
  local until=$((SECONDS + wait))
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  while :; do
    status=0
    # apt's messages are kept to be looked at, and said again whatever came of the run.
    {
      errors="$($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$wait" \
        "$@" 2>&1 1>&3 3>&-)" || status=$?
    } 3>&1
    if [ $status -eq 0 ] || [[ $errors != *"Could not get lock"* ]] || [ $SECONDS -ge $until ]; then
      if [ -n "$errors" ]; then
        printf '%s\n' "$errors" >&2
      fi
      if [ $status -ne 0 ]; then
        echo "apt-get $* failed (exit $status)" >&2
      fi
      return $status
    fi
    if [ $said -eq 0 ]; then
      echo "apt-get $*: another apt holds its lock; waiting for it (up to ${wait} s)" >&2
      said=1
    fi
    sleep 2
  done
}

# Prints each of the packages named that is not installed, one a line.
apt_missing() {
  local p
  for p in "$@"; do
    # No pipe into `grep -q`: under pipefail, a grep that has seen enough and left would
    # fail the test with the writer's broken pipe.
    if [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) != *"install ok installed"* ]]; then
      printf '%s\n' "$p"
    fi
  done
}
