velmora_add_fuzzer(fuzz_xmltv SOURCES fuzz_xmltv.cpp
  APP_SOURCES platform/utf8_repair.cpp data/guide/xmltv_parser.cpp data/guide/xml_mend.cpp data/guide/xml_declaration.cpp data/guide/html_entities.cpp data/guide/epg_index.cpp data/guide/epg_text_arena.cpp data/entry_limit.cpp
  LIBS PkgConfig::EXPAT PkgConfig::SIMDJSON)
# Nothing here needs moc, and its _autogen folder would look like one more fuzzer to tools/fuzz.sh.
set_target_properties(fuzz_xmltv PROPERTIES AUTOMOC OFF)
