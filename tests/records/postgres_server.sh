#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, on 127.0.0.1 at a free port, in a
# scratch folder:
#   postgres_server.sh setup DIR    initdb + start; writes DIR/port and
#                                   DIR/pgpass (user lumivex, its password)
#   postgres_server.sh stop DIR     stops the server, keeps its data
#   postgres_server.sh start DIR    starts it again on the same port
#   postgres_server.sh cleanup DIR  stops it and removes DIR
# Run as root, the server runs as the user nobody (initdb refuses root).
# Without PostgreSQL installed, setup writes nothing and the tests skip.
set -euo pipefail

command=$1
dir=$2
data=$dir/data

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [[ -z $bindir || ! -x $bindir/initdb ]]; then
  echo "postgres_server: PostgreSQL is not installed; the postgres tests will skip" >&2
  exit 0
fi

as_server() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

free_port() {
  local port
  for port in $(seq $((20000 + RANDOM % 20000)) 65000); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  return 1
}

start() {
  as_server "$bindir/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$(cat "$dir/port") -c unix_socket_directories=$dir/socket -c fsync=off" \
    start >/dev/null
}

stop() {
  if [[ -f $data/postmaster.pid ]]; then
    as_server "$bindir/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
  fi
}

case $command in
  setup)
    if [[ -f $data/postmaster.pid ]]; then stop; fi
    rm -rf "$dir"
    mkdir -p "$dir/socket"
    chmod 755 "$dir"
    printf 'secret-%s\n' "$RANDOM$RANDOM" >"$dir/password"
    if [[ $(id -u) -eq 0 ]]; then chown -R nobody "$dir"; fi
    as_server "$bindir/initdb" -D "$data" -U lumivex --auth=scram-sha-256 \
      --pwfile="$dir/password" -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
    free_port >"$dir/port"
    printf '127.0.0.1:%s:*:lumivex:%s\n' "$(cat "$dir/port")" "$(cat "$dir/password")" >"$dir/pgpass"
    chmod 600 "$dir/pgpass"
    start
    ;;
  start) start ;;
  stop) stop ;;
  cleanup)
    stop
    rm -rf "$dir"
    ;;
  *)
    echo "usage: postgres_server.sh setup|start|stop|cleanup DIR" >&2
    exit 2
    ;;
esac
