# A two-minute film for resume and saving, which the 5 s clips are too short for.
add_custom_command(
  OUTPUT ${VELMORA_TEST_MEDIA_DIR}/film.mp4
  COMMAND ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=160x90:rate=10:duration=120
          -f lavfi -i sine=frequency=440:sample_rate=48000:duration=120 -c:v libx264 -preset ultrafast -pix_fmt yuv420p
          -c:a aac -b:a 32k -shortest -movflags +faststart ${VELMORA_TEST_MEDIA_DIR}/film.mp4
  COMMENT "Making the long test film with ffmpeg")
add_custom_target(velmora_test_film DEPENDS ${VELMORA_TEST_MEDIA_DIR}/film.mp4)
# The same film with a second audio track (fra) and a subtitle track (eng), remuxed without encoding.
add_custom_command(
  OUTPUT ${VELMORA_TEST_MEDIA_DIR}/film-tracks.mkv
  COMMAND ffmpeg -hide_banner -loglevel error -nostdin -y -i ${VELMORA_TEST_MEDIA_DIR}/film.mp4
          -i ${VELMORA_TEST_MEDIA_DIR}/tracks.mkv -map 0:v -map 0:a -map 0:a -map 1:s -c copy
          -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra -metadata:s:s:0 language=eng
          ${VELMORA_TEST_MEDIA_DIR}/film-tracks.mkv
  DEPENDS ${VELMORA_TEST_MEDIA_DIR}/film.mp4 ${VELMORA_TEST_MEDIA_DIR}/tracks.mkv
  COMMENT "Making the long test film with tracks")
add_custom_target(velmora_test_film_tracks DEPENDS ${VELMORA_TEST_MEDIA_DIR}/film-tracks.mkv)

velmora_add_test(tst_player_rules SOURCES tst_player_rules.cpp)
velmora_add_test(tst_scrobble_repo SOURCES tst_scrobble_repo.cpp)
velmora_add_test(tst_player_screen SOURCES tst_player_screen.cpp DEPENDS velmora_test_film)
velmora_add_test(tst_open_subtitles SOURCES tst_open_subtitles.cpp)
velmora_add_test(tst_player_controls SOURCES tst_player_controls.cpp)
velmora_add_test(tst_player_page SOURCES tst_player_page.cpp DISPLAY LIBS velmora_demo)
velmora_add_test(tst_open_subtitles_panel SOURCES tst_open_subtitles_panel.cpp)
velmora_add_test(tst_live_tv SOURCES tst_live_tv.cpp)
velmora_add_test(tst_mini_player SOURCES tst_mini_player.cpp DISPLAY DEPENDS velmora_test_film)
velmora_add_test(tst_playback_session SOURCES tst_playback_session.cpp)
velmora_add_test(tst_live_companion SOURCES tst_live_companion.cpp)
velmora_add_test(tst_player_skips SOURCES tst_player_skips.cpp DISPLAY LIBS velmora_demo)
velmora_add_test(tst_player_hand_overs SOURCES tst_player_hand_overs.cpp DISPLAY)
velmora_add_test(tst_player_to_mini SOURCES tst_player_to_mini.cpp DISPLAY)
velmora_add_test(tst_player_zaps SOURCES tst_player_zaps.cpp DISPLAY)
velmora_add_test(tst_player_pip SOURCES tst_player_pip.cpp DISPLAY LIBS velmorane_host DEPENDS velmora_test_film)
velmora_add_test(tst_player_profile_switch SOURCES tst_player_profile_switch.cpp DISPLAY LIBS velmorane_host DEPENDS velmora_test_film)
velmora_add_test(tst_player_pip_time SOURCES tst_player_pip_time.cpp DISPLAY LIBS velmorane_host DEPENDS velmora_test_film)
velmora_add_test(tst_player_track_picks SOURCES tst_player_track_picks.cpp DISPLAY TIMEOUT 240 LIBS velmorane_host
                 DEPENDS velmora_test_film_tracks)
