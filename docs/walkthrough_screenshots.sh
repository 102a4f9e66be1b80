#!/usr/bin/env bash
# Takes the pictures of docs/walkthrough.md: drives the demo and its debugger window on a virtual
# display with the keys and clicks the walkthrough tells, and saves docs/walkthrough/*.png.
# Needs Xvfb, xdotool and imagemagick; run from anywhere after a build (the tandra and
# demo_cartridge targets):  docs/walkthrough_screenshots.sh
# The program starts with a fresh home and XDG folders, so no settings of the user's take part.
# Qt widgets have no windows of their own, so clicks are placed from the debugger window's
# corner, which the script sizes and places itself; the places fit Xvfb's default fonts.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"
out="$checkout/docs/walkthrough"
work="$(mktemp -d)"
xvfb=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$program" ] && wait "$program" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display: the first number with no X lock file and no socket.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/runtime" "$work/games" "$out"
chmod 700 "$work/runtime"
cp "$checkout/build/cartridges/demo.gb" "$checkout/build/cartridges/demo.sym" "$work/games/"
cd "$work/games"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" \
  "$checkout/build/shell/tandra" demo.gb &
program=$!

main="$(xdotool search --sync --onlyvisible --name '^Tandra$' | head -1)"
xdotool windowmove "$main" 0 0
sleep 1

# Keys to one window, clicks at a place relative to the debugger window's corner.
keys() { local w="$1"; shift; xdotool windowfocus --sync "$w"; xdotool key --delay 80 "$@"; sleep 0.6; }
typed() { xdotool type --delay 40 "$1"; }
click() { xdotool mousemove --window "$debugger" "$1" "$2" click 1; sleep 0.6; }
shot() { import -window "$1" -depth 8 +repage "$work/shot.png"; convert "$work/shot.png" -colors 64 "PNG8:$out/$2.png"; }
# Both windows, side by side as placed.
shot_both() { import -window root -crop 1260x720+0+0 +repage "$work/shot.png"; convert "$work/shot.png" -colors 64 "PNG8:$out/$1.png"; }

# The debugger, at a fixed size beside the main window.
keys "$main" shift+d
debugger="$(xdotool search --sync --onlyvisible --name '^Tandra Debugger$' | head -1)"
xdotool windowsize "$debugger" 820 720
xdotool windowmove "$debugger" 440 0
sleep 1

# Places in the debugger window at that size (x, y from its top left corner).
margin_x=20                          # the listing's margin
goto_row_y=197                       # 01A1 after "Go to MainLoop": four instructions and the label above it
stepped_row_y=184                    # 01A1 with PC at 01A7: three instructions and the label above it
tabs_y=478; memory_tab=47; video_tab=139; stops_tab=242
add_watch_x=181; add_watch_y=686     # the Breakpoints page's Add Watch... button
memory_box_x=210; memory_box_y=510   # the memory view's address box
first_byte_x=75; first_byte_y=534    # the first byte shown
sub_tabs_y=504; tiles_tab=38; sprites_tab=193

# 1. Pause, find the main loop, set a breakpoint in the margin and run to it.
keys "$debugger" F6 ctrl+g
typed MainLoop
keys "$debugger" Return
click "$margin_x" "$goto_row_y"
keys "$debugger" F5
sleep 1
shot "$debugger" 1-breakpoint

# 2. Into ReadJoypad, out of it again, over UpdatePlayer; then the breakpoint off again.
keys "$debugger" F11
keys "$debugger" shift+F11
keys "$debugger" F10
click "$margin_x" "$stepped_row_y"

# 3. A write watch on the ball's X (hBallX, $FF97) that counts only when 100 is written.
click "$stops_tab" "$tabs_y"
click "$add_watch_x" "$add_watch_y"
dialog="$(xdotool search --sync --onlyvisible --name '^Add Watch$' | head -1)"
xdotool windowfocus --sync "$dialog"
typed '$FF97'
xdotool key Tab
typed 'A == 100'
xdotool key Return
sleep 0.6
keys "$debugger" F5
# The ball needs up to 290 frames to get to 100.
sleep 7
shot "$debugger" 2-watch

# 4. The player's sprite X in OAM (FE01) set to 14 and the edit stepped back.
click "$memory_tab" "$tabs_y"
click "$memory_box_x" "$memory_box_y"
xdotool key ctrl+a
typed '$FE00'
xdotool key Return
click "$first_byte_x" "$first_byte_y"
xdotool key Right
typed 14
xdotool key Return
sleep 0.6
shot_both 3-edit
keys "$debugger" shift+F7

# 5. The tiles and the sprites.
click "$video_tab" "$tabs_y"
click "$tiles_tab" "$sub_tabs_y"
import -window "$debugger" -crop 820x260+0+460 +repage "$work/tiles.png"
click "$sprites_tab" "$sub_tabs_y"
import -window "$debugger" -crop 820x260+0+460 +repage "$work/sprites.png"
convert "$work/tiles.png" "$work/sprites.png" -append -colors 64 "PNG8:$out/4-video.png"

# 6. Saved into slot 1, run on, paused, and loaded again.
keys "$main" shift+F1
import -window "$main" "$work/saved.png"
keys "$debugger" F5
sleep 1.5
keys "$debugger" F6
import -window "$main" "$work/moved.png"
keys "$main" F1
import -window "$main" "$work/loaded.png"
convert "$work/saved.png" "$work/moved.png" "$work/loaded.png" +append -colors 64 "PNG8:$out/5-state.png"
echo "Wrote $(ls "$out"/*.png | wc -l) pictures to $out"
