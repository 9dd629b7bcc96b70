#!/usr/bin/env bash
# The installed game runs as an ordinary user with a fresh home: it finds its sounds and its
# help in the install's data folder, saving the table from the High Scores dialog writes the
# default table to ~/.local/share/zumbra/zuhigh.dat, and nothing under the install root
# changes. A copy of the build folder still keeps zuhigh.dat beside the program, unless the
# player may not write there. Installs the build with DESTDIR into a throwaway root and plays
# on a private Xvfb; run as root (as in CI), the game runs as nobody. Skips (77) when a tool
# is missing.
set -euo pipefail
build_dir="$1"
source "$(dirname "$0")/../support/private_xvfb.sh" xdotool setpriv xprop
chmod 755 "$work"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Folders the player owns: as root, they are handed to nobody, who then runs the game.
run_as=()
[ "$(id -u)" -eq 0 ] && run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
players_folder() {
  mkdir -p "$1"
  [ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$1"
}

window() {
  local found=""
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
# No window manager hands out the focus: give it, then type as a keyboard would (XTEST).
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; }

# start_game PROGRAM HOME: from /, with nothing of the caller's environment but the display.
start_game() {
  (cd / && exec "${run_as[@]}" env -i HOME="$2" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
     QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2/audio.raw" \
     "$1" >"$work/log" 2>&1) &
  pid=$!
  main=$(window '^Zumbra$')
  [ -n "$main" ] || { echo "$1 never showed its window"; cat "$work/log"; exit 1; }
  sleep 1
  focus "$main"
}
stop_game() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}
# Game, High Scores..., then OK in the plain view of the table; OK is pressed again while
# the dialog is still up (a loaded machine may map it before it takes clicks).
save_table_from_dialog() {
  focus "$main"
  xdotool key alt+g && sleep 0.5 && xdotool key i
  local dialog
  dialog=$(window '^High Scores$')
  [ -n "$dialog" ] || { fail "the High Scores dialog never showed"; return; }
  # The dialog's window may still be replaced while it maps: look it up again each time, and
  # let a click on a window that just went away count as missed.
  for _ in 1 2 3 4 5; do
    sleep 0.5
    xdotool mousemove --window "$dialog" 136 244 click 1 2>/dev/null || true  # the middle of OK
    sleep 0.5
    dialog=$(xdotool search --onlyvisible --name '^High Scores$' 2>/dev/null | head -1) || true
    [ -n "$dialog" ] || return 0
  done
  fail "OK did not close the High Scores dialog"
}
# Six blank names, six scores of 0, one empty line; CR LF after each.
{ printf ' \r\n%.0s' 1 2 3 4 5 6; printf ' 0\r\n%.0s' 1 2 3 4 5 6; printf '\r\n'; } >"$work/default"
expect_default_table() {
  if [ ! -f "$1" ]; then
    fail "no $1"
  elif ! cmp -s "$work/default" "$1"; then
    fail "$1 ($(stat -c %s "$1") bytes) is not the 44-byte default table"
  fi
}

echo "== the installed game"
root="$work/root"
DESTDIR="$root" cmake --install "$build_dir" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build_dir/CMakeCache.txt")
program="$root$prefix/games/zumbra"
[ -x "$program" ] || { echo "no $program after the install"; exit 1; }
snapshot() { find "$root" -printf '%p %s %T@ %m\n' | sort; }
snapshot >"$work/before"
home="$work/home"
players_folder "$home"
start_game "$program" "$home"

echo "-- the window's class, as the menu entry names it"
class=$(xprop -id "$main" WM_CLASS | sed 's/.*", "\(.*\)"$/\1/')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$root$prefix/share/applications/org.zumbra.Zumbra.desktop")
[ -n "$class" ] && [ "$class" = "$entry_class" ] ||
  fail "the window's class \"$class\" is not the menu entry's StartupWMClass \"$entry_class\""

echo "-- help"
xdotool key F1
help=$(window '^Zumbra Help - ')
[ -n "$help" ] || fail "no help window"
title=$(xdotool getwindowname "$help" 2>/dev/null || true)
[ "$title" = "Zumbra Help - Contents" ] || fail "the help window says \"$title\""
[ -n "$help" ] && focus "$help" && xdotool key Escape && sleep 0.5

echo "-- the high-score table"
save_table_from_dialog
expect_default_table "$home/.local/share/zumbra/zuhigh.dat"

echo "-- sounds"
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
stop_game

echo "-- the install root"
snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "something under the install root changed"
find "$home" -type f | sed "s|^$home/||" | sort

echo "== a copy of the build folder"
portable="$work/portable"
mkdir "$portable"
cp "$build_dir"/bin/{zumbra,zumbra-tune-renderer,zusnd1.wav,zusnd2.wav,flight.mid,zumbra-help.txt} \
  "$portable"/
players_folder "$portable"
players_folder "$work/home2"
start_game "$portable/zumbra" "$work/home2"
save_table_from_dialog
stop_game
expect_default_table "$portable/zuhigh.dat"
[ ! -e "$work/home2/.local/share/zumbra" ] || fail "the build folder's game made a user folder"

echo "== the same copy, read-only to the player and without a table"
rm "$portable/zuhigh.dat"
chmod 555 "$portable"
[ "$(id -u)" -ne 0 ] || chown root:root "$portable"
players_folder "$work/home3"
start_game "$portable/zumbra" "$work/home3"
save_table_from_dialog
stop_game
expect_default_table "$work/home3/.local/share/zumbra/zuhigh.dat"
[ ! -e "$portable/zuhigh.dat" ] || fail "the game wrote into its read-only folder"
chmod 755 "$portable"

[ "$failed" -eq 0 ] || { echo "-- the game's output:"; cat "$work/log"; }
exit "$failed"
