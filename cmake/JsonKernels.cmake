# simdjson reads values with the kernel the reading code was compiled for, whatever the processor has: a
# reader built for the x86-64 baseline reads them with its scalar one. velmora_json_kernel_copies(<target>
# <sources...>) builds the sources again for simdjson's haswell and icelake kernels (their own target sets)
# into <target>; platform/json_kernel.h picks a copy at run time. The copies' objects follow the target's
# own in the link, so that what they share with the rest (the inline code of Qt and of the standard library)
# is always taken from the portable objects. A copy must run no code of its own at start-up.
set(VELMORA_JSON_KERNEL_haswell_FLAGS -mavx2 -mbmi -mpclmul -mlzcnt)
set(VELMORA_JSON_KERNEL_icelake_FLAGS ${VELMORA_JSON_KERNEL_haswell_FLAGS} -mavx512f -mavx512dq -mavx512cd
    -mavx512bw -mavx512vbmi -mavx512vbmi2 -mavx512vl)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(VELMORA_JSON_KERNEL_COPIES ON)
else()
  set(VELMORA_JSON_KERNEL_COPIES OFF)
endif()

function(velmora_json_kernel_copies target)
  if(NOT VELMORA_JSON_KERNEL_COPIES)
    return()
  endif()
  foreach(kernel haswell icelake)
    set(copies "")
    foreach(src IN LISTS ARGN)
      get_filename_component(path ${src} ABSOLUTE)
      get_filename_component(stem ${src} NAME_WE)
      set(copy ${CMAKE_CURRENT_BINARY_DIR}/json_kernels/${kernel}/${stem}.cpp)
      file(CONFIGURE OUTPUT ${copy} CONTENT "#include \"${path}\"\n")
      list(APPEND copies ${copy})
    endforeach()
    set(copy_target ${target}_json_${kernel})
    add_library(${copy_target} OBJECT ${copies})
    velmora_strict_warnings(${copy_target})
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(definitions)
      target_compile_definitions(${copy_target} PRIVATE ${definitions})
    endif()
    target_compile_definitions(${copy_target} PRIVATE VELMORA_JSON_KERNELS VELMORA_JSON_KERNEL=kernel_${kernel})
    target_compile_options(${copy_target} PRIVATE ${VELMORA_JSON_KERNEL_${kernel}_FLAGS})
    target_link_libraries(${copy_target} PRIVATE velmora_app_usage PkgConfig::SIMDJSON)
    set_target_properties(${copy_target} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
    # One batch a copy: the readers share simdjson's header, which is most of their compile time.
    velmora_unity_batches(${copy_target} 0)
    # As link items, the objects come after the target's own on the link line.
    target_link_libraries(${target} PRIVATE $<TARGET_OBJECTS:${copy_target}>)
    add_dependencies(${target} ${copy_target})
  endforeach()
  # Only the portable copies pick; the other sources of the target may share its precompiled header.
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_DEFINITIONS VELMORA_JSON_KERNELS)
endfunction()
