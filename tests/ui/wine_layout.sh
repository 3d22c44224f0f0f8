#!/usr/bin/env bash
# wine_layout.sh <wine-run> <prefix> <ui_wine_smoke_test.exe> <dpi>: the Windows build's layout tests
# under wine at a display scale of <dpi> (96 is 100 %), on a virtual display of their own.
# The prefix is <prefix>-dpi<dpi>, with the scale set as the system's LogPixels.
set -euo pipefail
wine_run=$1 prefix=$2-dpi$4 exe=$3 dpi=$4
wine_tools=$(cd "$(dirname "$0")/../../tools/wine" && pwd)
if [ -z "${JIEMA_LAYOUT_XVFB:-}" ]; then
  JIEMA_LAYOUT_XVFB=1 exec xvfb-run -a -s "-screen 0 2560x1600x24" "$0" "$@"
fi
"$wine_tools/prepare-prefix" "$prefix"
trap '"$wine_tools/stop-prefix" "$prefix"' EXIT
if [ ! -f "$prefix/.jiema-dpi-$dpi" ]; then
  WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
  # The scale is read when the session starts.
  "$wine_tools/stop-prefix" "$prefix"
  "$wine_tools/prepare-prefix" "$prefix"
  touch "$prefix/.jiema-dpi-$dpi"
fi
"$wine_run" "$prefix" "$exe" --gtest_brief=1 --gtest_filter='WindowLayoutTest.*' </dev/null
