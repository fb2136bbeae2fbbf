#!/bin/sh
# Writes the engine's test recordings into the folder given: small H.264/AAC
# MP4 files made with ffmpeg, once per test run.
set -eu
out=$1
mkdir -p "$out"
enc="-c:v libx264 -preset ultrafast -tune zerolatency -g 15 -pix_fmt yuv420p -threads 2"
# 3 s, 30 pictures per second, a 1 kHz tone at half of full scale.
ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=3 \
  -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=3,volume=4" \
  $enc -c:a aac -ac 2 -b:a 96k -shortest "$out/tone.mp4"
# 2 s without audio.
ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=2 $enc -an "$out/noaudio.mp4"
