#!/usr/bin/env bash
# scripts/run with the built server and a stand-in game (and once the real game): the server it
# starts answers at the game's address, and is gone however the game ends; a server already there is
# used and left running; --offline starts none.
#   RunTest.sh <scripts/run> <blockpuzzle-server> <blockpuzzle> <scratch folder>
set -uo pipefail
run=$1 server=$2 realgame=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
set -m # each run in its own process group, as a terminal runs it, so that Ctrl-C can be sent to it

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
ok() {
    echo "ok: $*"
}

# Bounded polling: true once the command succeeds, false after `tenths` tenths of a second.
within() {
    local tenths=$1 n
    shift
    for ((n = 0; n < tenths; n++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
answers() {
    curl -gfsS --max-time 1 --noproxy '*' "$1/game_info?user_id=1" >/dev/null 2>&1
}
gone() { # exited (a zombie no one has reaped yet counts)
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    [[ ${stat##*) } == Z* ]]
}
listening_port() { # the port a server logged it listens on
    sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1" 2>/dev/null | grep .
}

# A server of the test's own on a free port: sets opid and oport.
own_server() {
    local log=$work/own-$1.log
    "$server" --port 0 --db "$work/own-$1.sqlite3" >"$log" 2>&1 &
    opid=$!
    if ! within 200 listening_port "$log" >/dev/null; then
        echo "cannot start a server of the test's own: $(cat "$log")" >&2
        exit 1
    fi
    oport=$(listening_port "$log")
}

own_server probe
kill "$opid" && wait "$opid"
free=http://127.0.0.1:$oport # nothing answers there now

# The stand-in records its arguments, whether a game server answers at its --server address and
# which server runs for its data folder, then ends as FAKE_END says.
fake=$work/fake-game
cat >"$fake" <<'EOF'
#!/usr/bin/env bash
out=$FAKE_OUT
mkdir -p "$out"
echo $$ >"$out/pid"
printf '%s\n' "$@" >"$out/args"
url=
for ((i = 1; i < $#; i++)); do
    j=$((i + 1))
    [ "${!i}" = --server ] && url=${!j}
done
for a in "$@"; do
    [[ $a == --server=* ]] && url=${a#*=}
done
url=${url%/} # as the game reads it
if [ -n "$url" ] && curl -gfsS --max-time 2 --noproxy '*' "$url/game_info?user_id=1" >"$out/game_info"; then
    echo yes >"$out/answered"
else
    echo no >"$out/answered"
fi
for p in /proc/[0-9]*; do
    cmd=$(tr '\0' ' ' 2>/dev/null <"$p/cmdline") || continue
    if [[ $cmd == *"$FAKE_DATA/server/"* && $cmd != *fake-game* ]]; then
        echo "$cmd" >"$out/server_cmdline"
        echo "${p#/proc/}" >"$out/server_pid"
    fi
done
case ${FAKE_END:-exit} in
    exit) exit 0 ;;
    fail) exit 3 ;;
    crash) kill -SEGV $$ ;;
    killed) kill -KILL $$ ;;
    wait)
        trap 'kill $sleeper 2>/dev/null; exit 0' INT TERM
        touch "$out/ready"
        sleep 60 &
        sleeper=$!
        wait $sleeper
        exit 9
        ;;
esac
EOF
chmod +x "$fake"

# One run of the script: FAKE_OUT=$work/<name>, data folder $work/<name>-data.
start_run() { # name end game args... (in the background; sets runpid)
    local name=$1 end=$2 game=$3
    shift 3
    FAKE_OUT=$work/$name FAKE_DATA=$work/$name-data FAKE_END=$end BP_RUN_GAME=$game BP_RUN_SERVER=$server \
        BP_RUN_WAIT_S=30 "$run" --data-dir "$work/$name-data" "$@" >"$work/$name.out" 2>&1 &
    runpid=$!
}
finish_run() { # sets status
    status=0
    wait "$runpid" || status=$?
}
field() {
    cat "$work/$1/$2" 2>/dev/null
}
# The server this run started answered the game and is gone now.
check_started_and_stopped() {
    local name=$1 what=$2 spid
    spid=$(field "$name" server_pid)
    if [ "$(field "$name" answered)" != yes ] || [ -z "$spid" ]; then
        fail "$what: the game found no server of its own at its address: $(cat "$work/$name.out")"
        return
    fi
    if ! gone "$spid" || answers "$free"; then
        fail "$what: the server (pid $spid) still runs after the script ended"
        kill "$spid" 2>/dev/null
        return
    fi
    ok "$what"
}

# The game quits: the server it played against was started in its data folder, with a secret made
# there and no secret on its command line, and is stopped.
start_run quit exit "$fake" "--server=$free/"
finish_run
[ "$status" = 0 ] || fail "quit: exit status $status"
[ "$(grep -c -- '^--server' "$work/quit/args")" = 1 ] || fail "quit: the game got a second --server"
check_started_and_stopped quit "the game quits"
state=$work/quit-data/server
cmdline=$(field quit server_cmdline)
secret=$(cat "$state/server.secret" 2>/dev/null)
if [[ ! $secret =~ ^[0-9a-f]{64}$ ]] || [ "$(stat -c %a "$state/server.secret")" != 600 ] ||
    [[ $cmdline == *"$secret"* ]]; then
    fail "secret: wanted 64 hex digits, owner-only, not on the command line: $(stat -c %a "$state/server.secret") $cmdline"
elif [[ $cmdline != *"--db $state/server.sqlite3"* ]] || [ ! -s "$state/server.sqlite3" ]; then
    fail "database: not in the data folder: $cmdline"
elif ! grep -q "^blockpuzzle-server stopped" "$state/server.log"; then
    fail "log: $state/server.log does not show a clean stop: $(cat "$state/server.log")"
else
    ok "database, secret and log in the data folder"
fi
# A second start keeps the same secret (author codes stay valid across restarts).
start_run quit exit "$fake" --server "$free"
finish_run
if [ "$status" = 0 ] && [ "$(cat "$state/server.secret")" = "$secret" ]; then
    ok "the secret is kept"
else
    fail "a second start changed the secret or failed: $(cat "$work/quit.out")"
fi

# However the game ends, the server goes with it; the game's exit status is the script's.
for end in "fail 3" "crash 139" "killed 137"; do
    read -r how want <<<"$end"
    start_run "$how" "$how" "$fake" --server "$free"
    finish_run
    [ "$status" = "$want" ] || fail "$how: exit status $status, wanted $want"
    check_started_and_stopped "$how" "the game ends by $how"
done

# A game that does not start: the server started for it is stopped again.
start_run nogame exit "$work/no-such-game" --server "$free"
finish_run
if [ "$status" != 127 ] || answers "$free" || [ ! -f "$work/nogame-data/server/server.log" ] ||
    ! grep -q "stopped" "$work/nogame-data/server/server.log"; then
    fail "a game that does not start: status $status, server log: $(cat "$work/nogame-data/server/server.log" 2>/dev/null)"
else
    ok "a game that does not start"
fi

# Ctrl-C: the terminal signals the script's process group; the game quits and then the server stops.
start_run ctrlc wait "$fake" --server "$free"
if within 300 test -f "$work/ctrlc/ready"; then
    kill -INT -- "-$runpid"
    finish_run
    [ "$status" = 130 ] || fail "Ctrl-C: exit status $status"
    check_started_and_stopped ctrlc "Ctrl-C"
else
    fail "Ctrl-C: the game never started: $(cat "$work/ctrlc.out")"
    kill -KILL -- "-$runpid"
fi

# The script itself killed outright while the game plays: the server still stops.
start_run killed-script wait "$fake" --server "$free"
if within 300 test -f "$work/killed-script/ready"; then
    spid=$(field killed-script server_pid)
    kill -KILL "$runpid"
    wait "$runpid" 2>/dev/null
    if [ -n "$spid" ] && within 100 gone "$spid"; then
        ok "the script killed: its server stops"
    else
        fail "the script killed: the server (pid $spid) runs on"
        [ -n "$spid" ] && kill "$spid"
    fi
    kill "$(field killed-script pid)" 2>/dev/null
else
    fail "script killed: the game never started: $(cat "$work/killed-script.out")"
    kill -KILL -- "-$runpid"
fi

# A server that cannot start: the game plays offline at once, without the full wait.
FAKE_OUT=$work/broken FAKE_DATA=$work/broken-data BP_RUN_GAME=$fake BP_RUN_SERVER=/bin/false BP_RUN_WAIT_S=600 \
    timeout 60 "$run" --data-dir "$work/broken-data" --server "$free" >"$work/broken.out" 2>&1
status=$?
if [ "$status" = 0 ] && [ "$(field broken answered)" = no ] && grep -q "stopped at once" "$work/broken.out"; then
    ok "a server that cannot start"
else
    fail "a server that cannot start: status $status: $(cat "$work/broken.out")"
fi

# A server already there is used and left running; none is started.
own_server reuse
start_run reuse exit "$fake" --server "http://127.0.0.1:$oport"
finish_run
if [ "$status" != 0 ] || [ "$(field reuse answered)" != yes ] || [ -n "$(field reuse server_cmdline)" ] ||
    [ -e "$work/reuse-data/server" ]; then
    fail "a running server: status $status, answered $(field reuse answered), started $(field reuse server_cmdline)"
elif gone "$opid" || ! answers "http://127.0.0.1:$oport"; then
    fail "a running server: it was stopped"
else
    ok "a running server is used and left running"
fi
kill "$opid" && wait "$opid"

# --offline: no server, and none answers at the address while the game runs.
start_run offline exit "$fake" --server "$free" --offline
finish_run
if [ "$status" != 0 ] || [ "$(field offline answered)" != no ] || [ -e "$work/offline-data/server" ] ||
    ! grep -qx -- --offline "$work/offline/args"; then
    fail "--offline: status $status, answered $(field offline answered): $(cat "$work/offline.out")"
else
    ok "--offline starts no server"
fi

# Commands that exit at once get no server.
start_run help exit "$fake" --server "$free" --help
finish_run
if [ "$status" != 0 ] || [ "$(field help answered)" != no ] || [ -e "$work/help-data/server" ]; then
    fail "--help: status $status, answered $(field help answered): $(cat "$work/help.out")"
else
    ok "--help starts no server"
fi

# The real game, headless, against the server the script starts for it.
start_run real exit "$realgame" --server "$free" --headless --frames 5
finish_run
if [ "$status" != 0 ] || ! grep -q "^blockpuzzle-server stopped" "$work/real-data/server/server.log" ||
    [ ! -f "$work/real-data/prefs.sqlite3" ] || answers "$free"; then
    fail "the real game: status $status: $(cat "$work/real.out")"
else
    ok "the real game"
fi

[ "$failures" = 0 ] || {
    echo "$failures failed" >&2
    exit 1
}
