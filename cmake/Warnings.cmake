# Every target of ours builds with the same strict warnings.
# VELMORA_WARNING_RELAXATIONS comes after the strict set, so a special build (tools/sanitize.sh) can make the
# false warnings that only its instrumentation raises non-fatal; CMAKE_CXX_FLAGS come first and cannot.
set(VELMORA_WARNING_RELAXATIONS "" CACHE STRING "Warning options applied after -Werror (for instrumented builds)")
function(velmora_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Winvalid-pch -Werror ${VELMORA_WARNING_RELAXATIONS})
endfunction()
