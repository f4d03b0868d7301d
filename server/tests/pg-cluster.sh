#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server's tests (a CTest fixture):
#   pg-cluster.sh start STATE   initdb into a new folder under /tmp, start it on a Unix socket there,
#                               write its URL to STATE (and the folder to STATE.dir)
#   pg-cluster.sh stop STATE    stop it and delete the folder
# PostgreSQL refuses to run as root, so as root it runs as "nobody". Every wait is bounded: a
# cluster that does not start fails the set-up with the server's log, and never hangs the run.
set -euo pipefail
action=${1:-}
state=${2:-}
if [ -z "$action" ] || [ -z "$state" ]; then
    echo "usage: pg-cluster.sh start|stop STATE" >&2
    exit 2
fi

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

case "$action" in
start)
    if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
        echo "pg-cluster: no PostgreSQL server installed (run scripts/deps.sh)" >&2
        exit 1
    fi
    dir=$(mktemp -d /tmp/bp-server-pg.XXXXXX)
    echo "$dir" >"$state.dir"
    chmod 755 "$dir"
    [ ${#as_owner[@]} -eq 0 ] || chown nobody:nogroup "$dir"
    if ! timeout 60 "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U bp --auth=trust -E UTF8 --no-sync \
        >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        echo "pg-cluster: initdb failed in $dir" >&2
        exit 1
    fi
    if ! timeout 40 "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-c listen_addresses='' -k $dir -c fsync=off -c synchronous_commit=off -c max_connections=300" \
        start >/dev/null; then
        cat "$dir/server.log" >&2 || true
        echo "pg-cluster: PostgreSQL did not start in $dir" >&2
        exit 1
    fi
    echo "postgresql:///postgres?host=$dir&user=bp" >"$state"
    echo "pg-cluster: PostgreSQL running on $dir"
    ;;
stop)
    [ -f "$state.dir" ] || exit 0
    dir=$(cat "$state.dir")
    if [ -d "$dir/data" ] && [ -n "$bin" ]; then
        timeout 40 "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    rm -f "$state" "$state.dir"
    ;;
*)
    echo "usage: pg-cluster.sh start|stop STATE" >&2
    exit 2
    ;;
esac
