#!/usr/bin/env bash
# Installs what is missing, builds the wizard and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Without a display Qt aborts at start, so say so before installing and building.
if [[ -z ${DISPLAY-} && -z ${WAYLAND_DISPLAY-} ]]; then
    sudo=
    ((EUID == 0)) || sudo='sudo '
    cat >&2 <<EOF
run-wizard: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).
To start the wizard on a virtual display, install xvfb-run:
    ${sudo}apt-get install -y xvfb xauth
and run:
    xvfb-run -a bash scripts/run-wizard.sh
EOF
    exit 1
fi

# The wizard's packages alone: the tests, which need more, are left out.
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --target velmora-setup-assistant --parallel "$(nproc)"

# Qt warns when it has no runtime folder (as root, under xvfb-run): give it a
# private one for this run. mktemp -d makes it with mode 0700, as Qt wants.
if [[ -z ${XDG_RUNTIME_DIR-} ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
# Not exec'd, so the trap can remove the folder; set -e passes on the wizard's exit code.
build/src/velmora-setup-assistant "$@"
