#!/usr/bin/env bash
# Checks scripts/build.sh and scripts/write-buildinfo.sh on a small stand-in
# project (an empty CMake project with the real scripts): a clone that was
# built, then moved or renamed, builds again; the cache moving is noticed;
# BUILDINFO names the commit also when the clone belongs to another user (as
# when root builds someone's clone).
#   bash scripts/tests/build_script_test.sh
set -uo pipefail
scripts=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/build-script-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

clone=$work/clone
mkdir -p "$clone/scripts/lib" "$clone/cmake"
cp "$scripts/build.sh" "$scripts/write-buildinfo.sh" "$clone/scripts/"
cp "$scripts/lib/common.sh" "$clone/scripts/lib/"
: >"$clone/cmake/toolchain-i686.cmake"
cat >"$clone/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(stand_in NONE)
set(COMPANIONS_CACHE_DIR $ENV{COMPANIONS_CACHE} CACHE PATH "")
file(MAKE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist/i686)
add_custom_target(stand_in ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built)
EOF
git -C "$clone" init -q && git -C "$clone" add -A \
  && git -C "$clone" -c user.name=test -c user.email=test@invalid commit -qm "stand-in"
commit=$(git -C "$clone" rev-parse --short HEAD)
export COMPANIONS_CACHE=$work/cache COMPANIONS_TESTS=OFF

build() { bash "$1/scripts/build.sh" i686 >"$work/build.log" 2>&1; }
source_line() { grep '^source: ' "$1/dist/BUILDINFO"; }

build "$clone" || fail "first build: $(cat "$work/build.log")"
[ "$(source_line "$clone")" = "source: $commit" ] || fail "first build: BUILDINFO says '$(source_line "$clone")'"
echo "checked: first build"

# case | where the clone is now (below the work folder) | the cache it uses
CASES=(
  "renamed clone|renamed|cache"
  "clone moved elsewhere|elsewhere/deeper/clone|cache"
  "another cache|elsewhere/deeper/clone|other-cache"
)
for row in "${CASES[@]}"; do
  IFS='|' read -r name place cache <<<"$row"
  if [ "$clone" != "$work/$place" ]; then
    mkdir -p "$(dirname "$work/$place")" && mv "$clone" "$work/$place" && clone=$work/$place
  fi
  export COMPANIONS_CACHE=$work/$cache
  rm -f "$clone/build/i686/built"
  build "$clone" || fail "$name: the build fails: $(tail -n 5 "$work/build.log")"
  [ -f "$clone/build/i686/built" ] || fail "$name: nothing was built"
  grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$clone" "$clone/build/i686/CMakeCache.txt" \
    || fail "$name: the build tree still names another clone"
  grep -qxF "COMPANIONS_CACHE_DIR:PATH=$COMPANIONS_CACHE" "$clone/build/i686/CMakeCache.txt" \
    || fail "$name: the build tree still names another cache"
  echo "checked: $name"
done

# The clone owned by another user, built by root: git refuses such a
# repository unless it is named safe.
if [ "$(id -u)" = 0 ]; then
  chown -R nobody "$clone"
  build "$clone" || fail "other owner: the build fails: $(tail -n 5 "$work/build.log")"
  [ "$(source_line "$clone")" = "source: $commit" ] \
    || fail "other owner: BUILDINFO says '$(source_line "$clone")', expected the commit $commit"
  echo "checked: clone of another user"
else
  echo "skipped: clone of another user (needs root to hand the clone to another user)"
fi

# A build writes its dist/<arch>/ again, unsigned: BUILDINFO drops the signer
# of that architecture, and keeps the one of a signed folder not built now.
mkdir -p "$clone/dist/x86_64" "$clone/build/x86_64"
printf '[x86_64]\nsource: stand-in\n' >"$clone/build/x86_64/BUILDINFO.part"
{ sed -n '/^\[i686\]/,/^\[/p' "$clone/dist/BUILDINFO" | grep -v '^\[x86_64\]'
  printf 'signer subject: CN=i686 signer\nsigner sha256: 11\n'
  cat "$clone/build/x86_64/BUILDINFO.part"
  printf 'signer subject: CN=x64 signer\nsigner sha256: 22\n'; } >"$work/signed-BUILDINFO"
cp "$work/signed-BUILDINFO" "$clone/dist/BUILDINFO"
build "$clone" || fail "signed folders: the build fails: $(tail -n 5 "$work/build.log")"
signers=$(awk '/^\[/ { arch = $0 } /^signer / { print arch " " $0 }' "$clone/dist/BUILDINFO")
[ "$signers" = "[x86_64] signer subject: CN=x64 signer
[x86_64] signer sha256: 22" ] || fail "signed folders: BUILDINFO names the signers '$signers' after building i686"
echo "checked: the signer of a folder not built again"

if [ $failures = 0 ]; then echo "PASS build script"; else echo "FAIL build script: $failures"; exit 1; fi
