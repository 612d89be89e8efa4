#!/usr/bin/env bash
# The main job: set up the machine, build every deliverable for both Windows
# targets into dist/<arch>/, and report what was built.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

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
