velmora_add_test(tst_pairing_links SOURCES tst_pairing_links.cpp)
velmora_add_test(tst_pair_tv SOURCES tst_pair_tv.cpp)
velmora_add_test(tst_devices SOURCES tst_devices.cpp)
