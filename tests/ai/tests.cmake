velmora_add_test(tst_ai_repo SOURCES tst_ai_repo.cpp)
velmora_add_test(tst_ai_settings SOURCES tst_ai_settings.cpp)
