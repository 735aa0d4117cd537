#!/usr/bin/env bash
# Installs what is missing, builds and starts the wizard.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
exec build/src/velmora-setup-assistant "$@"
