#!/usr/bin/env bash
# Starts or stops throwaway PostgreSQL and MariaDB servers for the tests.
#
#   scripts/test-servers.sh start DIR   # DIR: an empty folder made by the caller, e.g. mktemp -d
#   scripts/test-servers.sh stop DIR
#
# Both servers listen on 127.0.0.1 only, on free ports picked at start, and keep
# everything (data, temporary files, sockets, pid files, logs) inside DIR. `start` writes DIR/env,
# export lines for the test command to source. It refuses a DIR that is not empty
# unless an earlier `start` marked it as its own; a rerun there replaces DIR/pg,
# DIR/mysql and DIR/env. `stop` acts only on a marked DIR and is safe to call from
# a trap, even after a refused, failed or partial start.
#
# The servers run as the caller; as root, where PostgreSQL refuses to run, both
# run as the user postgres, and of DIR's mode `start` adds only the search
# permission that postgres needs. Whatever is made here is for its owner alone
# (DIR/env holds the admin passwords, the PostgreSQL log records every statement),
# and MariaDB imports and exports files only in DIR/mysql/files. The data is
# throwaway, so neither server waits for the disk on commit or at checkpoints.
set -euo pipefail
umask 077

PG_BIN=/usr/lib/postgresql/15/bin
MARIADBD=/usr/sbin/mariadbd # sbin is not on a user's PATH
ADMIN=setup_admin
MARKER=test-servers.marker
TIMEOUT=60 # seconds to wait for each server
# The settings that each server documents for data that may be lost: no wait
# for the disk at commits, at checkpoints or on creating tables. MariaDB still
# syncs its logs on DDL; no setting covers that.
PG_NO_SYNC='-c fsync=off -c synchronous_commit=off -c full_page_writes=off'
MY_NO_SYNC=(--innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --skip-sync-frm)

# Runs a command as the user the servers run as.
as_server=()
((EUID != 0)) || as_server=(setpriv --reuid=postgres --regid=postgres --init-groups)
# MariaDB lets this account in over its socket as its superuser.
CALLER=$(id -un)

die() { echo "test-servers: $*" >&2; exit 1; }

usage() { die "usage: $0 start|stop DIR"; }

