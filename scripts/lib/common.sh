# Shared settings and helpers of the project's scripts. Source it; do not run it.

# Everything built or downloaded outside the clone lives here, so a fresh
# clone on the same machine reuses it.
: "${COMPANIONS_CACHE:=/var/cache/companions}"
export COMPANIONS_CACHE

PROJECT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export PROJECT_ROOT

# ON: the set-up and the build include the tests; OFF (the main job): only
# what ships and what its run uses.
: "${COMPANIONS_TESTS:=ON}"
export COMPANIONS_TESTS

# The two Windows targets, by the names used for dist/ and the dependency prefixes.
WINDOWS_ARCHS=(i686 x86_64)

say() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*"; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

mingw_triple() { echo "$1-w64-mingw32"; }
deps_prefix() { echo "$COMPANIONS_CACHE/deps/$1"; }

# Seconds since the epoch, for elapsed-time reports.
now() { date +%s; }

# Git commands on the clone. Run as root on a clone owned by another user, git
# refuses the repository unless it is named safe; the clone is ours to read.
project_git() { git -c safe.directory="$PROJECT_ROOT" -C "$PROJECT_ROOT" "$@"; }

# --- background work and exit actions ---
# A background job of a non-interactive shell ignores Ctrl-C, so without this
# it would go on after the script ends. start_background runs each job in a
# process group of its own; on exit, error or interrupt, every job still
# running is ended (its whole group) and the exit actions run, newest first.

BACKGROUND_JOBS=()
EXIT_ACTIONS=()

# Runs "$@" in the background (standard input from /dev/null); sets LAST_JOB.
start_background() {
  _install_exit_traps
  set -m
  ( set +m; "$@" ) </dev/null &
  LAST_JOB=$!
  set +m
  BACKGROUND_JOBS+=("$LAST_JOB")
}

# Waits for one background job; returns its status.
wait_background() {
  local status=0 pid kept=()
  wait "$1" || status=$?
  for pid in ${BACKGROUND_JOBS[@]+"${BACKGROUND_JOBS[@]}"}; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  BACKGROUND_JOBS=(${kept[@]+"${kept[@]}"})
  return $status
}

# Ends every background job still running: TERM to its process group, KILL
# to whatever of it is left after a grace period, and reaps it.
stop_background() {
  local pid i alive
  [ ${#BACKGROUND_JOBS[@]} -gt 0 ] || return 0
  for pid in "${BACKGROUND_JOBS[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for i in $(seq 100); do
    alive=0
    for pid in "${BACKGROUND_JOBS[@]}"; do _group_alive "$pid" && alive=1; done
    [ $alive = 1 ] || break
    sleep 0.1
  done
  for pid in "${BACKGROUND_JOBS[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
  wait "${BACKGROUND_JOBS[@]}" 2>/dev/null || true
  BACKGROUND_JOBS=()
  return 0
}

# Whether a process group has a member that is not a zombie.
_group_alive() { ps -e -o pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ {found = 1} END {exit !found}'; }

# Runs the shell command <action> when the script ends, however it ends.
at_exit() { _install_exit_traps; EXIT_ACTIONS=("$1" ${EXIT_ACTIONS[@]+"${EXIT_ACTIONS[@]}"}); }

_run_exit_actions() {
  local status=$? action
  # The script's exit status, for the actions that report it.
  EXIT_STATUS=$status
  set +e
  trap - EXIT INT TERM HUP
  stop_background
  for action in ${EXIT_ACTIONS[@]+"${EXIT_ACTIONS[@]}"}; do eval "$action" || true; done
  return $status
}

_install_exit_traps() {
  [ "${_EXIT_TRAPS_PID:-}" = "$BASHPID" ] && return
  _EXIT_TRAPS_PID=$BASHPID
  trap _run_exit_actions EXIT
  # An interrupt ends the script (and so runs the exit actions) with the
  # status a shell reports for that signal.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

# Holds the lock of the cache until the script ends, waiting while another
# set-up holds it: two set-ups never build into the same folders at once.
lock_cache() {
  mkdir -p "$COMPANIONS_CACHE"
  exec {CACHE_LOCK_FD}>>"$COMPANIONS_CACHE/.lock"
  if ! flock -n "$CACHE_LOCK_FD"; then
    say "another set-up is using $COMPANIONS_CACHE; waiting for it to finish"
    flock "$CACHE_LOCK_FD"
  fi
}
