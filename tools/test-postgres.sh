#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests that need one.
#   eval "$(bash tools/test-postgres.sh start DIR)"   # exports CORVANE_TEST_PG_URL, PGPASSFILE
#   bash tools/test-postgres.sh stop DIR
# The cluster lives in DIR (made by `start`, removed by `stop`), listens on a
# free port of 127.0.0.1 only, and asks for a password on every TCP
# connection: the test role's password is in DIR/pgpass, which libpq reads
# through PGPASSFILE, so that no password is ever on a command line or in
# the URL. The server runs as the `postgres` user when started by root
# (PostgreSQL refuses to run as root), else as the caller.
set -euo pipefail

action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
    echo "usage: $0 start|stop DIR" >&2
    exit 2
fi

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
    echo "$0: no PostgreSQL server installed (Debian package postgresql)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "$action" in
start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    chmod 700 "$dir"
    role=corvane_test
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    # Durability is of no use to a server that is thrown away afterwards.
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null
    as_owner "$bin/psql" -h "$dir" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
        -v role="$role" -v password="$password" >/dev/null <<'SQL'
CREATE ROLE :"role" LOGIN CREATEDB PASSWORD :'password';
CREATE DATABASE :"role" OWNER :"role";
SQL
    umask 077
    printf '127.0.0.1:%s:*:%s:%s\n' "$port" "$role" "$password" >"$dir/pgpass"
    echo "export CORVANE_TEST_PG_URL=postgresql://$role@127.0.0.1:$port/$role"
    echo "export PGPASSFILE=$dir/pgpass"
    ;;
stop)
    if [ -d "$dir/data" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
