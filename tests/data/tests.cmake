velmora_add_test(tst_profiles SOURCES tst_profiles.cpp)
