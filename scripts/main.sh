#!/usr/bin/env bash
# The main job: set up the machine, build every deliverable for both Windows
# targets into dist/<arch>/, report what was built, then run the screen
# saver on the sample movie under Wine and save a few screenshots of it.
# SCREENSHOTS=<folder> chooses where they go (default: screenshots/ in the
# clone); the screen saver runs on $DISPLAY when it answers, else on Xvfb.
set -uo pipefail
source "$(dirname "$0")/../testing/wine/harness.sh"
set -e

"$PROJECT_ROOT/scripts/bootstrap.sh"
"$PROJECT_ROOT/scripts/build.sh" i686 x86_64

say "built:"
for arch in "${WINDOWS_ARCHS[@]}"; do
  for f in "$PROJECT_ROOT/dist/$arch"/*; do
    [ -f "$f" ] || continue
    printf '  dist/%s/%-16s %8d bytes  %s\n' "$arch" "$(basename "$f")" "$(stat -c %s "$f")" \
      "$(file -b "$f" | cut -d, -f1)"
  done
done

# The demonstration: the x64 build of the screen saver on the sample movie.
shots=$(realpath -m "${SCREENSHOTS:-$PROJECT_ROOT/screenshots}")
run_dir=$(mktemp -d /tmp/companions-main.XXXXXX)
trap 'stop_prefixes; stop_xvfb; rm -rf "$run_dir"' EXIT
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  start_xvfb
fi
use_prefix win64 "$run_dir"
rm -f "$shots"/display-*.png "$shots"/frame-*.png
say "running the screen saver on samples/sample.ogv (display $DISPLAY)"
python3 "$PROJECT_ROOT/screensaver/tests_e2e/main_job_run.py" \
  --scr "$PROJECT_ROOT/dist/x86_64/screensaver.scr" --driver "$PROJECT_ROOT/build/x86_64/bin/saver_driver.exe" \
  --player "$PROJECT_ROOT/build/x86_64/bin/screensaver_benchmark.exe" \
  --movie "$PROJECT_ROOT/samples/sample.ogv" --out "$shots"
say "screenshots of the screen saver are in $shots"
