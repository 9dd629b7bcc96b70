#!/usr/bin/env bash
# The installed game runs as an ordinary user with a fresh home: it finds its sounds and its
# help in the install's data folder, saving the table from the High Scores dialog writes the
# default table to ~/.local/share/zumbra/zuhigh.dat, and nothing under the install root
# changes. Installs the build with DESTDIR into a throwaway root and plays on a private Xvfb;
# run as root (as in CI), the game runs as nobody. Skips (77) when a tool is missing.
set -euo pipefail
build_dir="$1"
for tool in Xvfb xdotool xdpyinfo setpriv; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

work=$(mktemp -d)
pid=""
xvfb=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

root="$work/root"
DESTDIR="$root" cmake --install "$build_dir" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build_dir/CMakeCache.txt")
program="$root$prefix/games/zumbra"
[ -x "$program" ] || { echo "no $program after the install"; exit 1; }
snapshot() { find "$root" -printf '%p %s %T@ %m\n' | sort; }
snapshot >"$work/before"

home="$work/home"
mkdir "$home"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$home"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

display_file="$work/display"
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$display_file" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
display=":$(head -1 "$display_file")"
export DISPLAY="$display"

# Started from / with nothing of the caller's environment but the display.
(cd / && exec "${run_as[@]}" env -i HOME="$home" DISPLAY="$display" PATH=/usr/bin:/bin \
   QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$home/audio.raw" \
   "$program" >"$work/log" 2>&1) &
pid=$!
window() {
  local found=""
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
main=$(window '^Zumbra$')
[ -n "$main" ] || { echo "the installed game never showed its window"; cat "$work/log"; exit 1; }
sleep 1
# No window manager hands out the focus: give it, then type as a keyboard would (XTEST).
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; }
focus "$main"

echo "== help"
xdotool key F1
help=$(window '^Zumbra Help - ')
[ -n "$help" ] || fail "no help window"
title=$(xdotool getwindowname "$help" 2>/dev/null || true)
[ "$title" = "Zumbra Help - Contents" ] || fail "the help window says \"$title\""
[ -n "$help" ] && focus "$help" && xdotool key Escape && sleep 0.5

echo "== the high-score table"
focus "$main"
xdotool key alt+g && sleep 0.5 && xdotool key i
dialog=$(window '^High Scores$')
if [ -z "$dialog" ]; then
  fail "the High Scores dialog never showed"
else
  sleep 0.5
  xdotool mousemove --window "$dialog" 136 244 click 1  # the middle of OK
  sleep 1
fi
table="$home/.local/share/zumbra/zuhigh.dat"
# Six blank names, six scores of 0, one empty line; CR LF after each.
{ printf ' \r\n%.0s' 1 2 3 4 5 6; printf ' 0\r\n%.0s' 1 2 3 4 5 6; printf '\r\n'; } >"$work/default"
if [ ! -f "$table" ]; then
  fail "no $table"; ls -laR "$home"
else
  [ "$(stat -c %s "$table")" -eq 44 ] || fail "zuhigh.dat has $(stat -c %s "$table") bytes, not 44"
  cmp -s "$work/default" "$table" || fail "zuhigh.dat is not the default table"
fi

echo "== sounds"
focus "$main"
xdotool key F2
eval "$(xdotool getwindowgeometry --shell "$main")"
for i in $(seq 1 15); do
  xdotool mousemove $((X + 100 + (i * 53) % 400)) $((Y + 300)) click 1
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
xdotool search --name '^Error$' >/dev/null 2>&1 && fail "an error box is on screen"
loud=$(tr -d '\000' <"$home/audio.raw" 2>/dev/null | wc -c)
[ "$loud" -gt 10000 ] || fail "the installed game made no sound ($loud bytes not zero)"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""

echo "== the install root"
snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "something under the install root changed"
find "$home" -type f | sed "s|^$home/||" | sort

[ "$failed" -eq 0 ] || { echo "-- the game's output:"; cat "$work/log"; }
exit "$failed"
