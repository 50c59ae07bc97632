velmora_add_fuzzer(fuzz_update_manifest SOURCES fuzz_update_manifest.cpp
  APP_SOURCES data/update/update_manifest.cpp platform/json_values.cpp)
set_target_properties(fuzz_update_manifest PROPERTIES AUTOMOC OFF)