# Lets the kernel pick a free port; bash fallback if python3 is missing.
free_port() {
    if command -v python3 >/dev/null; then
        python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
        return
    fi
    local port
    while :; do
        port=$((20000 + RANDOM % 30000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
    done
}

random_password() {
    # Alphanumeric only, so it needs no quoting anywhere.
    LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 24 || true
}

show_log() {
    echo "----- $1 -----" >&2
    cat "$1" >&2 2>/dev/null || echo "(no log)" >&2
    echo "-----" >&2
}

start_postgres() {
    local pg=$DIR/pg
    PG_PORT=$(free_port)
    PG_PASSWORD=$(random_password)

    server_folder "$pg"
    "${as_server[@]}" test -x "$pg" \
        || die "user postgres cannot reach $pg: make $DIR and its parents traversable"

    # The superuser is named after the user the server runs as, whom peer
    # authentication lets in over the socket.
    "${as_server[@]}" "$PG_BIN/initdb" -D "$pg/data" --no-sync \
        --auth-local=peer --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
        >"$pg/initdb.log" 2>&1 || { show_log "$pg/initdb.log"; die "initdb failed"; }

    # log_statement=all: a test reads this log to check what reached the server.
    "${as_server[@]}" "$PG_BIN/pg_ctl" -D "$pg/data" -l "$pg/server.log" \
        -w -t "$TIMEOUT" start \
        -o "-p $PG_PORT -k $pg -c listen_addresses=127.0.0.1 -c log_statement=all $PG_NO_SYNC" \
        >/dev/null || { show_log "$pg/server.log"; die "PostgreSQL did not start"; }

    # Statement logging is off for this session, so the admin password stays
    # out of the log.
    local psql=("${as_server[@]}" env PGOPTIONS='-c log_statement=none'
        "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$pg" -p "$PG_PORT" -d postgres)
    # pg_authid is for superusers alone: the function lets the tests see whether
    # a role has a password, and nothing more of it.
    "${psql[@]}" <<SQL || { show_log "$pg/server.log"; die "could not create the PostgreSQL admin"; }
CREATE ROLE $ADMIN LOGIN CREATEDB CREATEROLE PASSWORD '$PG_PASSWORD';
CREATE FUNCTION role_has_password(role name) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog
    AS 'SELECT rolpassword IS NOT NULL FROM pg_authid WHERE rolname = role';
REVOKE ALL ON FUNCTION role_has_password(name) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION role_has_password(name) TO $ADMIN;
SQL

    PGPASSWORD=$PG_PASSWORD "$PG_BIN/psql" -X -q -h 127.0.0.1 -p "$PG_PORT" -U "$ADMIN" \
        -d postgres -c 'SELECT 1' >/dev/null \
        || { show_log "$pg/server.log"; die "PostgreSQL admin cannot log in over TCP"; }
}

start_mariadb() {
    local my=$DIR/mysql
    MY_PORT=$(free_port)
    MY_PASSWORD=$(random_password)

    server_folder "$my"
    # A temporary folder of its own: at start MariaDB deletes the #sql files in
    # its tmpdir, which in /tmp would be those of another server still running;
    # and the caller's TMPDIR may be one that the server's user cannot write.
    # Files for LOAD DATA and SELECT ... INTO OUTFILE only in a folder of its
    # own: without the setting, the admin could read and write any file that
    # the server's user may.
    "${as_server[@]}" mkdir "$my/tmp" "$my/files"

    # The installer's bootstrap server takes its tmpdir from TMPDIR.
    "${as_server[@]}" env TMPDIR="$my/tmp" mariadb-install-db --no-defaults --datadir="$my/data" \
        --auth-root-authentication-method=socket --auth-root-socket-user="$CALLER" --skip-test-db \
        "${MY_NO_SYNC[@]}" \
        >"$my/install.log" 2>&1 || { show_log "$my/install.log"; die "mariadb-install-db failed"; }

    # No --log-error: the server's messages go to its standard error, which the
    # caller opens here, since as root the server could not open a log of root's.
    "${as_server[@]}" "$MARIADBD" --no-defaults --datadir="$my/data" --tmpdir="$my/tmp" \
        --secure-file-priv="$my/files" \
        --port="$MY_PORT" --bind-address=127.0.0.1 \
        --socket="$my/mysqld.sock" --pid-file="$my/mysqld.pid" \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        "${MY_NO_SYNC[@]}" \
        </dev/null >>"$my/server.log" 2>&1 &
    # Recorded at once, so stop works even before the server wrote its own pid file.
    echo $! >"$my/launch.pid"

    local waited=0
    until mariadb-admin --no-defaults --socket="$my/mysqld.sock" -u "$CALLER" ping >/dev/null 2>&1; do
        kill -0 "$(cat "$my/launch.pid")" 2>/dev/null \
            || { show_log "$my/server.log"; die "MariaDB exited during start"; }
        ((waited++ < TIMEOUT * 2)) \
            || { show_log "$my/server.log"; die "MariaDB did not start within ${TIMEOUT}s"; }
        sleep 0.5
    done

    # Anonymous accounts would shadow '%' accounts for local connections.
    mariadb --no-defaults --socket="$my/mysqld.sock" -u "$CALLER" <<SQL \
        || { show_log "$my/server.log"; die "could not create the MariaDB admin"; }
DELETE FROM mysql.global_priv WHERE User = '';
FLUSH PRIVILEGES;
CREATE USER '$ADMIN'@'%' IDENTIFIED BY '$MY_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$ADMIN'@'%' WITH GRANT OPTION;
SQL

    MYSQL_PWD=$MY_PASSWORD mariadb --no-defaults -h 127.0.0.1 -P "$MY_PORT" -u "$ADMIN" \
        -e 'SELECT 1' >/dev/null \
        || { show_log "$my/server.log"; die "MariaDB admin cannot log in over TCP"; }
}

write_env() {
    {
        printf 'export PGPORT=%q\n' "$PG_PORT"
        printf 'export TEST_PG_ADMIN=%q\n' "$ADMIN"
        printf 'export TEST_PG_PASSWORD=%q\n' "$PG_PASSWORD"
        printf 'export TEST_PG_LOG=%q\n' "$DIR/pg/server.log"
        printf 'export MYSQL_TCP_PORT=%q\n' "$MY_PORT"
        # For clients that go to "localhost", which MariaDB takes as its socket.
        printf 'export MYSQL_UNIX_PORT=%q\n' "$DIR/mysql/mysqld.sock"
        printf 'export TEST_MYSQL_ADMIN=%q\n' "$ADMIN"
        printf 'export TEST_MYSQL_PASSWORD=%q\n' "$MY_PASSWORD"
    } >"$DIR/env"
}

stop_postgres() {
    local data=$DIR/pg/data
    [[ -f $data/postmaster.pid ]] || return 0
    "${as_server[@]}" "$PG_BIN/pg_ctl" -D "$data" -m fast -w -t "$TIMEOUT" stop \
        >/dev/null 2>&1 || true
}

stop_mariadb() {
    local pidfile=$DIR/mysql/launch.pid pid waited=0
    [[ -f $pidfile ]] || return 0
    pid=$(cat "$pidfile")
    # Only signal the pid if it is still our server, not a reused one.
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) == mariadbd ]] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    while kill -0 "$pid" 2>/dev/null; do
        if ((waited++ >= TIMEOUT * 2)); then
            kill -KILL "$pid" 2>/dev/null || true
            break
        fi
        sleep 0.5
    done
}

