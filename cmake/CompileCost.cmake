# One precompiled header for the whole build: velmora_pch (app/CMakeLists.txt) makes it, every target of
# ours reuses it. GCC takes a precompiled header only into a compile with the same -fpic setting and every
# macro it was made with, so it is made position-independent with the flags all users share, and the
# reusing targets compile position-independent too. -Winvalid-pch (an error under -Werror) says when a
# target's flags no longer fit, instead of silently parsing the header again in every file.
#
# Loading the header takes a compile seconds, which pays only where the file is big. A program's moc file is
# all but empty (its classes are in its sources, which include their own moc output), so it compiles without.
function(velmora_reuse_precompiled_header target)
  target_precompile_headers(${target} REUSE_FROM velmora_pch)
  target_compile_options(${target} PRIVATE -fPIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Batches of sources share one parse of the headers; file-local names must then be unique within a batch.
# GCC takes a coroutine frame in a #included source for one in a header and warns about its file-local types.
option(VELMORA_UNITY_BUILD "Build sources in batches" ON)
function(velmora_unity_batches target size)
  if(VELMORA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# GNU ld spends seconds on each of the many programs that link the library; lld a fraction of that. Without
# lld (a machine that lacks the package) the default linker does the same job, slower.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELMORA_HAVE_LLD)
if(VELMORA_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
