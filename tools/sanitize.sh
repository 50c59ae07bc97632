#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs the
# whole suite under the same wrapper as tools/test.sh. Too slow for every CI run; run it before closing work
# on object lifetimes, coroutines or the media engine. Any sanitizer report fails the test it came from;
# leaks inside outside libraries are listed in tools/sanitize.supp.
#   SANITIZE_JOBS   parallel compile jobs (4)    SANITIZE_TESTS   a ctest -R pattern (all)
#   SANITIZE_TARGETS   the build targets, e.g. "tests_guide_ui tests_player" (the suite's executables);
#                      pair it with SANITIZE_TESTS
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${SANITIZE_JOBS:-4}

# Read when configuring: instrumented tests get four times their usual time-out, and every test keeps
# Mesa's GL driver loaded to the end. Mesa unloads it when the display closes, and the leak report then
# names no library for the driver's own allocations, so no suppression could match them.
export VELMORA_TEST_TIMEOUT_SCALE=${VELMORA_TEST_TIMEOUT_SCALE:-4}
# The tests start outside programs (xwininfo) too, so the preload holds the driver alone, and the sanitizer
# runtime is let come after it.
driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
[ -f "$driver" ] && export VELMORA_TEST_ENVIRONMENT="LD_PRELOAD=$driver"

# -O0 keeps the compile time of this template-heavy code down; -g1 gives the reports file and line.
# Warnings that only an instrumented build raises (GCC 12's false maybe-uninitialized) stay warnings here.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
  "-DCMAKE_CXX_FLAGS_SANITIZE=-O0 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined" \
  "-DCMAKE_EXE_LINKER_FLAGS_SANITIZE=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS_SANITIZE=-fsanitize=address,undefined" \
  "-DVELMORA_WARNING_RELAXATIONS=-Wno-error=maybe-uninitialized" >/dev/null
# By default the executables the suite runs (they pull in what they need), not the benchmarks: nothing
# here runs those.
if [ -n "${SANITIZE_TARGETS:-}" ]; then
  read -ra targets <<<"$SANITIZE_TARGETS"
else
  # Read from the test files CMake wrote: ctest names no executable that has not been built yet.
  mapfile -t targets < <(find build-sanitize -name CTestTestfile.cmake -exec grep -ho '^add_test(\[=\[[^]]*\]=\] "[^"]*"' {} + \
    | sed 's|.*/||; s|"$||' | sort -u)
fi
cmake --build build-sanitize -j"$jobs" --target "${targets[@]}"

HOME=$(mktemp -d)
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export HOME XDG_RUNTIME_DIR
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/sanitize.supp:print_suppressions=0
test_jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
pattern=${SANITIZE_TESTS:-.}
dbus-run-session -- bash -c '
  printf "ci-pass" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  xvfb-run -a ctest --test-dir build-sanitize --output-on-failure -j'"$test_jobs"' -R "'"$pattern"'"'
