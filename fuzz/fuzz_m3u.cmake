velmora_add_fuzzer(fuzz_m3u SOURCES fuzz_m3u.cpp
  APP_SOURCES data/live/m3u_parser.cpp data/live/utf8_trim.cpp data/live/m3u_channels.cpp data/line_up.cpp data/channel.cpp)
