# The demo server: a library the tests start in-process, the program tools/demo.sh and tools/shots.sh run,
# and the program that seeds the application's stores with its sources.
set(VELMORA_DEMO_MEDIA_DIR ${CMAKE_CURRENT_BINARY_DIR}/media/demo)
add_custom_command(
  OUTPUT ${VELMORA_DEMO_MEDIA_DIR}/live.ts ${VELMORA_DEMO_MEDIA_DIR}/hls/index.m3u8
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_demo_media.sh ${VELMORA_DEMO_MEDIA_DIR}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_demo_media.sh
  COMMENT "Making the demo server's media with ffmpeg")
add_custom_target(velmora_demo_media ALL DEPENDS ${VELMORA_DEMO_MEDIA_DIR}/live.ts)

add_library(velmora_demo STATIC
  ${CMAKE_CURRENT_LIST_DIR}/demo_account.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_chapters.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_library_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_devices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_detail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_films.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_guide.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_lineup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_logos.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_media_servers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_playlist.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_server.h ${CMAKE_CURRENT_LIST_DIR}/demo_streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_streams.h ${CMAKE_CURRENT_LIST_DIR}/demo_tmdb.cpp ${CMAKE_CURRENT_LIST_DIR}/demo_updates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ts_loop.cpp)
target_sources(velmora_demo PRIVATE ${CMAKE_CURRENT_LIST_DIR}/demo_watchlist.cpp)
velmora_strict_warnings(velmora_demo)
target_include_directories(velmora_demo PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(velmora_demo PRIVATE VELMORA_DEMO_MEDIA_DIR="${VELMORA_DEMO_MEDIA_DIR}")
target_link_libraries(velmora_demo PUBLIC velmora_test_support Qt6::Gui)
velmora_reuse_precompiled_header(velmora_demo)
velmora_unity_batches(velmora_demo 8)
add_dependencies(velmora_demo velmora_demo_media velmora_test_media)

add_executable(velmora_demo_server ${CMAKE_CURRENT_LIST_DIR}/demo_server_main.cpp)
velmora_strict_warnings(velmora_demo_server)
target_link_libraries(velmora_demo_server PRIVATE velmora_demo)
velmora_reuse_precompiled_header(velmora_demo_server)

add_executable(velmora_demo_seed ${CMAKE_CURRENT_LIST_DIR}/demo_seed_main.cpp)
velmora_strict_warnings(velmora_demo_seed)
target_link_libraries(velmora_demo_seed PRIVATE velmora_demo velmora_app)
velmora_reuse_precompiled_header(velmora_demo_seed)
velmora_unity_batches(velmora_demo_seed 8)
target_sources(velmora_demo_seed PRIVATE ${CMAKE_CURRENT_LIST_DIR}/demo_profiles.cpp)
target_sources(velmora_demo_seed PRIVATE ${CMAKE_CURRENT_LIST_DIR}/demo_plex_link.cpp)
target_sources(velmora_demo_seed PRIVATE ${CMAKE_CURRENT_LIST_DIR}/demo_offline.cpp)

velmora_add_test(tst_demo_streams SOURCES tst_demo_streams.cpp DISPLAY LIBS velmora_demo)
velmora_add_test(tst_demo_account SOURCES tst_demo_account.cpp LIBS velmora_demo)
