#!/usr/bin/env bash
# wine_smoke.sh <servicesim> <wine-run> <prefix> <wine_smoke_test.exe> <jiema.exe>
# The Windows client under wine64 against the simulated service running natively on 127.0.0.1:
#  1. jiema.exe itself starts and brings up its login window (an X window of the program appears);
#  2. wine_smoke_test.exe signs in through the real windows, rents a number and waits for its code,
#     recharges and releases 300 rows, with the first request of each 3 s slow.
# Exits 77 (skipped) when the Linux build of the simulated service is not there.
#
# JIEMA_SMOKE_DESKTOP=<width>x<height> runs step 2 inside a wine desktop of that size. Wine then
# manages the windows itself; on the bare virtual display it waits up to 2 s for a window manager
# every time a window is hidden (the login dialog's close), which the figures would otherwise show.
#
# Windows programs of one wine session share its desktop process, which stays bound to the X display
# it first met; the window tests therefore get a prefix of their own (<prefix>-gui) whose session
# starts on this run's virtual display and is ended with the run.
set -euo pipefail
sim=$1 wine_run=$2 prefix=$3-gui smoke=$4 exe=$5
wine_tools=$(cd "$(dirname "$0")/../../tools/wine" && pwd)
[ -x "$sim" ] || { echo "no simulated service at $sim (build the linux preset first)"; exit 77; }
if [ -z "${JIEMA_SMOKE_XVFB:-}" ]; then
  JIEMA_SMOKE_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi
"$wine_tools/prepare-prefix" "$prefix"
work=$(mktemp -d)
log=$work/servicesim.log
slow=:stall:at=1:ms=3000  # the first of each: the window must go on meanwhile (figures in the test's output)
"$sim" --port 0 --sms-delay 300 --fault "/api/version/check$slow" --fault "/api/project$slow" \
  --fault "/api/recharge$slow" --fault "/api/cancel/phone$slow" >"$log" 2>&1 &
sim_pid=$!
client_pid=
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
  kill "$sim_pid" 2>/dev/null || true
  "$wine_tools/stop-prefix" "$prefix"
  rm -rf "$work"
}
trap cleanup EXIT
port=
for _ in $(seq 50); do
  port=$(grep -oE '127\.0\.0\.1:[0-9]+' "$log" | head -1 | cut -d: -f2 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the simulated service did not start"; exit 1; }

# 1. The program: settings beside the exe, as on Windows.
cp "$exe" "$work/jiema.exe"
printf '[settings]\r\nApiBaseUrl = http://127.0.0.1:%s\r\nVersionCheckUrl = 127.0.0.1:%s/api/version/check\r\n' \
  "$port" "$port" >"$work/jiema-settings.ini"
"$wine_run" "$prefix" "$work/jiema.exe" </dev/null >"$work/client.log" 2>&1 &
client_pid=$!
shown=
for _ in $(seq 200); do
  if xdotool search --onlyvisible --name '.' >/dev/null 2>&1; then
    shown=1
    break
  fi
  sleep 0.1
done
kill "$client_pid" 2>/dev/null || true
wait "$client_pid" 2>/dev/null || true
client_pid=
[ -n "$shown" ] || { echo "jiema.exe showed no window"; cat "$work/client.log"; exit 1; }
echo "jiema.exe came up with its login window"

# 2. Sign-in, rent, code, through the real windows.
if [ -z "${JIEMA_SMOKE_DESKTOP:-}" ]; then
  JIEMA_SMOKE_SERVICE=127.0.0.1:$port "$wine_run" "$prefix" "$smoke" --gtest_brief=1 </dev/null
  exit
fi
# Wine's desktop does not pass the exit code on: the outcome is read from the test's own report.
JIEMA_SMOKE_SERVICE=127.0.0.1:$port "$wine_run" "$prefix" explorer "/desktop=jiema-smoke,$JIEMA_SMOKE_DESKTOP" \
  "Z:${smoke//\//\\}" --gtest_brief=1 </dev/null | tee "$work/smoke.out"
grep -q '^\[  PASSED  \]' "$work/smoke.out" && ! grep -q '^\[  FAILED  \]' "$work/smoke.out"
