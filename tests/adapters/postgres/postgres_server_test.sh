#!/usr/bin/env bash
# The test server starts from a folder only its caller may enter (a checkout
# in a mktemp -d folder or under /root, tests run as root): its own files
# live where the server's user can reach them.
set -euo pipefail
script=$1
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
chmod 700 "$private"
dir=$private/build/postgres-server
"$script" setup "$dir"
trap '"$script" cleanup "$dir"; rm -rf "$private"' EXIT
if [[ ! -f $dir/port ]]; then
  echo "PostgreSQL is not installed: nothing to check"
  exit 0
fi
port=$(cat "$dir/port")
(exec 3<>"/dev/tcp/127.0.0.1/$port") || { echo "no server on port $port"; exit 1; }
home=$(cat "$dir/home")
[[ $home != "$private"/* ]] || { echo "the server's files are inside the private folder"; exit 1; }
"$script" stop "$dir"
"$script" start "$dir"
(exec 3<>"/dev/tcp/127.0.0.1/$port") || { echo "no server after a restart"; exit 1; }
"$script" cleanup "$dir"
trap 'rm -rf "$private"' EXIT
[[ ! -e $home ]] || { echo "cleanup left $home"; exit 1; }
echo "server started, restarted and removed from $dir"
