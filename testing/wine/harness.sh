# The Windows test platform: Xvfb, Wine prefixes, and 32-bit Wine through
# qemu. Source it; every function is safe to call more than once.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine
export WINEDEBUG=-all
# No Mono or Gecko installers, and a crash ends the process instead of waiting in the debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# 32-bit x86 code cannot run natively here: hand i386 ELF files to qemu.
ensure_i386_binfmt() {
  if timeout 60 "$WINE32" --version >/dev/null 2>&1; then return; fi
  local dir=/proc/sys/fs/binfmt_misc
  [ -e $dir/register ] || mount -t binfmt_misc binfmt_misc $dir
  if [ ! -e $dir/qemu-i386 ]; then
    say "wine: registering qemu-i386-static for i386 ELF"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' > $dir/register
  fi
  timeout 120 "$WINE32" --version >/dev/null 2>&1 || die "32-bit Wine does not run, even through qemu"
}

wine_version() { "$WINE64" --version | tr -c 'A-Za-z0-9.\n' _; }

# Stops the window manager wait: without one, Wine stalls 2 s whenever a window is withdrawn.
_configure_prefix() {
  "$@" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

# Builds (once) and caches an archived prefix; prints the archive's path.
# win64 prefixes are created with the 32-bit loader hidden, which skips the
# slow WoW64 set-up (their tests are 64-bit only); win32 ones boot through qemu.
cached_prefix() {
  local kind=$1 archive="$COMPANIONS_CACHE/wine/prefix-$1-$(wine_version).tar"
  if [ ! -f "$archive" ]; then
    local dir start
    dir=$(mktemp -d) && start=$(now)
    say "wine: creating the $kind prefix (once; cached afterwards)" >&2
    if [ "$kind" = win64 ]; then
      WINEPREFIX=$dir/prefix unshare -m sh -c \
        "mount --bind /bin/false $WINE32 && timeout 900 $WINE64 wineboot -i && $(command -v wineserver) -w" \
        >"$dir/boot.log" 2>&1 || { cat "$dir/boot.log" >&2; die "wine: $kind prefix failed"; }
      WINEPREFIX=$dir/prefix _configure_prefix "$WINE64"
    else
      ensure_i386_binfmt
      WINEPREFIX=$dir/prefix WINEARCH=win32 timeout 1200 "$WINE32" wineboot -i >"$dir/boot.log" 2>&1 \
        || { cat "$dir/boot.log" >&2; die "wine: $kind prefix failed"; }
      WINEPREFIX=$dir/prefix _configure_prefix "$WINE32"
    fi
    WINEPREFIX=$dir/prefix wineserver -w
    mkdir -p "$(dirname "$archive")"
    tar -C "$dir" -cf "$archive.tmp" prefix && mv "$archive.tmp" "$archive"
    rm -rf "$dir"
    say "wine: $kind prefix ready in $(( $(now) - start )) s" >&2
  fi
  echo "$archive"
}

# A fresh copy of the cached prefix for this run, with a persistent wineserver
# so that process starts are quick. Exports WINEPREFIX_WIN64 or WINEPREFIX_WIN32,
# which wine-run picks by architecture.
use_prefix() {
  local kind=$1 run_dir=$2 archive prefix
  archive=$(cached_prefix "$kind")
  mkdir -p "$run_dir/$kind"
  tar -C "$run_dir/$kind" -xf "$archive"
  prefix=$run_dir/$kind/prefix
  [ "$kind" = win32 ] && ensure_i386_binfmt
  export "WINEPREFIX_${kind^^}=$prefix"
  WINEPREFIX=$prefix wineserver -p >/dev/null 2>&1 </dev/null
}

stop_prefixes() {
  local p
  for p in "${WINEPREFIX_WIN64:-}" "${WINEPREFIX_WIN32:-}"; do
    [ -n "$p" ] && WINEPREFIX=$p wineserver -k >/dev/null 2>&1
  done
  return 0
}

# Starts Xvfb on a free display; sets DISPLAY and XVFB_PID.
start_xvfb() {
  local n=90
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 50); do
    [ -e /tmp/.X11-unix/X$n ] && return
    kill -0 $XVFB_PID 2>/dev/null || die "Xvfb did not start on :$n"
    sleep 0.1
  done
  die "Xvfb did not come up on :$n"
}

stop_xvfb() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null; XVFB_PID=""; }
