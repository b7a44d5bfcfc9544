# The environment every Wine run of the project uses. Sourced, not run.
# Everything Wine, Mesa and ALSA write goes below QM_CACHE, never into the user's home.
QM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export QM_CACHE=${QM_CACHE:-$QM_ROOT/.cache}
export QM_WINE=/usr/lib/wine/wine64            # /usr/bin/wine tries the 32-bit loader
export QM_WINESERVER=/usr/lib/wine/wineserver64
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
