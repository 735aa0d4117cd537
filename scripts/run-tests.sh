#!/usr/bin/env bash
# Installs what is missing, builds, starts throwaway PostgreSQL and MariaDB servers
# on 127.0.0.1 and runs every test against them. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build --parallel "$(nproc)"

servers=$(mktemp -d)
trap 'scripts/test-servers.sh stop "$servers"; rm -rf "$servers"' EXIT
scripts/test-servers.sh start "$servers"
. "$servers/env"

# A database test that cannot reach its server fails instead of skipping.
export TEST_SERVERS_REQUIRED=1 QT_QPA_PLATFORM=offscreen
# Qt warns when it has no runtime folder (as root): give the tests a private one.
if [[ -z ${XDG_RUNTIME_DIR-} ]]; then
    export XDG_RUNTIME_DIR=$servers/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
ctest --test-dir build --output-on-failure
