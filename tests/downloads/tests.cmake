velmora_add_test(tst_downloads SOURCES tst_downloads.cpp)
