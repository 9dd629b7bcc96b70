#!/usr/bin/env bash
# The include checker refuses every planted include that breaks the layout and passes the
# includes each folder may have.
#   planted_includes.sh CHECKER
set -euo pipefail
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Outcome, file and include line of each case, planted alone in an otherwise clean tree.
cases=(
  'fail src/game/planted.cpp #include <QWidget>'
  'fail src/gfx/planted.h #include <QtGui/QImage>'
  'fail src/support/planted.cpp #  include <SDL2/SDL_mixer.h>'
  'fail src/scores/planted.cpp #include <emscripten/emscripten.h>'
  'fail src/files/planted.h #include <X11/Xlib.h>'
  'fail src/game/planted.cpp #include "desktop/window/space_form.h"'
  'fail src/scores/planted.cpp #include "sound/sound_system.h"'
  'fail src/desktop/window/planted.cpp #include <xcb/xcb.h>'
  'fail src/desktop/dialogs/planted.cpp #include <X11/Xlib.h>'
  'fail tools/sim/planted.cpp #include <xcb/shm.h>'
  'fail src/web/api/planted.cpp #include <xcb/xcb.h>'
  'fail src/web/api/planted.cpp #include <QString>'
  'fail tools/artc/planted.cpp #include <SDL.h>'
  'fail src/verify/planted.cpp #include <QString>'
  'fail src/verify/planted.cpp #include <boost/beast/http.hpp>'
  'fail src/scores/planted.cpp #include <boost/asio/ip/tcp.hpp>'
  'fail src/gfx/planted.cpp #include <systemd/sd-daemon.h>'
  'fail src/verify/planted.h #include <sqlite3.h>'
  'fail src/game/planted.cpp #include <pqxx/pqxx>'
  'fail src/files/planted.cpp #include <openssl/evp.h>'
  'fail src/support/planted.cpp #include <sys/socket.h>'
  'fail src/game/planted.cpp #include "board/store/store.h"'
  'fail src/verify/planted.cpp #include "board/server/daily.h"'
  'fail src/board/server/planted.cpp #include <QWidget>'
  'fail src/board/store/planted.cpp #include "desktop/window/space_form.h"'
  'fail src/board/planted.cpp #include <SDL2/SDL_mixer.h>'
  'fail src/desktop/window/planted.cpp #include <QNetworkAccessManager>'
  'fail src/desktop/dialogs/planted.cpp #include <QtNetwork/QNetworkReply>'
  'fail src/game/planted.cpp #include <QTcpSocket>'
  'pass src/desktop/x11/planted.cpp #include <xcb/xfixes.h>'
  'pass src/desktop/window/planted.cpp #include <QWidget>'
  'pass src/sound/planted.cpp #include <SDL2/SDL_mixer.h>'
  'pass src/web/api/planted.cpp #include <emscripten/emscripten.h>'
  'pass src/game/planted.cpp #include "gfx/surface.h"'
  'pass src/scores/planted.cpp #include <vector>'
  'pass tests/desktop/planted.cpp #include <xcb/xcb.h>'
  'pass src/verify/planted.cpp #include "game/random.h"'
  'pass src/board/server/planted.cpp #include <boost/beast/core.hpp>'
  'pass src/board/server/planted.cpp #include <systemd/sd-daemon.h>'
  'pass src/board/server/planted.cpp #include <openssl/hmac.h>'
  'pass src/board/store/planted.cpp #include <pqxx/pqxx>'
  'pass src/board/store/planted.cpp #include <sqlite3.h>'
  'pass src/board/server/planted.cpp #include "verify/verify.h"'
  'pass src/board/planted.cpp #include "board/store/store.h"'
  'pass src/desktop/board/planted.cpp #include <QNetworkReply>'
  'pass src/desktop/board/planted.cpp #include "game/replay.h"'
  'pass tests/desktop/board/planted.cpp #include <QNetworkAccessManager>'
)

failures=0
for entry in "${cases[@]}"; do
  read -r expected file line <<<"$entry"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree"/src/{game,gfx,support,scores,files,verify} "$tree/$(dirname "$file")"
  echo "$line" >"$tree/$file"
  if "$checker" "$tree" >"$work/out" 2>&1; then outcome=pass; else outcome=fail; fi
  if [ "$outcome" != "$expected" ]; then
    echo "FAIL: $file with '$line': expected $expected, got $outcome"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  elif [ "$outcome" = fail ] && ! grep -q "$file" "$work/out"; then
    echo "FAIL: $file with '$line': refused without naming the file"
    failures=$((failures + 1))
  fi
done

# A tree without its core is refused, not passed with nothing checked.
mkdir "$work/empty"
if "$checker" "$work/empty" >/dev/null 2>&1; then
  echo "FAIL: a tree without src/game passed"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "all ${#cases[@]} planted trees judged right"
exit $((failures > 0))
