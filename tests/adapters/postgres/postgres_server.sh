#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, on 127.0.0.1 at a free port, in a
# scratch folder:
#   postgres_server.sh setup DIR    initdb + start; writes DIR/port and
#                                   DIR/pgpass (user lumivex, its password)
#   postgres_server.sh stop DIR     stops the server, keeps its data
#   postgres_server.sh start DIR    starts it again on the same port
#   postgres_server.sh pooler DIR   starts PgBouncer in front of it (transaction
#                                   pooling) and writes DIR/pooler_port
#   postgres_server.sh cleanup DIR  stops both and removes everything
# DIR holds what the tests read (port, pgpass). The server's own files (data,
# socket, logs) live in a scratch folder of their own, made in the temporary
# folder and owned by the server's user, so that it works from any checkout:
# run as root, the server runs as the user nobody (initdb refuses root), who
# may not be able to enter DIR. Without PostgreSQL installed, setup writes
# nothing and the tests skip; without PgBouncer, pooler writes nothing.
set -euo pipefail

command=$1
dir=$2

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [[ -z $bindir || ! -x $bindir/initdb ]]; then
  echo "postgres_server: PostgreSQL is not installed; the postgres tests will skip" >&2
  exit 0
fi

server_user() {
  if [[ $(id -u) -eq 0 ]]; then echo nobody; else id -un; fi
}

# Runs a command as the server's user, from its own folder.
as_server() {
  if [[ $(id -u) -eq 0 ]]; then
    (cd "$home" && runuser -u nobody -- "$@")
  else
    (cd "$home" && "$@")
  fi
}

# Below the range the system hands out to outgoing connections (32768 and
# up on Linux): a port that a client connection holds there answers no
# connect, looks free, and cannot be bound.
free_port() {
  local port
  for port in $(seq $((20000 + RANDOM % 12000)) 32767); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  return 1
}

# A temporary folder the server's user can enter: $TMPDIR when it can, else /tmp.
scratch_parent() {
  local parent=${TMPDIR:-/tmp}
  if [[ $(id -u) -eq 0 ]] && ! runuser -u nobody -- test -w "$parent" -a -x "$parent" 2>/dev/null; then
    parent=/tmp
  fi
  echo "$parent"
}

home=
if [[ -f $dir/home ]]; then home=$(cat "$dir/home"); fi
data=$home/data

start() {
  as_server "$bindir/pg_ctl" -D "$data" -l "$home/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$(cat "$dir/port") -c unix_socket_directories=$home/socket -c fsync=off" \
    start >/dev/null
}

stop() {
  if [[ -n $home && -f $data/postmaster.pid ]]; then
    as_server "$bindir/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
  fi
}

stop_pooler() {
  if [[ -n $home && -f $home/pgbouncer.pid ]]; then
    local pid
    pid=$(cat "$home/pgbouncer.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$home/pgbouncer.pid"
  fi
}

pooler() {
  local pgbouncer
  pgbouncer=$(command -v pgbouncer || ls /usr/sbin/pgbouncer 2>/dev/null || true)
  if [[ -z $pgbouncer ]]; then
    echo "postgres_server: PgBouncer is not installed; the pooler tests will skip" >&2
    return 0
  fi
  stop_pooler
  free_port >"$dir/pooler_port"
  # The pooler keeps the server's SCRAM verifier, not the password: no
  # password in clear text on disk, and a login costs the pooler a few hashes
  # instead of deriving the key (4096 rounds) for every station.
  local verifier
  verifier=$(PGPASSFILE=$dir/pgpass psql -h 127.0.0.1 -p "$(cat "$dir/port")" -U lumivex \
    -d postgres -Atc "SELECT rolpassword FROM pg_authid WHERE rolname = 'lumivex'")
  printf '"lumivex" "%s"\n' "$verifier" >"$home/userlist.txt"
  cat >"$home/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$(cat "$dir/port")
[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $(cat "$dir/pooler_port")
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $home/userlist.txt
pool_mode = transaction
max_client_conn = 4000
default_pool_size = 8
max_db_connections = 16
log_connections = 0
log_disconnections = 0
logfile = $home/pgbouncer.log
pidfile = $home/pgbouncer.pid
INI
  if [[ $(id -u) -eq 0 ]]; then chown nobody "$home/userlist.txt" "$home/pgbouncer.ini"; fi
  chmod 600 "$home/userlist.txt"
  # One file descriptor per station: the soft limit (often 1024) up to the hard one.
  as_server bash -c 'ulimit -n "$(ulimit -Hn)"; exec "$@"' pgbouncer "$pgbouncer" -d -q "$home/pgbouncer.ini"
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$(cat "$dir/pooler_port")") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "postgres_server: PgBouncer did not start (see $home/pgbouncer.log)" >&2
  return 1
}

case $command in
  setup)
    stop_pooler
    stop
    if [[ -n $home ]]; then rm -rf "$home"; fi
    rm -rf "$dir"
    mkdir -p "$dir"
    home=$(mktemp -d "$(scratch_parent)/lumivex-pg.XXXXXX")
    data=$home/data
    echo "$home" >"$dir/home"
    mkdir "$home/socket"
    printf 'secret-%s\n' "$RANDOM$RANDOM" >"$home/password"
    chmod 700 "$home"
    if [[ $(id -u) -eq 0 ]]; then chown -R "$(server_user)" "$home"; fi
    as_server "$bindir/initdb" -D "$data" -U lumivex --auth=scram-sha-256 \
      --pwfile="$home/password" -E UTF8 --locale=C.UTF-8 >"$home/initdb.log"
    free_port >"$dir/port"
    printf '127.0.0.1:*:*:lumivex:%s\n' "$(cat "$home/password")" >"$dir/pgpass"
    chmod 600 "$dir/pgpass"
    start
    ;;
  start) start ;;
  stop) stop ;;
  pooler) pooler ;;
  cleanup)
    stop_pooler
    stop
    if [[ -n $home ]]; then rm -rf "$home"; fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: postgres_server.sh setup|start|stop|pooler|cleanup DIR" >&2
    exit 2
    ;;
esac
