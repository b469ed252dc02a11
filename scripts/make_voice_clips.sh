#!/usr/bin/env bash
# Makes the 42 calling clips in resources/voice/ from resources/voice/clips.tsv: each line's
# pinyin is spoken by espeak-ng (voice cmn-latn-pinyin, so it sounds Chinese) and encoded by
# lame as a small mono MP3 without the encoder's info frame, so the clips can be joined byte
# for byte into one playable file. The clips are committed; run this only to change them.
# Needs: apt-get install espeak-ng lame
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$here/resources/voice"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

while IFS=$'\t' read -r name words; do
  case "$name" in ''|'#'*) continue ;; esac
  espeak-ng -v cmn-latn-pinyin -s 150 -a 180 -w "$tmp/$name.wav" "$words"
  lame --quiet -t -m m -b 32 "$tmp/$name.wav" "$dir/$name.mp3"
  size=$(stat -c %s "$dir/$name.mp3")
  # the program copies at most 32768 bytes of a clip
  if [ "$size" -gt 32768 ]; then
    echo "$name.mp3 is $size bytes, more than 32768" >&2
    exit 1
  fi
done <"$dir/clips.tsv"
ls "$dir"/SOUND_*.mp3 | wc -l
