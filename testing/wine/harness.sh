# The Windows test platform: Xvfb, Wine prefixes, and 32-bit Wine through
# qemu. Source it; every function is safe to call more than once.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine

# Wine programs run with the kernel's address-space randomization off: the
# 64-bit loader is a program at a fixed address whose heap the kernel puts
# anywhere in the gigabyte above it, and about one start in 3000 the heap
# covers 0x7ffe0000, where every Windows process must map its shared user
# data. Such a start ends at once with status 1 and, under WINEDEBUG=-all,
# says nothing ("failed to map the shared user data"). Without randomization
# the heap sits right after the loader. What runs under
# `unrandomized <command...>` and everything it starts inherit this.
unrandomized() { setarch -R "$@"; }

export WINEDEBUG=-all
# No Mono or Gecko installers, and a crash ends the process instead of waiting in the debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# How 32-bit x86 programs run here is decided once, by how-x86-runs, and
# exported as COMPANIONS_X86_RUNS (native or qemu) for the tests. Where they
# cannot run natively, i386 ELF files are handed to qemu through binfmt_misc;
# an entry this harness registered is removed by release_i386_binfmt (the
# test command's exit), so it never outlives the run that needed it. The
# mark file says that this run (and not someone else) made it.
: "${HARNESS_BINFMT_MARK:=/tmp/companions-binfmt-registered.$$}"
export HARNESS_BINFMT_MARK
ensure_i386_binfmt() {
  if [ -z "${COMPANIONS_X86_RUNS:-}" ]; then
    COMPANIONS_X86_RUNS=$("$PROJECT_ROOT/testing/wine/how-x86-runs") || die "cannot tell how x86 programs run here"
    say "wine: 32-bit x86 programs run here: $COMPANIONS_X86_RUNS"
  fi
  export COMPANIONS_X86_RUNS
  [ "$COMPANIONS_X86_RUNS" = native ] && return
  local dir=/proc/sys/fs/binfmt_misc
  [ -e $dir/register ] || mount -t binfmt_misc binfmt_misc $dir
  if [ ! -e $dir/qemu-i386 ]; then
    say "wine: registering qemu-i386-static for i386 ELF (until the end of this run)"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' > $dir/register
    : > "$HARNESS_BINFMT_MARK"
  fi
  timeout 120 "$WINE32" --version >/dev/null 2>&1 || die "32-bit Wine does not run, even through qemu"
}

release_i386_binfmt() {
  [ -e "$HARNESS_BINFMT_MARK" ] || return 0
  rm -f "$HARNESS_BINFMT_MARK"
  if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    echo -1 > /proc/sys/fs/binfmt_misc/qemu-i386 && say "wine: removed the qemu-i386 binfmt entry this run registered"
  fi
  return 0
}

wine_version() { "$WINE64" --version | tr -c 'A-Za-z0-9.\n' _; }

