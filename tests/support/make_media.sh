#!/usr/bin/env bash
# Makes the test clips: a 5 s H.264/AAC faststart mp4, the same as MPEG-TS, and an mkv with two audio
# tracks (eng, fra) and one srt subtitle track.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
ff -f lavfi -i testsrc2=size=640x360:rate=25:duration=5 \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 \
   -c:v libx264 -pix_fmt yuv420p -preset veryfast -c:a aac -b:a 96k -shortest -movflags +faststart clip.mp4.tmp.mp4
mv clip.mp4.tmp.mp4 clip.mp4
ff -i clip.mp4 -c copy -f mpegts clip.ts
cat > sub.srt <<'SRT'
1
00:00:00,000 --> 00:00:04,500
Hello sub
SRT
ff -i clip.mp4 -f lavfi -i sine=frequency=880:sample_rate=48000:duration=5 -i sub.srt \
   -map 0:v -map 0:a -map 1:a -map 2:s -c:v copy -c:a aac -b:a 96k -c:s srt \
   -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra -metadata:s:a:1 title=French \
   -metadata:s:s:0 language=eng tracks.mkv
