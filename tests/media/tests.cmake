velmora_add_test(tst_media_player SOURCES tst_media_player.cpp)
#velmora_add_test(tst_tracked_players SOURCES tst_tracked_players.cpp)
#velmora_add_test(tst_video_view SOURCES tst_video_view.cpp DISPLAY)
