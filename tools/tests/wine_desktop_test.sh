#!/usr/bin/env bash
# Wine's desktop process holds no test program's output: in a new server of its own,
# a program that needs a window hands back the end of its output pipe while another
# Wine program still runs. (Started by the first program that needed a window, the
# desktop kept that program's error output, and ctest waiting on it, until every
# other Wine program had ended.)
set -uo pipefail
tools=$(cd "$(dirname "$0")/.." && pwd)
export QM_CACHE=${1:?usage: wine_desktop_test.sh SCRATCH_CACHE}
unset QM_DISPLAY
rm -rf "$QM_CACHE"
trap '"$tools/wine/stop"; rm -rf "$QM_CACHE"' EXIT
"$tools/wine/run" cmd /c "ping -n 240 127.0.0.1 >nul" </dev/null >/dev/null 2>&1 &
other=$!
# The other program is up once the server is primed: its run holds the lock till then.
for _ in $(seq 600); do [ -s "$QM_CACHE/display" ] && flock "$QM_CACHE/run.lock" true && break; sleep 0.1; done
"$tools/wine/run" rundll32.exe user32.dll,GetDesktopWindow 2>&1 | cat
if kill -0 "$other" 2>/dev/null; then
  echo "1 passed, 0 failed"
else
  echo "the window program's output stayed open until the other Wine program ended"
  echo "0 passed, 1 failed"
  exit 1
fi
