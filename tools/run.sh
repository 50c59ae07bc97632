#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmorane.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
# Only the program and the library it loads: the tests are not waited for.
bash tools/build.sh velmorane
exec build/host/velmorane "$@"
