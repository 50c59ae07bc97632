#!/usr/bin/env bash
# Makes the demo server's live media: a 12 s MPEG-TS clip with a key frame every 2 s (it loops, so the
# burnt-in clock of the test pattern shows it playing) and the same clip cut into 2 s HLS segments. Two audio
# languages (English, French), so the player's track sheet has something to switch.
set -euo pipefail
out=$1
mkdir -p "$out/hls"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
ff -f lavfi -i testsrc2=size=640x360:rate=25:duration=12 \
   -f lavfi -i sine=frequency=330:sample_rate=48000:duration=12 \
   -f lavfi -i sine=frequency=550:sample_rate=48000:duration=12 \
   -map 0:v -map 1:a -map 2:a -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra \
   -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 50 -keyint_min 50 -sc_threshold 0 \
   -c:a aac -b:a 64k -shortest -f mpegts live.ts.tmp
ff -i live.ts.tmp -c copy -f hls -hls_time 2 -hls_list_size 0 -hls_segment_filename 'hls/segment%d.ts' \
   hls/index.m3u8
mv live.ts.tmp live.ts
