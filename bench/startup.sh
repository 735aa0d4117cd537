#!/usr/bin/env bash
# Start-up time and peak memory of the wizard against a bare QWizard with three
# empty pages, on the Qt platform in QT_QPA_PLATFORM (under xvfb-run for xcb).
#
#   bench/startup.sh BUILD_DIR RUNS
#
# Each side is a whole process, timed from its start until its window has
# painted and the event loop is idle (bench/showuntilidle.h). Peak memory is the
# maximum resident set size that /usr/bin/time -v reports, in separate runs.
set -euo pipefail
# Resolved before the cd below, so a relative BUILD_DIR works too.
bin=$(cd "$1" && pwd)/bench
cd "$(dirname "$0")"
. ./stats.sh

runs=$2
platform=${QT_QPA_PLATFORM:-xcb}

elapsed_us() {
    local start=${EPOCHREALTIME/./}
    "$bin/$1" || { echo "$1 failed" >&2; exit 1; }
    echo $((${EPOCHREALTIME/./} - start))
}
wizard_time() { elapsed_us bench-startup-wizard; }
bare_time() { elapsed_us bench-startup-bare; }

peak_kb() {
    /usr/bin/time -v "$bin/$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
wizard_memory() { peak_kb bench-startup-wizard; }
bare_memory() { peak_kb bench-startup-bare; }

# Once each unmeasured, so both start from a warm page cache.
wizard_time >/dev/null
bare_time >/dev/null

# A single start-up under Xvfb varies by a quarter of its time: nine times the
# pairs keep the median's ratio within a few hundredths from run to run.
compare "start-up time ($platform)" "$((9 * runs))" 1000 ms 1.2 wizard_time bare_time
compare "start-up peak memory ($platform)" "$runs" 1024 MB 1.2 wizard_memory bare_memory
