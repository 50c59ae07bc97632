velmora_add_test(tst_router SOURCES tst_router.cpp)
velmora_add_test(tst_theme SOURCES tst_theme.cpp)
velmora_add_test(tst_shared_views SOURCES tst_shared_views.cpp)
velmora_add_test(tst_app_shell SOURCES tst_app_shell.cpp)
