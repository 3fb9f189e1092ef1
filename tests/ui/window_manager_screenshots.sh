#!/bin/sh
# The screenshots once more on a real X server (Xvfb) under a window manager (openbox):
# each window as the manager frames it, and each frame at least as wide as its caption
# needs (brisalto-gui-screenshots fails otherwise). Skipped (77) without Xvfb or openbox.
#   window_manager_screenshots.sh HELPER OUTDIR [WIDTHxHEIGHT [ja|en]]
helper=$1
out=$2
size=${3:-1280x1024}
lang=${4:-ja}
command -v Xvfb >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 &&
  command -v xprop >/dev/null 2>&1 || {
  echo "Xvfb, openbox or xprop missing: skipped"
  exit 77
}
work=$(mktemp -d) || exit 1
# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.05; done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start"; cat "$work/xvfb.log"; kill "$xvfb" 2>/dev/null; rm -rf "$work"
  exit 1
fi
DISPLAY=:$(cat "$work/display")
export DISPLAY
HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# Until the manager has announced itself on the root window.
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done
QT_QPA_PLATFORM=xcb "$helper" "$out" "$lang"
status=$?
kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
rm -rf "$work"
exit $status
