# Sourced by the shell tests that run the game: a work folder, a private Xvfb that picks a free
# display itself (exported as DISPLAY), and a clean-up on exit that ends the game (its pid in
# $pid), the server and the folder. Skips (77) when Xvfb or one of the tools named is missing.
# Usage: source private_xvfb.sh TOOL...
for tool in Xvfb "$@"; do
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

# -noreset: between two runs of the game the server has no client, and a server that resets
# then refuses the next game's connection for a moment; no desktop session's server resets.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
