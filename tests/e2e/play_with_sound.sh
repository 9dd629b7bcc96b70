#!/usr/bin/env bash
# A game played for ten seconds in the real window makes sound and shows no error box.
# Runs zumbra on a private Xvfb (so no other test's windows or pointer grabs get in the way)
# with SDL's disk audio driver, steers and fires with xdotool, then checks the recorded
# samples and the windows on screen. Skips (77) when Xvfb or xdotool is missing.
set -euo pipefail
zumbra="$1"
source "$(dirname "$0")/../support/private_xvfb.sh" xdotool

cp -r "$(dirname "$zumbra")"/. "$work"/
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
"$work/$(basename "$zumbra")" >"$work/log" 2>&1 &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Zumbra$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window never showed"; cat "$work/log"; exit 1; }
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" F2
eval "$(xdotool getwindowgeometry --shell "$window")"
for i in $(seq 1 50); do
  xdotool mousemove $((X + 100 + (i * 53) % 400)) $((Y + 300)) click 1
  sleep 0.2
done

kill -0 "$pid" || { echo "the game ended by itself"; cat "$work/log"; exit 1; }
if xdotool search --name '^Error$' >/dev/null 2>&1; then
  echo "an error box is on screen"
  cat "$work/log"
  exit 1
fi
loud=$(tr -d '\000' <"$work/audio.raw" | wc -c)
echo "recorded $(stat -c %s "$work/audio.raw") bytes of audio, $loud of them not zero"
[ "$loud" -gt 10000 ] || { echo "the game made no sound"; cat "$work/log"; exit 1; }
