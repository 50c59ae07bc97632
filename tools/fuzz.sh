#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a short while
# (FUZZ_SECONDS, 20 by default), starting from the seeds in fuzz/corpus/<target>/, one a core side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
[ -f build-fuzz/build.ninja ] || cmake -S . -B build-fuzz -G Ninja -DVELMORA_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fuzz
# One fuzzer a core: each runs for its own time, so running them side by side shortens the step.
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
run_one() {
  local target=$1 name work seeds=()
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  if ! "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/" "$work" "${seeds[@]}" >"$work/log" 2>&1; then
    echo "== $name FAILED; the crashing input is in $work"
    tail -n 40 "$work/log"
    return 1
  fi
  echo "== $name: ${seconds}s, $(grep -E '^Done|#[0-9]+.*DONE' "$work/log" | tail -n 1 || true)"
}
status=0
running=0
for target in build-fuzz/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$(( running - 1 ))
  fi
  run_one "$target" &
  running=$(( running + 1 ))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$(( running - 1 ))
done
exit $status