# Makes a server's folder, owned by the user the server runs as.
server_folder() {
    mkdir "$1"
    ((EUID != 0)) || chown postgres: "$1"
}

# As root, postgres runs the servers and must pass through DIR to their folders
# there: adds that search bit alone, for the class of DIR's mode it falls in.
let_postgres_search() {
    ((EUID == 0)) || return 0
    "${as_server[@]}" test -x "$DIR" && return 0
    local class=o
    if [[ $(stat -c %U "$DIR") == postgres ]]; then
        class=u
    elif id -Gn postgres | tr ' ' '\n' | grep -qxF "$(stat -c %G "$DIR")"; then
        class=g
    fi
    chmod "$class+x" "$DIR"
}

(($# == 2)) || usage
command=$1
DIR=$2

case $command in
start)
    [[ -d $DIR ]] || die "$DIR is not a directory"
    DIR=$(cd "$DIR" && pwd -P)
    # As root, the servers' tools run as postgres, which may not enter the caller's folder.
    cd "$DIR"
    if [[ -f $MARKER ]]; then
        # A rerun in a DIR of ours starts afresh: the servers are throwaway.
        stop_postgres
        stop_mariadb
        rm -rf "$DIR/pg" "$DIR/mysql" "$DIR/env"
    elif [[ -n $(ls -A) ]]; then
        die "$DIR is not empty and no earlier start made it: give an empty folder (e.g. mktemp -d)"
    else
        echo "Made by $0 start; a rerun replaces pg, mysql and env here." >"$MARKER"
    fi
    let_postgres_search
    start_postgres
    start_mariadb
    write_env
    ;;
stop)
    [[ -d $DIR ]] || exit 0
    DIR=$(cd "$DIR" && pwd -P)
    cd "$DIR"
    [[ -f $MARKER ]] || exit 0
    stop_postgres
    stop_mariadb
    ;;
*)
    usage
    ;;
esac
