#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark: provisioning on
# PostgreSQL and MariaDB against their command-line clients, then start-up time
# and peak memory against a bare QWizard, under Xvfb and offscreen.
#
#   bash bench/run.sh [RUNS]   # RUNS pairs per memory measurement (default 11), 3 x RUNS per
#                              # provisioning time, 9 x RUNS per start-up time
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-11}
((runs >= 5)) || { echo "run.sh: at least 5 pairs" >&2; exit 1; }

scripts/install-deps.sh --bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --parallel "$(nproc)" >/dev/null
build=$PWD/build

# Qt wants a private runtime folder; the servers keep theirs in a folder of their own.
runtime=$(mktemp -d)
servers=$(mktemp -d)
trap 'scripts/test-servers.sh stop "$servers"; rm -rf "$servers" "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime LC_ALL=C

scripts/test-servers.sh start "$servers"
(
    . "$servers/env"
    export QT_QPA_PLATFORM=offscreen
    # Times vary more from run to run than peak memory: three times the pairs.
    bench/provisioning.sh "$build" PostgreSQL "$((3 * runs))"
    bench/provisioning.sh "$build" MySQL "$((3 * runs))"
)
# The start-ups run on a quiet machine.
scripts/test-servers.sh stop "$servers"

xvfb-run -a -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb bench/startup.sh "$build" "$runs"
QT_QPA_PLATFORM=offscreen bench/startup.sh "$build" "$runs"
