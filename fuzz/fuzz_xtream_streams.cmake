velmora_add_fuzzer(fuzz_xtream_streams SOURCES fuzz_xtream_streams.cpp
  APP_SOURCES platform/utf8_repair.cpp platform/json_kernel.cpp data/live/xtream_live_lists.cpp data/catalogue/xtream_catalogue.cpp data/catalogue/catalogue_records.cpp data/live/json_list_batches.cpp data/live/xtream_credentials.cpp data/live/panel_clock.cpp platform/json_values.cpp data/entry_limit.cpp
              data/catalogue/record_texts.cpp platform/parallel_runs.cpp
              data/channel.cpp data/line_up.cpp data/sources/iptv_provider.cpp data/sources/provider_kind.cpp
  LIBS PkgConfig::SIMDJSON)
