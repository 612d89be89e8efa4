#!/usr/bin/env bash
# The main job's build (COMPANIONS_TESTS=OFF, only the "deliverables" target)
# of both architectures, made from a copy of this tree in another folder that
# reaches the set-up's cache by another path, must give the same bytes as
# this tree's build (the test command's, COMPANIONS_TESTS=ON): every file of
# dist/<arch>/ (deliverables, debug files, notices, SHA256SUMS) and
# dist/BUILDINFO. The copy is no git checkout: it is told what git describes
# this tree as (COMPANIONS_SOURCE_VERSION), for its version information and
# BUILDINFO.
# Usage: check_reproducible.sh   (after scripts/build.sh i686 x86_64)
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"

first=$PROJECT_ROOT/dist
for arch in "${WINDOWS_ARCHS[@]}"; do
  [ -s "$first/$arch/SHA256SUMS" ] || die "$first/$arch/SHA256SUMS is missing or empty: build $arch first"
done

work=$(mktemp -d /tmp/companions-repro.XXXXXX)
keep=""
at_exit '[ -n "$keep" ] || rm -rf "$work"'
copy=$work/second-clone-of-the-tree
mkdir -p "$copy"
# The working tree as it is (edits not yet committed included), without
# build output or anything git ignores.
if project_git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$PROJECT_ROOT" && project_git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ ! -e "$f" ] || printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -xf - -C "$copy"
else
  (cd "$PROJECT_ROOT" && tar --exclude=./build --exclude=./dist --exclude=./.git -cf - .) | tar -xf - -C "$copy"
fi
ln -s "$COMPANIONS_CACHE" "$work/cache-by-another-path"

start=$(now)
COMPANIONS_SOURCE_VERSION=$(project_git describe --always --dirty) \
COMPANIONS_TESTS=OFF COMPANIONS_CACHE=$work/cache-by-another-path BUILD_TARGETS=deliverables \
  bash "$copy/scripts/build.sh" "${WINDOWS_ARCHS[@]}"
say "the main job's build of the deliverables took $(( $(now) - start )) s"
second=$copy/dist

# Files of one architecture's folder, by path below it.
files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

problems=()
for arch in "${WINDOWS_ARCHS[@]}"; do
  a=$(files_of "$first/$arch"); b=$(files_of "$second/$arch" 2>/dev/null || true)
  [ -n "$a" ] && [ -n "$b" ] || { problems+=("$arch: no files to compare"); continue; }
  [ "$a" = "$b" ] || problems+=("$arch: the builds made different files:
$(diff <(echo "$a") <(echo "$b") | grep '^[<>]' | sed 's/^</  test command only:/; s/^>/  main job only:/')")
  while read -r f; do
    [ ! -f "$second/$arch/$f" ] || cmp -s "$first/$arch/$f" "$second/$arch/$f" \
      || problems+=("$arch: $f differs")
  done <<<"$a"
done
if ! diff "$first/BUILDINFO" "$second/BUILDINFO" >"$work/buildinfo.diff"; then
  problems+=("BUILDINFO differs: $(cat "$work/buildinfo.diff")")
fi

if [ ${#problems[@]} = 0 ]; then
  say "the deliverables of both architectures are reproducible ($(files_of "$first/i686" | wc -l) and $(files_of "$first/x86_64" | wc -l) files)"
  exit 0
fi
keep=1
printf 'FAIL: %s\n' "${problems[@]}"
echo "the second build is kept in $copy (compare with diffoscope)"
exit 1
