#!/usr/bin/env bash
# The main job: set up the machine, build every deliverable for both Windows
# targets into dist/<arch>/, report what was built, then run the screen
# saver on the sample movie under Wine with the frame probe and save a few of
# the frames it presented, and a contact sheet of them with their movie times.
# SCREENSHOTS=<folder> chooses where they go (default: screenshots/ in the
# clone); the screen saver runs on $DISPLAY when it answers, else on Xvfb.
set -uo pipefail
source "$(dirname "$0")/../testing/wine/harness.sh"
set -e

# No test programs: the set-up skips what only the tests need and the build
# leaves out the GoogleTest programs.
export COMPANIONS_TESTS=OFF
# Whatever ends the job (a failed build, Ctrl-C), the run's Wine processes,
# display and folder go with it, as does the prefix boot below.
run_dir=""
at_exit 'stop_prefixes; stop_xvfb; [ -z "$run_dir" ] || rm -rf "$run_dir"'
"$PROJECT_ROOT/scripts/bootstrap.sh"
# The Wine prefix for the run is made (once) while the build runs: its boot
# mostly waits, the build mostly computes.
make_run_prefix() { cached_prefix win64 >/dev/null; }
start_background make_run_prefix
prefix_job=$LAST_JOB
# Only the deliverables (the "deliverables" target: everything shipped to
# dist/ and its SHA256SUMS), plus what the run uses on x86_64: the probe and
# the driver that reads the window and sends the key.
BUILD_TARGETS="deliverables" "$PROJECT_ROOT/scripts/build.sh" i686
BUILD_TARGETS="deliverables frame_probe saver_driver" "$PROJECT_ROOT/scripts/build.sh" x86_64

say "built (stripped; each one's debug information is in dist/<arch>/debug/<file>.debug):"
for arch in "${WINDOWS_ARCHS[@]}"; do
  for f in "$PROJECT_ROOT/dist/$arch"/*; do
    [ -f "$f" ] && [ "$(basename "$f")" != SHA256SUMS ] || continue
    what=$(file -b "$f" | cut -d, -f1)
    [ "$(basename "$f")" != THIRD-PARTY-NOTICES.txt ] || what="notices of the third-party software linked in"
    printf '  dist/%s/%-24s %8d bytes  %s\n' "$arch" "$(basename "$f")" "$(stat -c %s "$f")" "$what"
  done
  printf '  dist/%s/debug/                   %8d bytes  debug information, for turning crash addresses into lines\n' \
    "$arch" "$(du -cb "$PROJECT_ROOT/dist/$arch/debug"/*.debug | tail -n 1 | cut -f1)"
  printf '  dist/%s/SHA256SUMS               checksums of the files above\n' "$arch"
done
printf '  dist/BUILDINFO                    source commit, compiler and dependency versions (and any security update that could not be fetched)\n'

# The demonstration: the x64 build of the screen saver on the sample movie
# (the x86 one runs the same sources through qemu, several times slower).
shots=$(realpath -m "${SCREENSHOTS:-$PROJECT_ROOT/screenshots}")
run_dir=$(mktemp -d /tmp/companions-main.XXXXXX)
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  start_xvfb
fi
wait_background "$prefix_job" || die "the Wine prefix for the run could not be made"
use_prefix win64 "$run_dir"
rm -f "$shots"/display-*.png "$shots"/frame-*.png "$shots"/contact-sheet.png
say "running the screen saver on samples/sample.ogv (display $DISPLAY)"
unrandomized python3 "$PROJECT_ROOT/screensaver/tests_e2e/main_job_run.py" \
  --scr "$PROJECT_ROOT/dist/x86_64/screensaver.scr" --driver "$PROJECT_ROOT/build/x86_64/bin/saver_driver.exe" \
  --probe "$PROJECT_ROOT/build/x86_64/probe/d3d8.dll" \
  --movie "$PROJECT_ROOT/samples/sample.ogv" --out "$shots"
say "frames of the screen saver and their contact sheet are in $shots"
