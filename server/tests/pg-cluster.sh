#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server's tests (a CTest fixture):
#   pg-cluster.sh start STATE   initdb into a new folder under /tmp, start it on a Unix socket there,
#                               write its URL to STATE (and the folder to STATE.dir)
#   pg-cluster.sh stop STATE    stop it and delete the folder
# PostgreSQL refuses to run as root, so as root it runs as "nobody". Every wait is bounded: a
# cluster that does not start fails the set-up with the server's log, and never hangs the run. A
# cluster is never left behind for long: a start first stops the one an interrupted run left in the
# same STATE, and a watchdog stops each cluster after BP_PG_CLUSTER_LIFETIME seconds (default 5400,
# the longest a whole test run may take) if no clean-up has.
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

stop_cluster() {
    [ -f "$state.dir" ] || return 0
    local dir
    dir=$(cat "$state.dir")
    if [ -f "$state.watch" ]; then
        kill -- "-$(cat "$state.watch")" 2>/dev/null || true  # its group: the shell and its sleep
    fi
    if [ -d "$dir/data" ] && [ -n "$bin" ]; then
        timeout 40 "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    case "$dir" in /tmp/bp-server-pg.*) rm -rf "$dir" ;; esac
    rm -f "$state" "$state.dir" "$state.watch"
}

case "$action" in
start)
    stop_cluster  # what an interrupted run left here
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
    # Detached from the test's output, so that CTest does not wait for it.
    lifetime=${BP_PG_CLUSTER_LIFETIME:-5400}
    setsid bash -c 'sleep "$1"; timeout 40 "${@:4}" "$3/pg_ctl" -D "$2/data" -m immediate stop; rm -rf "$2"' \
        watchdog "$lifetime" "$dir" "$bin" "${as_owner[@]}" </dev/null >/dev/null 2>&1 &
    echo $! >"$state.watch"
    echo "postgresql:///postgres?host=$dir&user=bp" >"$state"
    echo "pg-cluster: PostgreSQL running on $dir"
    ;;
stop)
    stop_cluster
    ;;
*)
    echo "usage: pg-cluster.sh start|stop STATE" >&2
    exit 2
    ;;
esac
