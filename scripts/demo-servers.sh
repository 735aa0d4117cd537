#!/usr/bin/env bash
# Starts the throwaway PostgreSQL and MariaDB servers that the tests use, so the
# wizard can be tried against them, and prints what to type into it. Waits for
# Enter (or Ctrl-C), then stops them; their data goes with them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
servers=$(mktemp -d)
# Ctrl-C at the prompt leaves the cursor on the prompt's line.
at_prompt=false
trap '! $at_prompt || echo; echo "Stopping the servers."; scripts/test-servers.sh stop "$servers"; rm -rf "$servers"' EXIT
scripts/test-servers.sh start "$servers"
. "$servers/env"

row() { printf '    %-18s %-28s %s\n' "$@"; }
cat <<EOF

PostgreSQL and MariaDB are running on 127.0.0.1. Start the wizard in another
terminal with their ports (it builds first if needed):

    export PGPORT=$PGPORT MYSQL_TCP_PORT=$MYSQL_TCP_PORT
    bash $PWD/scripts/run-wizard.sh

and type on its Database Settings page:

EOF
row "Database Type" PostgreSQL MySQL
row "Database Server" 127.0.0.1 127.0.0.1
row "Admin User" "$TEST_PG_ADMIN" "$TEST_MYSQL_ADMIN"
row "Admin Password" "$TEST_PG_PASSWORD" "$TEST_MYSQL_PASSWORD"
cat <<EOF

Keep or change the database name, and enter a Velmora Std user and password if
you like. To look at what the wizard made in the database corvell (these fail
until the wizard has made it):

    PGPASSWORD=$TEST_PG_PASSWORD psql -h 127.0.0.1 -p $PGPORT -U $TEST_PG_ADMIN -d corvell -c '\\dt'
    MYSQL_PWD=$TEST_MYSQL_PASSWORD mariadb -h 127.0.0.1 -P $MYSQL_TCP_PORT -u $TEST_MYSQL_ADMIN corvell -e 'SHOW TABLES'

The servers' logs, while they run: $servers/pg/server.log
and $servers/mysql/server.log (PostgreSQL's shows every statement sent).

EOF
# read -p would show its prompt only when reading from a terminal.
printf 'Press Enter to stop the servers. '
at_prompt=true
# Ends the prompt's line unless a terminal echoed the Enter.
read -r && [[ -t 0 ]] || echo
at_prompt=false
