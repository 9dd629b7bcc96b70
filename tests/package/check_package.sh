#!/usr/bin/env bash
# The two Debian packages build and pass lintian (warnings only where the override file says
# why): zumbra holds the programs, data, menu entry, icons, metadata and manual pages in their
# places, each checked by its own validator; zumbra-board its server, its copy of the game
# page, its manual page, a systemd unit that verifies and stays sandboxed, and an example
# site for nginx. With ZUMBRA_TEST_DPKG=1, as root on a throwaway machine, both are also
# installed, removed and purged, which must leave no file behind. Skips (77) when the
# packaging tools are missing.
set -euo pipefail
source_dir="$1"
for tool in dpkg-buildpackage lintian desktop-file-validate appstreamcli fakeroot update-mime-database \
    systemd-analyze; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

"$source_dir/scripts/package"
deb=$(ls "$source_dir"/build/package/zumbra_*_*.deb)
board_deb=$(ls "$source_dir"/build/package/zumbra-board_*_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

echo "== lintian"
lintian "$deb" "$board_deb" 2>&1 | grep -v 'root privileges' | tee "$work/lintian" || true
# An override of a compiler's chance "spelling error" that a change of code took away is not a
# fault of the package (see debian/zumbra.lintian-overrides).
if grep -E '^(E|W): ' "$work/lintian" | grep -vq 'mismatched-override spelling-error-in-binary'; then
  fail "lintian reports errors or warnings"
fi

echo "== the file list"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | sort >"$work/files"
expected=(
  /usr/games/zumbra /usr/games/zumbra-sim /usr/libexec/zumbra/zumbra-tune-renderer
  /usr/share/games/zumbra/zusnd1.wav /usr/share/games/zumbra/zusnd2.wav
  /usr/share/games/zumbra/flight.mid /usr/share/games/zumbra/zumbra-help.txt
  /usr/share/games/zumbra/screenshots/playfield.png
  /usr/share/applications/org.zumbra.Zumbra.desktop
  /usr/share/metainfo/org.zumbra.Zumbra.metainfo.xml /usr/share/mime/packages/zumbra.xml
  /usr/share/man/man6/zumbra.6.gz /usr/share/man/man6/zumbra-sim.6.gz
  /usr/share/doc/zumbra/copyright /usr/share/lintian/overrides/zumbra
)
for size in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/zumbra.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/files" || fail "$file is not in the package"
done
# Nothing outside the folders a package may own.
if grep -v -e '^/$' -e '^/usr/$' -e '^/usr/games/' -e '^/usr/share/' -e '^/usr/libexec/' \
  "$work/files"; then
  fail "files outside /usr/games, /usr/libexec and /usr/share"
fi

echo "== what it installs"
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/org.zumbra.Zumbra.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.zumbra.Zumbra.metainfo.xml" ||
  fail "appstreamcli validate"
for size in 16 24 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/zumbra.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
desktop="$work/root/usr/share/applications/org.zumbra.Zumbra.desktop"
exec_line=$(grep '^Exec=' "$desktop")
program=${exec_line#Exec=}
[ -x "$work/root${program% %f}" ] || fail "$exec_line does not name the installed program"
[ "$exec_line" = "Exec=${program% %f} %f" ] || fail "$exec_line does not take the file opened"
grep -qx 'MimeType=application/x-zumbra-replay;' "$desktop" || fail "no MimeType= for replays"
# The replay type, with its magic on the first line: the database the desktop builds from it.
cp -r "$work/root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" || fail "update-mime-database"
[ -f "$work/mime/application/x-zumbra-replay.xml" ] || fail "no application/x-zumbra-replay type"
grep -q 'zumbra-replay ' "$work/mime/magic" || fail "no magic match for replays"
for page in zumbra zumbra-sim; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man6/$page.6.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
# The package makes nothing of its own at install or removal: dpkg alone adds and takes away
# its files.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v -x -e '' -e control -e md5sums \
  && fail "maintainer scripts or conffiles in the package"

source "$(dirname "$0")/check_board_package.sh"

if [ "${ZUMBRA_TEST_DPKG:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  echo "== install, remove, purge"
  snapshot() { find /usr /etc /var/lib /opt -xdev -path /var/lib/dpkg -prune -o -print 2>/dev/null | sort; }
  snapshot >"$work/before"
  apt-get install -y -qq "$deb" "$board_deb" >/dev/null
  [ -x /usr/games/zumbra ] || fail "dpkg did not install /usr/games/zumbra"
  /usr/bin/zumbra-board --help >/dev/null || fail "the installed zumbra-board does not start"
  dpkg -r zumbra zumbra-board >/dev/null
  dpkg -P zumbra zumbra-board >/dev/null
  snapshot >"$work/after"
  diff "$work/before" "$work/after" || fail "files left behind after purging"
fi
[ "$failed" -eq 0 ] && echo "the packages are complete"
exit "$failed"