# Stops the window manager wait: without one, Wine stalls 2 s whenever a window is withdrawn.
_configure_prefix() {
  "$@" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

# How long a prefix boot may show no sign of life (no CPU time used by its
# processes, no output) before it counts as hung, and how long it may take.
: "${WINE_BOOT_STALL_SECONDS:=90}"
: "${WINE_BOOT_LIMIT_SECONDS:=600}"
# How long Wine programs may run with no wineserver (one starts it at once).
: "${WINE_BOOT_SERVERLESS_SECONDS:=15}"

# PIDs of the processes whose environment names this prefix: everything a
# boot started, its wineserver included (the prefix is a fresh folder).
_prefix_pids() {
  local f
  for f in $(grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null); do
    f=${f#/proc/}; echo "${f%/environ}"
  done
}

# "<CPU ticks> <server> <clients>" of those processes: the ticks they have
# used between them, whether a wineserver is among them, and how many Wine
# programs (they rename themselves after their .exe) are.
_prefix_activity() {
  local pid stat ticks=0 server=0 clients=0 comm fields
  for pid in "$@"; do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    comm=${stat#*(}; comm=${comm%)*}
    read -ra fields <<<"${stat##*) }"
    ticks=$(( ticks + fields[11] + fields[12] ))
    case $comm in
      wineserver*) server=1 ;;
      *.exe) clients=$((clients + 1)) ;;
    esac
  done
  echo "$ticks $server $clients"
}

_kill_prefix_processes() {
  local pids
  pids=$(_prefix_pids "$1")
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null
  return 0
}

# A killed process can stay a zombie when nothing reaps it; that is gone enough.
_process_alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Runs "$@" (a prefix boot; a function is fine) with WINEPREFIX=<prefix>, its
# output in <log>, and watches it. A boot whose wineserver dies leaves the
# rest waiting on pipes for ever, so the boot fails as soon as the log says
# the server crashed, when Wine programs run with no server for a while,
# when nothing moves for WINE_BOOT_STALL_SECONDS, or after <limit> seconds.
# On failure every process of the prefix is killed and BOOT_FAILURE says why.
#   _watched_boot <prefix> <log> <limit> <command...>
_watched_boot() {
  local prefix=$1 log=$2 limit=$3; shift 3
  ( export WINEPREFIX=$prefix; "$@" ) >"$log" 2>&1 </dev/null &
  WATCHED_BOOT_JOB=$!
  local job=$! begun=$SECONDS moved=$SECONDS orphaned="" last="" now_state ticks server clients size status
  BOOT_FAILURE=""
  while kill -0 "$job" 2>/dev/null; do
    sleep 1
    if grep -q "wineserver crashed" "$log" 2>/dev/null; then
      BOOT_FAILURE="its wineserver crashed"
    else
      read -r ticks server clients <<<"$(_prefix_activity "$job" $(_prefix_pids "$prefix"))"
      size=$(stat -c %s "$log" 2>/dev/null || echo 0)
      now_state="$ticks $size"
      [ "$now_state" = "$last" ] || moved=$SECONDS
      last=$now_state
      if [ "$server" = 0 ] && [ "$clients" -gt 0 ]; then orphaned=${orphaned:-$SECONDS}; else orphaned=""; fi
      if [ -n "$orphaned" ] && (( SECONDS - orphaned >= WINE_BOOT_SERVERLESS_SECONDS )); then
        BOOT_FAILURE="its wineserver died ($clients Wine programs left without one)"
      elif (( SECONDS - moved >= WINE_BOOT_STALL_SECONDS )); then
        BOOT_FAILURE="no progress for $WINE_BOOT_STALL_SECONDS s"
      elif (( SECONDS - begun >= limit )); then
        BOOT_FAILURE="not done after $limit s"
      fi
    fi
    if [ -n "$BOOT_FAILURE" ]; then
      { kill -KILL "$job"; _kill_prefix_processes "$prefix"; wait "$job"; } 2>/dev/null
      return 1
    fi
  done
  wait "$job"; status=$?
  if [ $status != 0 ]; then
    BOOT_FAILURE="it ended with status $status"
  elif grep -q "wineserver crashed" "$log" 2>/dev/null; then
    BOOT_FAILURE="its wineserver crashed"
  else
    return 0
  fi
  _kill_prefix_processes "$prefix"
  return 1
}

# Runs <boot command...> under _watched_boot for <dir>/prefix, from an empty
# prefix each time, and retries once. Reports each failure with the end of
# its log on stderr; fails when the second attempt fails too.
#   _boot_with_retry <dir> <what> <boot command...>
_boot_with_retry() {
  local dir=$1 what=$2 attempt; shift 2
  for attempt in 1 2; do
    rm -rf "$dir/prefix"
    _watched_boot "$dir/prefix" "$dir/boot.log" "$WINE_BOOT_LIMIT_SECONDS" "$@" && return 0
    say "wine: creating $what failed on attempt $attempt of 2: $BOOT_FAILURE; last lines of its log:" >&2
    tail -n 15 "$dir/boot.log" | sed 's/^/    /' >&2
  done
  return 1
}

# The boots themselves, each ending when its wineserver has gone.
# win64: a 64-bit prefix for the x64 programs, created with the 32-bit loader
# hidden, which skips the WoW64 set-up.
# wow64: a 64-bit prefix with its 32-bit side, for the x86 programs, which run
# there as on 64-bit Windows: the program and every DLL it loads are 32-bit
# Wine (through qemu where the machine cannot run x86 code), while Wine's own
# services and desktop process are 64-bit. In a 32-bit-only prefix those run
# through qemu too, where the desktop process (explorer.exe) dies now and then
# ("Got unexpected trap -1", an illegal instruction in ntdll) and takes every
# window of the session with it.
_boot_win64_prefix() {
  unrandomized unshare -m sh -c "mount --bind /bin/false $WINE32 && $WINE64 wineboot -i && $(command -v wineserver) -w" || return
  _configure_prefix unrandomized "$WINE64"
  wineserver -w
}
_boot_wow64_prefix() {
  unrandomized "$WINE64" wineboot -i || return
  _configure_prefix unrandomized "$WINE64"
  wineserver -w
}

# What a prefix boot leaves behind, ended: its processes, its folder and a
# part-written archive. Never fails, so that under `set -e` the subshell that
# made the prefix keeps its own status.
_end_prefix_boot() {
  if [ -n "${WATCHED_BOOT_JOB:-}" ]; then kill -KILL "$WATCHED_BOOT_JOB" 2>/dev/null || true; fi
  _kill_prefix_processes "$1/prefix"
  rm -rf "$1" "$2"
}

# Builds (once) and caches an archived prefix; prints the archive's path.
# Ended early (an error, Ctrl-C, or TERM from whoever started it in the
# background), it leaves no Wine process of the boot and no temporary folder.
cached_prefix() (
  kind=$1 archive="$COMPANIONS_CACHE/wine/prefix-$1-$(wine_version).tar"
  if [ ! -f "$archive" ]; then
    dir=$(mktemp -d) && start=$(now)
    trap '_end_prefix_boot "$dir" "$archive.$BASHPID.tmp"' EXIT
    trap 'exit 130' INT; trap 'exit 143' TERM; trap 'exit 129' HUP
    say "wine: creating the $kind prefix (once; cached afterwards)" >&2
    [ "$kind" = wow64 ] && ensure_i386_binfmt >&2
    _boot_with_retry "$dir" "the $kind prefix" "_boot_${kind}_prefix" \
      || die "wine: the $kind prefix could not be created (twice); see above"
    mkdir -p "$(dirname "$archive")"
    # Another run may be making the same prefix: each writes its own file.
    tar -C "$dir" -cf "$archive.$BASHPID.tmp" prefix && mv "$archive.$BASHPID.tmp" "$archive"
    say "wine: $kind prefix ready in $(( $(now) - start )) s" >&2
  fi
  echo "$archive"
)

# A fresh copy of the cached prefix for this run, with a persistent wineserver
# so that process starts are quick. Exports WINEPREFIX_WIN64 or WINEPREFIX_WOW64,
# which wine-run picks by architecture. Fails when the prefix cannot be made
# or unpacked (an archive that does not unpack is removed, so that the next
# run makes it again) or its wineserver does not start.
use_prefix() {
  local kind=$1 run_dir=$2 archive prefix
  archive=$(cached_prefix "$kind") || return 1
  mkdir -p "$run_dir/$kind"
  prefix=$run_dir/$kind/prefix
  if ! tar -C "$run_dir/$kind" -xf "$archive" || [ ! -f "$prefix/system.reg" ]; then
    echo "error: the cached $kind Wine prefix $archive does not unpack to a prefix; removed" >&2
    rm -f "$archive"
    return 1
  fi
  [ "$kind" = wow64 ] && ensure_i386_binfmt
  export "WINEPREFIX_${kind^^}=$prefix"
  WINEPREFIX=$prefix wineserver -p >/dev/null 2>&1 </dev/null \
    || { echo "error: no wineserver for the $kind prefix" >&2; return 1; }
}

stop_prefixes() {
  local p
  for p in "${WINEPREFIX_WIN64:-}" "${WINEPREFIX_WOW64:-}"; do
    [ -n "$p" ] && WINEPREFIX=$p wineserver -k >/dev/null 2>&1
  done
  return 0
}

# Starts Xvfb, 1280x1024 unless a size is given as WxH; sets DISPLAY and
# XVFB_PID. Xvfb picks a free display itself and reports it once it accepts
# connections (-displayfd): runs started at once never race for one display.
start_xvfb() {
  local size=${1:-1280x1024} reported i number
  reported=$(mktemp /tmp/xvfb-display.XXXXXX)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$reported" >/dev/null 2>&1 </dev/null &
  XVFB_PID=$!
  for i in $(seq 300); do
    number=$(cat "$reported")
    # Complete once the line ends: the number and its line break.
    if [[ $number =~ ^[0-9]+$ ]] && [ -z "$(tail -c 1 "$reported")" ]; then
      rm -f "$reported"
      export DISPLAY=":$number"
      return
    fi
    kill -0 $XVFB_PID 2>/dev/null || { rm -f "$reported"; die "Xvfb did not start"; }
    sleep 0.1
  done
  rm -f "$reported"
  stop_xvfb
  die "Xvfb did not report a display within 30 s"
}

stop_xvfb() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null; XVFB_PID=""; }
