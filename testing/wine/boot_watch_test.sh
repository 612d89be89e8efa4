#!/usr/bin/env bash
# Checks the watch over Wine prefix boots (_watched_boot, _boot_with_retry in
# harness.sh) with fake boots: shell functions that behave like a boot that
# works, fails, hangs after its wineserver crashed, or stalls. Needs no Wine.
#   bash testing/wine/boot_watch_test.sh
set -uo pipefail
source "$(dirname "$0")/harness.sh"

WINE_BOOT_STALL_SECONDS=3
WINE_BOOT_SERVERLESS_SECONDS=3
work=$(mktemp -d /tmp/boot-watch-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A child left behind, as Wine's services are: it must be killed with the boot.
leave_child() { sleep 1000 & echo $! >"$WINEPREFIX.child"; }
busy() { local end=$((SECONDS + $1)); while (( SECONDS < end )); do :; done; }

boot_works() { leave_child; echo "booting"; busy 5; }            # silent but busy past the stall time
boot_fails() { echo "cannot create"; return 3; }
boot_server_crashed() { leave_child; echo "wineserver crashed, killing everything"; sleep 1000; }
boot_stalls() { leave_child; echo "booting"; sleep 1000; }
# A Wine program (named after its .exe) waiting with no wineserver; it logs
# now and then, so only the missing server shows that it is stuck.
boot_serverless() {
  ln -sf "$(command -v sleep)" "$work/services.exe"
  "$work/services.exe" 1000 & echo $! >"$WINEPREFIX.child"
  while :; do echo "waiting"; sleep 1; done
}
boot_never_ends() { leave_child; busy 1000; }
# A wineserver stand-in with a client: all is well while the server lives.
boot_with_server() {
  ln -sf "$(command -v sleep)" "$work/wineserver"
  ln -sf "$(command -v sleep)" "$work/wineboot.exe"
  "$work/wineserver" 8 &
  local i
  for i in 1 2 3 4 5 6; do "$work/wineboot.exe" 1; echo "step $i"; done
}

# name | boot | limit (s) | expected status | text the failure reason holds | at most (s)
CASES=(
  "works|boot_works|60|0||20"
  "exit status|boot_fails|60|1|ended with status 3|10"
  "crashed server|boot_server_crashed|60|1|wineserver crashed|10"
  "stall|boot_stalls|60|1|no progress for 3 s|15"
  "no server|boot_serverless|60|1|wineserver died|15"
  "time limit|boot_never_ends|4|1|not done after 4 s|15"
  "live server|boot_with_server|60|0||20"
)

for row in "${CASES[@]}"; do
  IFS='|' read -r name boot limit want reason most <<<"$row"
  prefix=$work/${name// /-}
  begun=$SECONDS
  _watched_boot "$prefix" "$prefix.log" "$limit" "$boot"
  status=$?
  took=$((SECONDS - begun))
  [ "$status" = "$want" ] || fail "$name: status $status, expected $want ($BOOT_FAILURE)"
  [ -z "$reason" ] || [[ "$BOOT_FAILURE" == *"$reason"* ]] \
    || fail "$name: reason '$BOOT_FAILURE', expected '$reason'"
  (( took <= most )) || fail "$name: took $took s, expected at most $most"
  if [ "$want" != 0 ]; then
    [ -z "$(_prefix_pids "$prefix")" ] || fail "$name: processes of the boot survive: $(_prefix_pids "$prefix")"
    if [ -f "$prefix.child" ] && _process_alive "$(cat "$prefix.child")"; then
      fail "$name: the boot's child process survives"
    fi
  fi
  echo "checked: $name (${took} s${BOOT_FAILURE:+: $BOOT_FAILURE})"
done
# The children of successful boots are no business of the watch: tidy up.
for f in "$work"/*.child; do kill "$(cat "$f")" 2>/dev/null; done

# Retry: a first boot that hangs is followed by a second from an empty prefix.
hang_once() {
  touch "$WINEPREFIX.marker"
  if [ ! -f "$work/retry/attempted" ]; then touch "$work/retry/attempted"; boot_stalls; fi
  mkdir -p "$WINEPREFIX"; echo "second boot" >"$WINEPREFIX/system.reg"
}
mkdir -p "$work/retry/prefix"
echo "left by the first attempt" >"$work/retry/prefix/stale"
_boot_with_retry "$work/retry" "the test prefix" hang_once 2>"$work/retry.err"
status=$?
[ $status = 0 ] || fail "retry: status $status after a hang and a good boot: $(cat "$work/retry.err")"
grep -q "attempt 1 of 2: no progress" "$work/retry.err" || fail "retry: the hang was not reported: $(cat "$work/retry.err")"
grep -q "attempt 2" "$work/retry.err" && fail "retry: the good second boot was reported as failing"
[ -f "$work/retry/prefix/system.reg" ] && [ ! -e "$work/retry/prefix/stale" ] \
  || fail "retry: the second boot did not start from an empty prefix"

# Two failures in a row: the boot fails, each attempt reported.
begun=$SECONDS
mkdir -p "$work/twice"
_boot_with_retry "$work/twice" "the test prefix" boot_server_crashed 2>"$work/twice.err"
status=$?
[ $status != 0 ] || fail "twice: two crashed boots reported success"
[ "$(grep -c 'of 2: its wineserver crashed;' "$work/twice.err")" = 2 ] \
  || fail "twice: expected two reported attempts: $(cat "$work/twice.err")"
(( SECONDS - begun <= 20 )) || fail "twice: took $((SECONDS - begun)) s"

if [ $failures = 0 ]; then echo "PASS boot watch"; else echo "FAIL boot watch: $failures"; exit 1; fi
