#!/usr/bin/env bash
# Sets everything up and runs every test: the host unit tests, the x64
# Windows tests under 64-bit Wine, and one smoke run per deliverable of the
# shipped x86 binaries under 32-bit Wine.
set -uo pipefail
source "$(dirname "$0")/../testing/wine/harness.sh"
set -e

"$PROJECT_ROOT/scripts/bootstrap.sh"
"$PROJECT_ROOT/scripts/build.sh" i686 x86_64 host-asan fuzz

run_dir=$(mktemp -d /tmp/companions-tests.XXXXXX)
cleanup() { stop_prefixes; stop_xvfb; rm -rf "$run_dir"; }
trap cleanup EXIT

failed=()
run_ctest() {
  local name=$1 dir=$2; shift 2
  local start; start=$(now)
  say "tests: $name"
  if ctest --test-dir "$dir" --output-on-failure --timeout 900 "$@"; then
    say "tests: $name passed in $(( $(now) - start )) s"
  else
    failed+=("$name")
  fi
}

# Each fuzz target runs for FUZZ_SECONDS from a copy of its seed corpus.
run_fuzzers() {
  local f name corpus seeds
  for f in "$PROJECT_ROOT"/build/fuzz/fuzzers/*; do
    [ -x "$f" ] && [ -f "$f" ] || continue
    name=$(basename "$f")
    corpus=$run_dir/corpus/$name
    mkdir -p "$corpus"
    if [ -f "$f.corpus" ]; then
      seeds=$(cat "$f.corpus")
      [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
    fi
    say "fuzz: $name for ${FUZZ_SECONDS:-30} s"
    if ! timeout -k 10 $(( ${FUZZ_SECONDS:-30} + 120 )) "$f" -max_total_time="${FUZZ_SECONDS:-30}" \
         -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" >"$run_dir/$name.log" 2>&1; then
      tail -n 60 "$run_dir/$name.log"
      failed+=("fuzz $name")
    fi
  done
}

set +e
run_ctest "host (ASan, UBSan)" "$PROJECT_ROOT/build/host-asan" -j"$(nproc)"
run_fuzzers

start_xvfb
use_prefix win64 "$run_dir" && use_prefix win32 "$run_dir" || { echo "error: Wine prefixes"; exit 1; }
run_ctest "x86_64 under wine64" "$PROJECT_ROOT/build/x86_64"
run_ctest "i686 smoke under 32-bit wine" "$PROJECT_ROOT/build/i686" -L smoke

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test suites passed"
