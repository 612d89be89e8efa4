#!/usr/bin/env bash
# Everything the build and the tests need on a Debian 12 machine, as root:
# packages, then the static dependencies for both Windows targets.
set -euo pipefail
here=$(dirname "$0")
"$here/bootstrap-packages.sh"
"$here/bootstrap-deps.sh"
