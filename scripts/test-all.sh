#!/usr/bin/env bash
# Sets everything up and runs every test: the host unit tests, the x64
# Windows tests under 64-bit Wine, and one smoke run per deliverable of the
# shipped x86 binaries under 32-bit Wine.
set -uo pipefail
source "$(dirname "$0")/../testing/wine/harness.sh"
set -e

"$PROJECT_ROOT/scripts/bootstrap.sh"
"$PROJECT_ROOT/scripts/build.sh" i686 x86_64 host-asan host-tsan fuzz

run_dir=$(mktemp -d /tmp/companions-tests.XXXXXX)
failed=()
finished=""
# Runs on every exit, an early one included: what failed and what was
# skipped so far, then the clean-up (a qemu binfmt entry this run made goes).
cleanup() {
  report_fuzz_coverage
  report_skipped
  if [ -z "$finished" ]; then
    echo "the test command stopped early (status $EXIT_STATUS); failed so far: ${failed[*]:-nothing}"
  fi
  stop_prefixes; stop_xvfb; release_i386_binfmt; rm -rf "$run_dir"
}
at_exit cleanup

# Each suite writes a JUnit report, from which the skipped tests and their
# reasons (the last line of their output) are listed at the end. A suite
# that finds no test fails: a label that matches nothing is a lost suite.
suites=0
ctest_launcher=""
run_ctest() {
  local name=$1 dir=$2; shift 2
  local start; start=$(now)
  suites=$((suites + 1))
  say "tests: $name"
  if $ctest_launcher ctest --test-dir "$dir" --output-on-failure --no-tests=error --timeout 900 \
       --output-junit "$run_dir/junit-$suites.xml" "$@"; then
    say "tests: $name passed in $(( $(now) - start )) s"
  else
    failed+=("$name")
  fi
}

report_skipped() {
  compgen -G "$run_dir/junit-*.xml" >/dev/null || return 0
  python3 - "$run_dir"/junit-*.xml <<'PY'
import sys
import xml.etree.ElementTree as tree
skipped = []
for path in sys.argv[1:]:
    for case in tree.parse(path).iter("testcase"):
        if case.get("status") in ("notrun", "skipped") or case.find("skipped") is not None:
            out = (case.findtext("system-out") or "").strip().splitlines()
            reason = next((l for l in reversed(out) if l.startswith("SKIPPED")), out[-1] if out else "no output")
            skipped.append("  %s: %s" % (case.get("name"), reason))
print("skipped tests: %d" % len(skipped) if skipped else "skipped tests: none")
print("\n".join(skipped))
PY
}

