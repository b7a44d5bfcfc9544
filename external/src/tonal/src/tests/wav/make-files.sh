#!/usr/bin/env bash
# Makes the WAV fixtures with sox and, beside each, the samples sox itself
# decodes from it (".raw": the codec's own output format) as the known answer.
set -euo pipefail
cd "$(dirname "$0")"
tone() { sox -D -n -r 8000 -c "$1" "${@:3}" "$2" synth 0.05 sine 440 sine 660 gain -3; }
tone 1 pcm8.wav -b 8
tone 2 pcm16.wav -b 16
tone 2 pcm24.wav -b 24
tone 1 pcm32.wav -b 32
tone 2 float.wav -e floating-point -b 32
tone 4 ext16.wav -b 16
tone 1 ima.wav -e ima-adpcm
tone 2 msadpcm.wav -e ms-adpcm
sox -D pcm8.wav -e signed -t raw pcm8.raw
for f in pcm16 pcm24 pcm32 float ext16; do sox -D $f.wav -t raw $f.raw; done
for f in ima msadpcm; do sox -D $f.wav -e signed -b 16 -t raw $f.raw; done
