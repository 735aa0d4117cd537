#!/usr/bin/env bash
# Installs the Debian 12 packages that each path needs:
#   (no option)  building and running the wizard: scripts/run-wizard.sh
#   --tests      also the programs of the throwaway servers (scripts/test-servers.sh),
#                for scripts/run-tests.sh and scripts/demo-servers.sh; the tests run
#                on Qt's offscreen platform and need no X server
#   --bench      those, an X server (xvfb, xauth for xvfb-run) and the tools that
#                bench/run.sh, its profiles (bench/README.md) and scripts/screenshots.sh use
# Only missing packages are installed, so reruns are fast; as a user other than
# root, through sudo.
set -euo pipefail

packages=(
    qt6-base-dev libqt6sql6-psql libqt6sql6-mysql
    cmake g++ make libpq-dev
)
case ${1-} in
--tests | --bench)
    # The server programs and client tools only: mariadb-server-core has no
    # service and no data folder, and mariadb-admin is in mariadb-client.
    # Qt's private GUI headers let a test hand input to the wizard the way the
    # window system does, queued until the event loop runs.
    packages+=(postgresql-15 mariadb-server-core mariadb-client qt6-base-private-dev)
    ;;&
--bench)
    packages+=(xvfb xauth time xdotool x11-utils imagemagick strace valgrind)
    ;;
esac

installed() {
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) == installed ]]
}

missing=()
for pkg in "${packages[@]}"; do
    installed "$pkg" || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
    echo "All packages already installed."
    exit 0
fi

sudo=()
if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
        echo "install-deps: installing ${missing[*]} needs root: run this as root or as a user who may sudo" >&2
        exit 1
    fi
    sudo=(sudo)
fi

# Whatever is set up below for the install alone is undone on exit, so no
# setting of ours stays in /etc or /usr/sbin.
policy=
dropin=
made_dirs=()
cleanup() {
    if [[ -n $dropin ]]; then
        "${sudo[@]}" rm -f "$dropin"
    fi
    for dir in "${made_dirs[@]}"; do
        "${sudo[@]}" rmdir --ignore-fail-on-non-empty "$dir"
    done
    if [[ -n $policy ]]; then
        "${sudo[@]}" rm -f "$policy"
    fi
}
trap cleanup EXIT

# Keeps the packages from starting services during the install: PostgreSQL's
# start would bring up the clusters of any other version already on the machine.
if [[ ! -e /usr/sbin/policy-rc.d ]]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod 755 "$policy"
fi

# The first install of a PostgreSQL version creates its system-wide main cluster
# unless postgresql-common's createcluster settings say not to.
if [[ " ${missing[*]} " == *" postgresql-15 "* ]]; then
    for dir in /etc/postgresql-common /etc/postgresql-common/createcluster.d; do
        [[ -d $dir ]] && continue
        "${sudo[@]}" mkdir "$dir"
        made_dirs=("$dir" "${made_dirs[@]}") # removed deepest first
    done
    # Read after the other files in the folder, so it wins over them.
    dropin=$("${sudo[@]}" mktemp --suffix=.conf /etc/postgresql-common/createcluster.d/zz-no-main-cluster-XXXXXX)
    echo 'create_main_cluster = false' | "${sudo[@]}" tee "$dropin" >/dev/null
fi
# postgresql-common enables postgresql.service on its first install.
installed postgresql-common && had_pg_common=true || had_pg_common=false

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"

if ! $had_pg_common && installed postgresql-common; then
    "${sudo[@]}" update-rc.d postgresql disable
fi
