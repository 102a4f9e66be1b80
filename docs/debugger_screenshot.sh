#!/usr/bin/env bash
# Takes docs/debugger.png: the demo running with the debugger window beside it, on a virtual
# display. Needs xvfb, xdotool and imagemagick; run from the checkout after a build:
#   xvfb-run -s "-screen 0 1280x800x24" docs/debugger_screenshot.sh
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"
games="$(mktemp -d)"
trap 'kill "$program" 2>/dev/null || true; rm -rf "$games"' EXIT
cp "$checkout/build/cartridges/demo.gb" "$checkout/build/cartridges/demo.sym" "$games/"
cd "$games"
"$checkout/build/shell/tandra" demo.gb &
program=$!
sleep 2
main="$(xdotool search --sync --onlyvisible --name '^Tandra$' | head -1)"
xdotool windowmove "$main" 40 150
xdotool windowfocus --sync "$main"
xdotool key shift+d
sleep 1
debugger="$(xdotool search --sync --onlyvisible --name '^Tandra Debugger$' | head -1)"
xdotool windowsize "$debugger" 900 660
xdotool windowmove "$debugger" 300 40
xdotool windowfocus --sync "$debugger"
sleep 2
# Paused, out of the routine it was in and one step on, so that the listing, the registers and the status line
# show a stop.
xdotool key F6 shift+F11 F11
sleep 1
import -window root "$checkout/docs/debugger.png"
