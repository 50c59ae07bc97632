#!/usr/bin/env bash
# Configures (once) and builds into build/. Optimised without debug info: debug info costs about a third
# of the compile time of this template-heavy code. For a debugging build, configure a folder of your own
# with -DCMAKE_BUILD_TYPE=Debug. Targets given as arguments are built alone; none builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
cmake --build build ${1:+--target "$@"}
