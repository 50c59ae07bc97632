velmora_add_test(tst_host_window SOURCES tst_host_window.cpp DISPLAY DEPENDS velmorane)
