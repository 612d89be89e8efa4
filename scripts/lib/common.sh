# Shared settings and helpers of the project's scripts. Source it; do not run it.

# Everything built or downloaded outside the clone lives here, so a fresh
# clone on the same machine reuses it.
: "${COMPANIONS_CACHE:=/var/cache/companions}"
export COMPANIONS_CACHE

PROJECT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export PROJECT_ROOT

# ON: the set-up and the build include the tests; OFF (the main job): only
# what ships and what its run uses.
: "${COMPANIONS_TESTS:=ON}"
export COMPANIONS_TESTS

# The two Windows targets, by the names used for dist/ and the dependency prefixes.
WINDOWS_ARCHS=(i686 x86_64)

say() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*"; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

mingw_triple() { echo "$1-w64-mingw32"; }
deps_prefix() { echo "$COMPANIONS_CACHE/deps/$1"; }

# Seconds since the epoch, for elapsed-time reports.
now() { date +%s; }
