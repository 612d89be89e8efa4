#!/usr/bin/env bash
# Checks that a script's background work ends with the script (start_background
# and at_exit in scripts/lib/common.sh), however it ends: Ctrl-C as a terminal
# sends it (SIGINT to the whole foreground process group), TERM, an error, or
# a normal end; and that two set-ups never hold the cache's lock at once.
#   bash scripts/tests/background_work_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/background-work-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A set-up in miniature: two background jobs, each a subshell with a child of
# its own (as a build job runs make and the compilers), both writing a stamp
# every tenth of a second while they live, as a build writes into the cache.
# Every process carries TEST_TAG in its environment, so survivors can be found.
cat >"$work/setup.sh" <<EOF
source "$here/../lib/common.sh"
set -e
at_exit 'echo done >"\$WORK/exit-action"'
echo \$\$ >"\$WORK/group"
job() { (while :; do date +%s%N >"\$WORK/stamp-\$1"; sleep 0.1; done) & while :; do sleep 0.1; done; }
start_background job 1
start_background job 2
echo started >"\$WORK/started"
case \$HOW in
  error) sleep 1; false ;;
  normal) sleep 1; exit 0 ;;
  *) start_background sleep 1000; wait_background "\$LAST_JOB" ;;   # waits as the set-up waits for its builds
esac
EOF

tagged_processes() {
  grep -lzx "TEST_TAG=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | while read -r pid; do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    stat=${stat##*) }; [ "${stat%% *}" = Z ] || echo "$pid"
  done
}

# case | how the script ends (HOW) | signal | sent to (group: its process group, script: the script
# alone, as kill or a CI time limit does) | status
CASES=(
  "Ctrl-C|wait|INT|group|130"
  "TERM to the group|wait|TERM|group|143"
  "kill of the script alone|wait|TERM|script|143"
  "error|error|none||1"
  "normal end|normal|none||0"
)
for row in "${CASES[@]}"; do
  IFS='|' read -r name how signal target want <<<"$row"
  tag="bg-test-$$-${name// /-}"
  export WORK=$work/${name// /-} HOW=$how TEST_TAG=$tag
  mkdir -p "$WORK"
  # A session of its own, as a terminal runs it: Ctrl-C goes to its process
  # group. Started in the background here, it would ignore SIGINT from the
  # start as background jobs of scripts do; a terminal's foreground does not.
  env --default-signal=INT timeout 60 setsid --wait bash "$work/setup.sh" >"$WORK/out" 2>&1 &
  runner=$!
  for _ in $(seq 100); do [ -f "$WORK/started" ] && [ -f "$WORK/stamp-2" ] && break; sleep 0.1; done
  [ -f "$WORK/started" ] || { fail "$name: the script did not start its jobs: $(cat "$WORK/out")"; continue; }
  case $target in
    group) kill -"$signal" -- "-$(cat "$WORK/group")" ;;
    script) kill -"$signal" "$(cat "$WORK/group")" ;;
  esac
  wait "$runner"; status=$?
  [ "$status" = "$want" ] || fail "$name: status $status, expected $want"
  [ -f "$WORK/exit-action" ] || fail "$name: the exit action did not run"
  survivors=$(tagged_processes "$tag")
  [ -z "$survivors" ] || { fail "$name: background processes survive: $(ps -o pid,cmd -p $survivors | tail -n +2)"; kill -KILL $survivors 2>/dev/null; }
  before=$(cat "$WORK"/stamp-* | md5sum); sleep 0.5; after=$(cat "$WORK"/stamp-* | md5sum)
  [ "$before" = "$after" ] || fail "$name: stamps are still being written after the script ended"
  echo "checked: $name"
done
unset TEST_TAG

# The cache lock: a second set-up waits while the first holds it, says so,
# and goes on once the first has ended.
export COMPANIONS_CACHE=$work/cache
cat >"$work/locker.sh" <<EOF
source "$here/../lib/common.sh"
lock_cache
echo "\$1 locked" >>"$work/lock-order"
sleep "\$2"
echo "\$1 releasing" >>"$work/lock-order"
EOF
bash "$work/locker.sh" first 3 >/dev/null 2>&1 &
first=$!
for _ in $(seq 50); do grep -q "first locked" "$work/lock-order" 2>/dev/null && break; sleep 0.1; done
bash "$work/locker.sh" second 0 >"$work/second.out" 2>&1 &
second=$!
for _ in $(seq 50); do grep -q "waiting for it" "$work/second.out" && break; sleep 0.1; done
grep -q "waiting for it" "$work/second.out" || fail "lock: the waiting set-up did not say why: $(cat "$work/second.out")"
wait "$first"
wait "$second" || fail "lock: the second set-up failed after the first ended"
order=$(tr '\n' ',' <"$work/lock-order")
[ "$order" = "first locked,first releasing,second locked,second releasing," ] \
  || fail "lock: the set-ups overlapped: $order"
echo "checked: cache lock"

if [ $failures = 0 ]; then echo "PASS background work"; else echo "FAIL background work: $failures"; exit 1; fi
