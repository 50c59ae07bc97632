velmora_add_test(tst_profiles SOURCES tst_profiles.cpp)
velmora_add_test(tst_providers SOURCES tst_providers.cpp)