# Each fuzz target runs for FUZZ_SECONDS from a copy of its seed corpus.
# The seed is fixed (FUZZ_SEED) so that a run explores the same inputs in the
# same order every time: a finding shows up again on every run of the same
# tree instead of now and then. Longer runs with other seeds find new inputs.
# Findings are kept in build/fuzz-findings and summed up at the very end,
# where a truncated log still shows them. A target whose build wrote a
# malloc limit beside it (add_fuzz_target MALLOC_LIMIT_MB) fails on any
# single heap request above it; the others on one above the RSS limit.
fuzz_findings=()
run_fuzzers() {
  local f name corpus seeds log malloc_limit artifacts=$PROJECT_ROOT/build/fuzz-findings
  mkdir -p "$artifacts"
  for f in "$PROJECT_ROOT"/build/fuzz/fuzzers/*; do
    [ -x "$f" ] && [ -f "$f" ] || continue
    name=$(basename "$f")
    corpus=$run_dir/corpus/$name
    log=$run_dir/$name.log
    mkdir -p "$corpus"
    if [ -f "$f.corpus" ]; then
      seeds=$(cat "$f.corpus")
      [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
    fi
    malloc_limit=2048
    [ -f "$f.malloc_limit_mb" ] && malloc_limit=$(cat "$f.malloc_limit_mb")
    say "fuzz: $name for ${FUZZ_SECONDS:-30} s (largest heap request ${malloc_limit} MB)"
    if ! timeout -k 10 $(( ${FUZZ_SECONDS:-30} + 120 )) "$f" -max_total_time="${FUZZ_SECONDS:-30}" \
         -seed="${FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb="$malloc_limit" -print_final_stats=1 \
         -artifact_prefix="$artifacts/$name-" "$corpus" >"$log" 2>&1; then
      tail -n 60 "$log"
      failed+=("fuzz $name")
      fuzz_findings+=("$name: $(grep -m1 -E 'runtime error|^==[0-9]+== ?ERROR|^SUMMARY' "$log" || echo 'no error line')")
      fuzz_findings+=("$(grep -m1 -o 'Test unit written to .*' "$log" || echo 'no input written')")
    fi
    fuzz_coverage+=("$(coverage_of_fuzz_log "$name" "$log")")
    say "fuzz: ${fuzz_coverage[-1]}"
  done
}

# What each fuzz target reached: libFuzzer's coverage (cov: code edges, ft:
# features) from its seeds alone and at the end of its run, so that a target
# whose inputs stop before the code it is meant for shows it in the figures.
fuzz_coverage=()
coverage_of_fuzz_log() {
  local seeds last
  seeds=$(grep -m1 -E '^#[0-9]+[[:space:]]+INITED ' "$2" | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  last=$(grep -E '^#[0-9]+[[:space:]].*cov: [0-9]+ ft: [0-9]+' "$2" | tail -n 1 |
         sed -E 's/^#([0-9]+).*(cov: [0-9]+ ft: [0-9]+).*/\2 after \1 inputs/')
  echo "$1: from its seeds ${seeds:-nothing reported}, at the end ${last:-nothing reported}"
}
report_fuzz_coverage() {
  [ ${#fuzz_coverage[@]} -gt 0 ] || return 0
  echo "fuzz coverage:"
  printf '  %s\n' "${fuzz_coverage[@]}"
}

# Prints each fuzz finding with its input (base64, when small enough to copy).
report_fuzz_findings() {
  local line input
  for line in "${fuzz_findings[@]}"; do
    echo "$line"
    input=${line#Test unit written to }
    if [ "$input" != "$line" ] && [ -f "$input" ] && [ "$(stat -c %s "$input")" -le 4096 ]; then
      base64 -w 0 "$input"; echo
    fi
  done
}

set +e
run_ctest "host (ASan, UBSan)" "$PROJECT_ROOT/build/host-asan" -j"$(nproc)"
# The tests that run code on several threads, under ThreadSanitizer: any
# report fails the program (second_deadlock_stack shows both lock orders).
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  run_ctest "host threads (TSan)" "$PROJECT_ROOT/build/host-tsan" -L threads
# The shipped files: stripped, debug files beside them, nothing else changed
# (the x86_64 ones are checked with the rest of its suite below).
run_ctest "i686 release files" "$PROJECT_ROOT/build/i686" -L release
say "reproducible: the main job's build of the deliverables in another folder against this one"
"$PROJECT_ROOT/testing/release/check_reproducible.sh" || failed+=("reproducible deliverables")
run_fuzzers

# From here on the suites run Wine programs (see unrandomized in the harness).
ctest_launcher=unrandomized
start_xvfb
use_prefix win64 "$run_dir" || { echo "error: the win64 Wine prefix"; exit 1; }
run_ctest "x86_64 under wine64" "$PROJECT_ROOT/build/x86_64"
stop_prefixes; stop_xvfb
# The x86 programs on a 640x480 screen: through qemu, Wine's software
# rendering costs by the pixel, and the screen saver's full-screen runs take
# about 1.5 minutes there instead of 4 at 1280x1024.
start_xvfb 640x480
use_prefix wow64 "$run_dir" || { echo "error: the wow64 Wine prefix"; exit 1; }
run_ctest "i686 smoke under 32-bit wine" "$PROJECT_ROOT/build/i686" -L smoke

finished=1
if [ ${#failed[@]} -gt 0 ]; then
  report_fuzz_findings
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test suites passed"
