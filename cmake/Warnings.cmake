# Every target of ours builds with the same strict warnings.
function(velmora_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
