#!/usr/bin/env bash
# Turns a crash dump of the screen saver into a stack through our modules:
#   bash scripts/crash-stack.sh DUMP [dist/<arch>]
# Without the folder, the dump's own architecture picks dist/i686 or
# dist/x86_64 of this clone. Prints the exception's code and address, then one
# frame a line as module!function file:line (scripts/lib/crash_stack.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: bash scripts/crash-stack.sh DUMP [dist/<arch>]" >&2
    exit 2
fi
dist=${2:-}
if [ -z "$dist" ]; then
    # The system information's processor architecture: 0 x86, 9 x86_64.
    arch=$(python3 -c '
import struct, sys
d = open(sys.argv[1], "rb").read()
if d[:4] == b"MDMP" and len(d) >= 32:
    count, directory = struct.unpack_from("<II", d, 8)
    for n in range(count):
        if directory + 12 * n + 12 > len(d):
            break
        kind, size, rva = struct.unpack_from("<III", d, directory + 12 * n)
        if kind == 7 and rva + 2 <= len(d):
            print({0: "i686", 9: "x86_64"}.get(struct.unpack_from("<H", d, rva)[0], ""))
            break
' "$1" 2>/dev/null || true)
    dist="$here/../dist/${arch:-x86_64}"
fi
exec python3 "$here/lib/crash_stack.py" "$1" "$dist"
