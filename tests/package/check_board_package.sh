# The score board's package, checked from outside; sourced by check_package.sh, which gives
# $board_deb, $source_dir, $work and fail. The server, its manual page, its copy of the game
# page, its systemd unit and the example site for nginx are in their places; the unit
# verifies, stays within its sandbox's exposure, and its command line, run from the unpacked
# package, serves the game and the boards; the example is the one tests/board/tls_test.py
# puts in front of a board.

echo "== zumbra-board: the file list"
dpkg-deb --fsys-tarfile "$board_deb" | tar -t | sed 's|^\./|/|' | sort >"$work/board-files"
site=/usr/share/zumbra-board/site
nginx_example=/usr/share/doc/zumbra-board/examples/nginx-site.conf
for file in /usr/bin/zumbra-board /lib/systemd/system/zumbra-board.service \
    /usr/share/man/man1/zumbra-board.1.gz /usr/share/doc/zumbra-board/copyright \
    "$site/index.html" "$site/zumbra-core.js" "$site/zumbra-core.wasm" "$site/sw.js" \
    "$nginx_example"; do
  grep -qxF "$file" "$work/board-files" || fail "$file is not in zumbra-board"
done
if grep -v -e '^/$' -e '^/usr/$' -e '^/usr/bin/' -e '^/usr/share/' -e '^/lib/$' \
    -e '^/lib/systemd/$' -e '^/lib/systemd/system/' "$work/board-files"; then
  fail "zumbra-board has files outside /usr/bin, /usr/share and /lib/systemd/system"
fi
if grep -e '^/usr/games/' -e '^/usr/share/games/' "$work/board-files"; then
  fail "zumbra-board holds files of the game's own package"
fi

echo "== zumbra-board: what it installs"
board_root="$work/board-root"
dpkg-deb -x "$board_deb" "$board_root"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$board_root/usr/share/man/man1/zumbra-board.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man zumbra-board: $warnings"
cmp -s "$board_root$nginx_example" "$source_dir/debian/examples/nginx-site.conf" ||
  fail "$nginx_example is not debian/examples/nginx-site.conf as it is"
# Beyond what debhelper writes for the unit, only the purge of the board's state folder.
scripts=$(dpkg-deb --ctrl-tarfile "$board_deb" | tar -t | sed 's|^\./||' | grep -v -x -e '' -e control -e md5sums | sort | tr '\n' ' ')
[ "$scripts" = "postinst postrm prerm " ] || fail "zumbra-board's control files: $scripts"
dpkg-deb -e "$board_deb" "$work/board-control"
grep -q 'rm -rf /var/lib/private/zumbra-board' "$work/board-control/postrm" ||
  fail "purging zumbra-board leaves its state folder"

echo "-- the unit"
unit="$board_root/lib/systemd/system/zumbra-board.service"
# systemd checks that the program and the manual page it names exist: those of the package.
sed "s|/usr/bin/zumbra-board|$board_root/usr/bin/zumbra-board|" "$unit" >"$work/zumbra-board.service"
MANPATH="$board_root/usr/share/man" systemd-analyze verify "$work/zumbra-board.service" ||
  fail "systemd-analyze verify zumbra-board.service"
# Exposure 0.0 (locked down) to 10.0 (none); the unit has 1.1 and may not lose its sandbox.
systemd-analyze security --offline=yes --threshold=15 "$work/zumbra-board.service" \
    >"$work/security" 2>&1 || { tail -1 "$work/security"; fail "the unit's exposure went up"; }
tail -1 "$work/security"
for setting in DynamicUser=yes StateDirectory=zumbra-board; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done

echo "-- the unit's command line, run from the unpacked package"
# The arguments after the program, with the package's own paths moved under the unpacked
# root and the database into a throwaway folder; the board must serve the page it names.
args=$(sed -n '/^ExecStart=/,/[^\\]$/p' "$unit" | sed 's/^ExecStart=//; s/\\$//' | tr '\n' ' ')
read -r -a argv <<<"$args"
[ "${argv[0]}" = /usr/bin/zumbra-board ] || fail "ExecStart runs ${argv[0]}"
mkdir -p "$work/state"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
run=("$board_root/usr/bin/zumbra-board")
for arg in "${argv[@]:1}"; do
  arg=${arg//\/var\/lib\/zumbra-board/$work/state}
  arg=${arg//\/usr\/share\/zumbra-board/$board_root/usr/share/zumbra-board}
  arg=${arg//127.0.0.1:8080/127.0.0.1:$port}
  run+=("$arg")
done
"${run[@]}" >"$work/board.log" 2>&1 &
board_pid=$!
served() {
  /usr/bin/python3 - "$port" "$1" <<'EOF'
import sys, time, urllib.request
for _ in range(100):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}{sys.argv[2]}", timeout=2) as r:
            sys.stdout.write(r.read().decode(errors="replace"))
            sys.exit(0)
    except OSError:
        time.sleep(0.1)
sys.exit(1)
EOF
}
served / | cmp -s - "$board_root$site/index.html" || fail "the unit's board does not serve the game page at /"
served /board | grep -qi '<html' || fail "the unit's board does not serve /board"
kill "$board_pid" 2>/dev/null || true
wait "$board_pid" 2>/dev/null || true
[ -f "$work/state/board.db" ] || { cat "$work/board.log"; fail "the unit's database is not in its state folder"; }
