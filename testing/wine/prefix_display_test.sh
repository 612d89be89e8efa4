#!/usr/bin/env bash
# Checks the harness's prefixes and displays (harness.sh) without Wine: a
# cached prefix unpacks or use_prefix fails; a prefix boot ended early (as a
# script ends its background work on Ctrl-C) leaves no process and no
# temporary folder; one that succeeds in the background, as the main job
# makes its prefix, ends with status 0; displays started at the same moment
# are distinct.
#   bash testing/wine/prefix_display_test.sh
set -uo pipefail
source "$(dirname "$0")/harness.sh"

work=$(mktemp -d /tmp/prefix-display-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

export COMPANIONS_CACHE=$work/cache
wine_version() { echo test; }
archive=$COMPANIONS_CACHE/wine/prefix-win64-test.tar
# wineserver stand-in: notes how it was called, ends with FAKE_WINESERVER_STATUS.
mkdir -p "$work/bin" "$COMPANIONS_CACHE/wine"
printf '#!/bin/sh\necho "$WINEPREFIX $*" >>"%s"\nexit ${FAKE_WINESERVER_STATUS:-0}\n' "$work/wineserver.calls" >"$work/bin/wineserver"
chmod +x "$work/bin/wineserver"
PATH=$work/bin:$PATH

# --- use_prefix: the archive as found in the cache ---
make_archive() {
  local from=$work/archive-source
  rm -rf "$from" && mkdir -p "$from"
  case $1 in
    good) mkdir "$from/prefix" && echo "WINE REGISTRY" >"$from/prefix/system.reg"
          tar -C "$from" -cf "$archive" prefix ;;
    truncated) mkdir "$from/prefix" && head -c 300000 /dev/urandom >"$from/prefix/system.reg"
          tar -C "$from" -cf - prefix | head -c 4096 >"$archive" ;;
    no-prefix) echo "x" >"$from/other" && tar -C "$from" -cf "$archive" other ;;
  esac
}
# name | archive | wineserver status | expected status | archive kept afterwards
CASES=(
  "good archive|good|0|0|yes"
  "truncated archive|truncated|0|1|no"
  "archive without a prefix|no-prefix|0|1|no"
  "wineserver does not start|good|1|1|yes"
)
for row in "${CASES[@]}"; do
  IFS='|' read -r name kind server want kept <<<"$row"
  run_dir=$work/run-${name// /-}
  make_archive "$kind"
  rm -f "$work/wineserver.calls"
  unset WINEPREFIX_WIN64
  FAKE_WINESERVER_STATUS=$server use_prefix win64 "$run_dir" 2>"$run_dir.err"
  status=$?
  [ "$status" = "$want" ] || fail "$name: status $status, expected $want ($(cat "$run_dir.err"))"
  if [ "$want" = 0 ]; then
    [ "${WINEPREFIX_WIN64:-}" = "$run_dir/win64/prefix" ] || fail "$name: WINEPREFIX_WIN64 is '${WINEPREFIX_WIN64:-}'"
    grep -qx "$run_dir/win64/prefix -p" "$work/wineserver.calls" || fail "$name: no persistent wineserver for the prefix"
  else
    [ -s "$run_dir.err" ] || fail "$name: failed without saying why"
  fi
  if [ "$kept" = yes ]; then [ -f "$archive" ] || fail "$name: the archive was removed"
  else [ ! -f "$archive" ] || fail "$name: the archive that does not unpack was kept"; fi
  echo "checked: use_prefix, $name"
done
rm -f "$archive"

# --- cached_prefix ended early ---
# A boot that leaves a process outside its process group (as wineserver
# detaches) and a prefix folder, and then waits for ever.
_boot_win64_prefix() {
  mkdir -p "$WINEPREFIX" && echo "booting" >"$WINEPREFIX/system.reg"
  setsid sleep 1000 </dev/null >/dev/null 2>&1 &
  echo "$!" >"$work/detached.pid"
  sleep 1000
}
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
start_background cached_prefix win64
for _ in $(seq 100); do [ -s "$work/detached.pid" ] && break; sleep 0.1; done
[ -s "$work/detached.pid" ] || fail "early end: the fake boot did not start"
stop_background
detached=$(cat "$work/detached.pid" 2>/dev/null)
if [ -n "$detached" ] && _process_alive "$detached"; then
  fail "early end: the boot's detached process survives"; kill -KILL "$detached"
fi
[ -z "$(ls -A "$work/tmp")" ] || fail "early end: the boot's temporary folder is left: $(ls -A "$work/tmp")"
[ -z "$(ls -A "$COMPANIONS_CACHE/wine")" ] || fail "early end: something was cached: $(ls -A "$COMPANIONS_CACHE/wine")"
unset TMPDIR
echo "checked: cached_prefix ended early"

# --- cached_prefix in the background, as the main job makes its prefix ---
# A boot that succeeds must leave the job's status 0 under `set -e` (the
# clean-up on exit must not fail it), the archive cached and no folder.
mkdir -p "$work/tmp"
status=$(TMPDIR=$work/tmp bash -c 'set -euo pipefail; source "$1"; COMPANIONS_CACHE=$2
  wine_version() { echo test; }
  _boot_win64_prefix() { mkdir -p "$WINEPREFIX" && echo "WINE REGISTRY" >"$WINEPREFIX/system.reg"; }
  make_prefix() { cached_prefix win64 >/dev/null; }
  start_background make_prefix
  wait_background "$LAST_JOB" && echo 0 || echo $?' _ "$(dirname "$0")/harness.sh" "$COMPANIONS_CACHE" 2>/dev/null)
[ "$status" = 0 ] || fail "background boot: the job that made the prefix ended with status ${status:-none}"
[ -f "$archive" ] || fail "background boot: no archive was cached"
[ -z "$(ls -A "$work/tmp")" ] || fail "background boot: its temporary folder is left: $(ls -A "$work/tmp")"
rm -f "$archive"
echo "checked: cached_prefix in the background"

# --- displays started at once ---
if command -v Xvfb >/dev/null; then
  for i in 1 2 3; do
    ( start_xvfb 320x240 && echo "$DISPLAY $XVFB_PID" >"$work/display-$i" && sleep 30 ) &
  done
  for _ in $(seq 300); do [ "$(cat "$work"/display-* 2>/dev/null | wc -l)" = 3 ] && break; sleep 0.1; done
  displays=$(cut -d' ' -f1 "$work"/display-* 2>/dev/null | sort)
  [ "$(echo "$displays" | grep -c .)" = 3 ] || fail "displays: three Xvfb were started, these came up: $displays"
  [ "$(echo "$displays" | sort -u | grep -c .)" = "$(echo "$displays" | grep -c .)" ] \
    || fail "displays: two runs got the same display: $displays"
  for d in $displays; do
    DISPLAY=$d xdpyinfo >/dev/null 2>&1 || fail "displays: $d does not answer"
  done
  kill $(cut -d' ' -f2 "$work"/display-*) 2>/dev/null
  kill $(jobs -p) 2>/dev/null
  wait 2>/dev/null
  echo "checked: displays started at once ($(echo $displays))"
else
  fail "displays: Xvfb is not installed"
fi

if [ $failures = 0 ]; then echo "PASS prefixes and displays"; else echo "FAIL prefixes and displays: $failures"; exit 1; fi
