velmora_add_test(tst_hub_texts SOURCES tst_hub_texts.cpp)
velmora_add_test(tst_hub_screen SOURCES tst_hub_screen.cpp DISPLAY)
