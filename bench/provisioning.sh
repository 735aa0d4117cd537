#!/usr/bin/env bash
# A full commit of the settings page through the program against the same
# statements sent by the command-line client, on one server type.
#
#   bench/provisioning.sh BUILD_DIR PostgreSQL|MySQL RUNS
#
# Needs the servers of scripts/test-servers.sh with their DIR/env sourced. The
# program side is timed inside bench-provisioning, from pressing Commit until the
# completion page is shown; the manual side is the two client calls, timed as
# whole processes: one on the server's default database (create database), one
# on the new database (tables, default group, login and grants).
set -euo pipefail
# Resolved before the cd below, so a relative BUILD_DIR works too.
bin=$(cd "$1" && pwd)/bench
cd "$(dirname "$0")"
. ./stats.sh

type=$2
runs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Fresh names on every run, apart from any earlier benchmark on the same servers.
# Letters and digits only, so that no side needs to quote or escape them.
tag=$(LC_ALL=C tr -dc 'a-z0-9' </dev/urandom | head -c 6 || true)
login_password=Bench-pass-1

# psql itself, not Debian's wrapper script, which would add its own start-up.
psql=(/usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PGPORT" -U "$TEST_PG_ADMIN")
mariadb=(mariadb --no-defaults -h 127.0.0.1 -P "$MYSQL_TCP_PORT" -u "$TEST_MYSQL_ADMIN")

tables() {
    cat <<'SQL'
CREATE TABLE punches (punchid SERIAL PRIMARY KEY, punchuser INTEGER, punchtype VARCHAR(8),punchtimestamp TIMESTAMP,notes TEXT, location varchar(128));
CREATE TABLE system (id SERIAL PRIMARY KEY, itemkey varchar(128),value varchar(256), data TEXT);
CREATE TABLE groups (id SERIAL PRIMARY KEY,name VARCHAR(128));
INSERT INTO groups (id,name) VALUES (0,'No Group');
UPDATE groups SET id=0 WHERE id=1;
CREATE TABLE users (id SERIAL PRIMARY KEY,username VARCHAR(256),password varchar(128),salary DECIMAL(5,2), hours INTEGER, admin BOOL,groupid INTEGER NOT NULL DEFAULT 0);
SQL
}

# Writes the two scripts of the manual route for one database and login.
write_scripts() {
    local db=$1 login=$2
    if [[ $type == MySQL ]]; then
        echo "CREATE DATABASE \`$db\`;" >"$work/create.sql"
        {
            tables
            echo "CREATE USER \`$login\` IDENTIFIED BY '$login_password';"
            echo "GRANT ALL PRIVILEGES ON \`$db\`.* TO \`$login\`;"
            echo "CREATE USER \`$login\`@'localhost' IDENTIFIED BY '$login_password';"
            echo "GRANT ALL PRIVILEGES ON \`$db\`.* TO \`$login\`@'localhost';"
        } >"$work/setup.sql"
    else
        echo "CREATE DATABASE \"$db\";" >"$work/create.sql"
        {
            tables
            echo "CREATE USER \"$login\" WITH PASSWORD '$login_password';"
            echo "GRANT ALL ON punches, system, punches_punchid_seq, system_id_seq, users, users_id_seq," \
                "groups, groups_id_seq TO \"$login\";"
        } >"$work/setup.sql"
    fi
}

manual() {
    local db=vb${tag}m$1 start
    write_scripts "$db" "vl${tag}m$1"
    start=${EPOCHREALTIME/./}
    if [[ $type == MySQL ]]; then
        MYSQL_PWD=$TEST_MYSQL_PASSWORD "${mariadb[@]}" <"$work/create.sql"
        MYSQL_PWD=$TEST_MYSQL_PASSWORD "${mariadb[@]}" "$db" <"$work/setup.sql"
    else
        PGPASSWORD=$TEST_PG_PASSWORD "${psql[@]}" -d postgres -f "$work/create.sql"
        PGPASSWORD=$TEST_PG_PASSWORD "${psql[@]}" -d "$db" -f "$work/setup.sql"
    fi
    echo $((${EPOCHREALTIME/./} - start))
}

program() {
    # A refused admin login would leave a message box open: do not wait for ever.
    timeout 120 "$bin/bench-provisioning" "$type" "vb${tag}p$1" "vl${tag}p$1" "$login_password"
}

# One unmeasured pair first, so both sides start from warm caches.
manual warm >/dev/null
program warm >/dev/null

label=$([[ $type == MySQL ]] && echo MariaDB || echo PostgreSQL)
compare "provisioning ($label)" "$runs" 1000 ms 1.05 program manual
