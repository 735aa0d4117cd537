#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build the program; with --tests, also
# the database servers and the X server that the tests use; with --bench, those
# and the tools that the benchmarks, their profiles (see README.md) and
# scripts/screenshots.sh use.
# Only missing packages are installed, so reruns are fast.
set -euo pipefail

packages=(
    qt6-base-dev libqt6sql6-psql libqt6sql6-mysql
    cmake g++ make libpq-dev
)
case ${1-} in
--tests | --bench)
    packages+=(postgresql mariadb-server mariadb-client xvfb xauth)
    ;;&
--bench)
    packages+=(time xdotool x11-utils imagemagick strace valgrind)
    ;;
esac

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [[ $status == installed ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
    echo "All packages already installed."
    exit 0
fi

sudo=()
((EUID == 0)) || sudo=(sudo)

# The tests start their own throwaway servers (scripts/test-servers.sh), so keep
# the packages from starting system-wide ones, unless a policy is already set.
policy=/usr/sbin/policy-rc.d
if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod 755 "$policy"
    trap '"${sudo[@]}" rm -f "$policy"' EXIT
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
