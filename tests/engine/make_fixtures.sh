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
# 4 s with B pictures (reordered, as many cameras code them), for seeks.
ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=4 \
  -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=4" \
  -c:v libx264 -preset ultrafast -bf 3 -g 30 -pix_fmt yuv420p -threads 2 -c:a aac -ac 2 -b:a 96k -shortest \
  "$out/bframes.mp4"
# The same pictures in AVI with its usual index, for seeks.
ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=4 \
  -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=4" \
  $enc -c:a aac -ac 2 -b:a 96k -shortest -f avi "$out/indexed.avi"
# 6 s whose sound is silent but for a 2 kHz burst of 5 ms every half second
# (on every 15th picture): where the bursts land in the played sound tells
# how sound and picture line up.
ffmpeg -v error -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=6 \
  -f lavfi -i "aevalsrc=if(lt(mod(t\,0.5)\,0.005)\,0.8*sin(2*PI*2000*t)\,0):s=48000:d=6" \
  $enc -c:a aac -ac 1 -b:a 96k -shortest "$out/bursts.mp4"
# 10 s, small, for the end at fast speeds.
ffmpeg -v error -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=10 $enc -an "$out/ten.mp4"
# 1 s of sound and no pictures.
ffmpeg -v error -y -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=1" -c:a aac -b:a 96k \
  "$out/soundonly.mp4"
# 3 s with its header in front of the media data, for copies cut short or
# damaged at test time.
ffmpeg -v error -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=3 \
  -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=3" \
  $enc -c:a aac -ac 2 -b:a 96k -shortest -movflags +faststart "$out/faststart.mp4"
# Half a second of one still 1920x1080 picture (softened, so that scalings
# of different filters agree but for a little), coded losslessly, so that
# every picture decodes to the same pixels (the painted picture's tests).
ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=0.5 -vf "trim=end_frame=1,gblur=sigma=8,loop=loop=14:size=1" \
  -c:v libx264 -preset ultrafast -qp 0 -g 15 -pix_fmt yuv420p -threads 2 -an "$out/still1080.mp4"
