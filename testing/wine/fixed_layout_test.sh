#!/usr/bin/env bash
# The Windows suites run their Wine programs with address-space
# randomization off (unrandomized in harness.sh), which every process of the
# suite inherits; with it on, about one Wine start in 3000 fails at once.
# This test runs in the suite like any other and fails when the suite was
# started without it.
#   testing/wine/with-harness ctest --test-dir build/x86_64 -R wine_fixed_layout
flags=$(cat /proc/self/personality) || exit 1
if (( 0x$flags & 0x0040000 )); then
  echo "address-space randomization is off for this suite"
  exit 0
fi
echo "FAIL: this suite runs with address-space randomization on (personality $flags);" \
     "start it through testing/wine/with-harness or scripts/test-all.sh"
exit 1
