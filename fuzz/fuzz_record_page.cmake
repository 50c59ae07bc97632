velmora_add_fuzzer(fuzz_record_page SOURCES fuzz_record_page.cpp
  APP_SOURCES data/account/records/record_page.cpp data/account/sync/cloud_records.cpp platform/json_values.cpp)
set_target_properties(fuzz_record_page PROPERTIES AUTOMOC OFF)
