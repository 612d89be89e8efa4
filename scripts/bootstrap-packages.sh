#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need. Quiet and
# quick when everything is already there.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

PACKAGES=(
  # toolchains and build tools
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 mingw-w64-tools
  cmake ninja-build nasm make patch dpkg-dev pkg-config python3 file
  # image decoders compiled into our D3DX layer
  libstb-dev
  # the Windows platform: Wine with its 32-bit side (through qemu where x86
  # code cannot run natively)
  wine wine64 wine32:i386 wine32-preloader:i386 qemu-user-static
  libgl1-mesa-dri libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libxrender1:i386
  libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxcomposite1:i386 libxinerama1:i386
  libxxf86vm1:i386
  # the display, and the media tools that make fixtures and read frames
  xvfb x11-apps x11-utils imagemagick ffmpeg fonts-dejavu-core
)
# Only the tests need these; the main job (COMPANIONS_TESTS=OFF) goes without.
TEST_PACKAGES=(
  # host builds of the portable code, its tests, sanitizers and fuzzers
  g++ googletest libgtest-dev libgmock-dev zlib1g-dev libminizip-dev clang libclang-rt-14-dev
  libogg-dev libtheora-dev libvpx-dev libwebp-dev libyuv-dev liblog4cplus-dev
  # fixtures in the plug-in's formats
  vpx-tools webp
  # the signing test: scripts/sign.sh's tool, and the throwaway certificates
  osslsigncode openssl
)
[ "$COMPANIONS_TESTS" = OFF ] || PACKAGES+=("${TEST_PACKAGES[@]}")

missing() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || echo "$p"
  done
}

enable_deb_src() {
  local f=/etc/apt/sources.list.d/debian.sources changed=1
  if [ -f "$f" ] && grep -q '^Types: deb$' "$f"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"; changed=0
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list \
     && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >> /etc/apt/sources.list; changed=0
  fi
  return $changed
}

need_update=0
enable_deb_src && need_update=1
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386; need_update=1
fi
# deb-src lists are needed for `apt-get source`; a machine that never fetched them has none.
compgen -G "/var/lib/apt/lists/*_Sources*" >/dev/null || need_update=1

todo=$(missing)
if [ -n "$todo" ] || [ $need_update = 1 ]; then
  say "packages: updating lists"
  apt-get update -qq
fi
if [ -n "$todo" ]; then
  say "packages: installing $(echo $todo | wc -w) packages"
  start=$(now)
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $todo 2>&1 >/dev/null | grep -v "^debconf: delaying" >&2 || true
  todo=$(missing)
  [ -z "$todo" ] || die "packages still missing after apt-get install: $todo"
  say "packages: done in $(( $(now) - start )) s"
fi
