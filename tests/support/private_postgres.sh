#!/usr/bin/env bash
# A private PostgreSQL 15 cluster for the board's tests, never the system's: its files and
# its Unix socket in a folder of its own, no TCP port, stopped and removed after.
#   private_postgres.sh start DIR   makes DIR, starts a cluster there, prints its URL
#   private_postgres.sh stop DIR    stops that cluster and removes DIR
#   private_postgres.sh halt DIR    stops its server at once, as a crash would, keeping DIR
#   private_postgres.sh resume DIR  starts the halted server again on the same files
# PostgreSQL refuses to run as root, so under root (CI) the cluster runs as the postgres user
# the Debian package makes, which is given DIR. Fails when it cannot start: a store suite that
# skipped its database would pass with nothing tested.
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
action=${1:?start, stop, halt or resume}
dir=${2:?a folder}

owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The server on DIR's files, answering on its socket in DIR alone; waits until it does.
serve() {
  owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $dir -p 5432 -c fsync=off -c max_connections=200" start \
    >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
}

case $action in
start)
  [ -x "$bin/initdb" ] || {
    echo "no PostgreSQL 15 in $bin (install postgresql-15)" >&2
    exit 1
  }
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || { echo "running as root and there is no user postgres" >&2; exit 1; }
    chown postgres: "$dir"
  fi
  # trust: only who can open DIR reaches the socket. fsync off: nothing here outlives the run.
  owner "$bin/initdb" -D "$dir/data" -U board -A trust -E UTF8 --locale=C --no-sync \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  serve
  echo "postgresql://board@/postgres?host=$dir&port=5432"
  ;;
halt)
  owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
  ;;
resume)
  serve
  ;;
stop)
  if [ -d "$dir/data" ]; then
    owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "private_postgres.sh: start, stop, halt or resume, not $action" >&2
  exit 2
  ;;
esac
