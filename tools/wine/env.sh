# The environment every Wine run of the project uses. Sourced, not run.
# Everything Wine, Mesa and ALSA write goes below QM_CACHE, never into the user's home.
QM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export QM_CACHE=${QM_CACHE:-$QM_ROOT/.cache}
export QM_WINE=/usr/lib/wine/wine64            # /usr/bin/wine tries the 32-bit loader
export QM_WINESERVER=/usr/lib/wine/wineserver64
export QM_WINE32=/usr/lib/wine/wine            # the 32-bit loader, which QM_WINE hands 32-bit programs to
export HOME=$QM_CACHE/home
export XDG_CACHE_HOME=$HOME/.cache XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$QM_CACHE/xdg
export WINEPREFIX=$QM_CACHE/prefix WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d;mscoree=d;mshtml=d"  # a crash ends at once, never in the debugger
# Our own Xvfb picks a free display and tools/wine/run records it; QM_DISPLAY names another.
export DISPLAY=${QM_DISPLAY:-$(cat "$QM_CACHE/display" 2>/dev/null || echo :0)}
export ALSA_CONFIG_PATH=$QM_CACHE/asound.conf
export PULSE_SERVER=unix:/nonexistent           # keep the pulse hooks of Wine and ALSA away
# Wine takes its Unix file-name encoding from the locale: without a UTF-8 one, names with
# letters beyond ASCII cannot be created. Every Debian system has C.UTF-8.
export LC_ALL=C.UTF-8
unset LANGUAGE

# A script that stops on an error names the step that failed: a test whose emulator
# gave up before the program ran shows why, not an empty output.
qm_name_failures() {
  set -E
  trap 'rc=$?; echo "${0##*/tools/}: \"$BASH_COMMAND\" failed (exit $rc)" >&2' ERR
}

# Whether this prefix's wineserver runs (it carries the prefix in its environment).
qm_server_running() {
  local pid
  for pid in $(pgrep -x wineserver64); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

# Whether the display in use is up. A socket file alone proves nothing: an Xvfb that
# was killed leaves its socket and lock behind, and its process may linger unreaped.
qm_display_running() {
  [ -n "${QM_DISPLAY:-}" ] && return 0
  local pid
  pid=$(cat "$QM_CACHE/xvfb.pid" 2>/dev/null) || return 1
  # "(Xvfb) S" and the like; a killed one no parent reaped reads "(Xvfb) Z".
  [[ "$(cut -d' ' -f2,3 "/proc/$pid/stat" 2>/dev/null)" =~ ^\(Xvfb\)\ [^ZX]$ ]] &&
    [ -s "$QM_CACHE/display" ]
}

# Whether 32-bit Windows programs can run: the 32-bit loader is there and the kernel runs it.
qm_wine32_works() {
  "$QM_WINE32" --version >/dev/null 2>&1
}

# Whether the kernel runs 32-bit x86 programs (IA-32 emulation built in and not turned
# off at boot): a 96-byte i386 program that only exits with code 42.
qm_kernel_runs_32bit() {
  local probe rc=0
  mkdir -p "$QM_CACHE" && probe=$(mktemp -p "$QM_CACHE" probe32.XXXXXX) || return 1
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xbb\x2a\x00\x00\x00\xb8\x01\x00\x00\x00\xcd\x80' >"$probe"
  chmod +x "$probe"
  ( exec "$probe" ) 2>/dev/null || rc=$?
  rm -f "$probe"
  [ "$rc" -eq 42 ]
}
