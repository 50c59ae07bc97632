velmora_add_fuzzer(fuzz_catalogue SOURCES fuzz_catalogue.cpp
  APP_SOURCES platform/utf8_repair.cpp platform/json_kernel.cpp data/catalogue/xtream_catalogue.cpp data/catalogue/catalogue_records.cpp data/live/json_list_batches.cpp
              data/catalogue/record_texts.cpp platform/parallel_runs.cpp
              data/catalogue/emby_records.cpp data/catalogue/emby_item_runs.cpp data/catalogue/plex_records.cpp
              data/catalogue/emby_date.cpp
              data/catalogue/server_json_fields.cpp data/servers/server_image_urls.cpp
              data/channel.cpp data/sources/iptv_provider.cpp data/sources/provider_kind.cpp
  LIBS PkgConfig::SIMDJSON)
