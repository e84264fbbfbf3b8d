#!/usr/bin/env bash
# Plays the demo in a real window on an X display (an Xvfb of its own is fine) with xdotool
# clicks and saves X-server screenshots (xwd) of the title, a save screen, the backlog, the
# settings, the gallery, the battle and the staff roll:
#   Xvfb :93 -screen 0 1600x900x24 &
#   DISPLAY=:93 tools/demo/window_route.sh OUT_FOLDER
# The player's folders (saves, settings, cache) are made inside OUT_FOLDER.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: window_route.sh OUT_FOLDER}
mkdir -p "$out"
out=$(cd "$out" && pwd)
game="$root/build/demo-game"
pid=

start() {  # zolt options...
  XDG_RUNTIME_DIR="$out/run" "$root/build/zolt" --data-dir "$out/data" --cache-dir "$out/cache" \
    --settings-dir "$out/settings" "$@" "$game" >>"$out/zolt.log" 2>&1 &
  pid=$!
  win=$(xdotool search --sync --pid "$pid" | head -1)
  sleep 3
}
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
# Game-screen coordinates: the window holds the menu bar (20 pixels) above the game screen.
click() { xdotool mousemove --window "$win" "$1" $(($2 + 20)) click "${3:-1}"; sleep "${4:-0.8}"; }
shot() { xwd -root -silent -out "$out/$1.xwd"; echo "window_route: $out/$1.xwd"; }
mkdir -p "$out/run" && chmod 700 "$out/run"

# The title; the story's first pages; the save screen and the backlog from the window's buttons.
start
shot title
click 640 74 1 2
for _ in 1 2 3; do click 640 620; done
click 862 482 1 1.5  # the window's SAVE button
shot save
click 640 400 3 1.5  # the right button closes the screen
click 530 482 1 1.5  # LOG: the backlog
shot backlog
click 640 400 3 1
stop

# The settings and the gallery from the title (bg_dusk, seen above, is unlocked).
start
click 640 434 1 1.5
shot config
click 1132 676 1 1.5
click 640 218 1 2
shot gallery
stop

# The good ending from its start: seven waits, the battle (the first attack button as the gauge
# fills), the pages after it, the movie and the staff roll.
start --warp end_light
for _ in 1 2 3 4 5 6 7 8 9; do click 640 620 1 1; done  # (spare clicks land beside the battle's buttons)
sleep 1
shot battle
for _ in $(seq 1 40); do click 511 576 1 0.12; done
sleep 2
for _ in $(seq 1 10); do click 640 620 1 1.2; done
sleep 3
shot roll
stop
