velmora_add_test(tst_xmltv_parser SOURCES tst_xmltv_parser.cpp)
velmora_add_test(tst_epg_index SOURCES tst_epg_index.cpp)
velmora_add_test(tst_tonight SOURCES tst_tonight.cpp)
