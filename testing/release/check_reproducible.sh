#!/usr/bin/env bash
# Builds the i686 deliverables a second time from a copy of this tree in
# another folder (a later time, another path) and compares them with
# dist/i686/, which the normal build made: the same sources must give the same
# bytes. Only the "deliverables" target is built in the copy.
# Usage: check_reproducible.sh   (after scripts/build.sh i686)
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"

arch=i686
sums=$PROJECT_ROOT/dist/$arch/SHA256SUMS
[ -f "$sums" ] || die "$sums is missing: build $arch first"

work=$(mktemp -d /tmp/companions-repro.XXXXXX)
copy=$work/second-clone-of-the-tree
mkdir -p "$copy"
# The working tree as it is (edits not yet committed included), without
# build output or anything git ignores.
if git -C "$PROJECT_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$PROJECT_ROOT" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ ! -e "$f" ] || printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -xf - -C "$copy"
else
  (cd "$PROJECT_ROOT" && tar --exclude=./build --exclude=./dist -cf - .) | tar -xf - -C "$copy"
fi

start=$(now)
BUILD_TARGETS=deliverables bash "$copy/scripts/build.sh" "$arch"
say "second build of the $arch deliverables took $(( $(now) - start )) s"

if cmp -s "$sums" "$copy/dist/$arch/SHA256SUMS"; then
  rm -rf "$work"
  say "the $arch deliverables are reproducible"
  exit 0
fi
echo "FAIL: the $arch deliverables differ between two builds of the same tree:"
diff "$sums" "$copy/dist/$arch/SHA256SUMS" || true
(cd "$PROJECT_ROOT/dist/$arch/debug" && sha256sum -- *) >"$work/debug.first"
(cd "$copy/dist/$arch/debug" && sha256sum -- *) >"$work/debug.second"
diff "$work/debug.first" "$work/debug.second" | sed 's/^/  debug files: /' || true
echo "the second build is kept in $copy (compare with diffoscope)"
exit 1
