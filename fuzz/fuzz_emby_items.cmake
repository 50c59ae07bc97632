velmora_add_fuzzer(fuzz_emby_items SOURCES fuzz_emby_items.cpp
  APP_SOURCES data/servers/emby_items.cpp platform/json_values.cpp)
set_target_properties(fuzz_emby_items PROPERTIES AUTOMOC OFF)
