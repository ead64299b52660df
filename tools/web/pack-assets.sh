#!/usr/bin/env bash
# Lays out the files the page preloads: the desktop build's assets (ASSETS, the build's assets
# folder) with every WAV sound as Ogg Vorbis, and the two DejaVu fonts cut to the glyphs the game
# can show, at the paths the engine reads them from (the Chinese face is in the assets, cut). Usage: pack-assets.sh ASSETS OUT
set -euo pipefail
assets="$1" out="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$out"
mkdir -p "$out/assets" "$out/usr/share/fonts/truetype/dejavu"
# Everything but the sounds as it is.
cp -a "$assets/." "$out/assets/"
find "$out/assets" \( -name '*.wav' -o -name '.generated' \) -delete
# Sounds: Ogg Vorbis, which SDL_mixer decodes itself; a tenth of the size of the WAV files.
find "$assets" -name '*.wav' -print0 | while IFS= read -r -d '' wav; do
  rel="${wav#"$assets"/}"
  mkdir -p "$out/assets/$(dirname "$rel")"
  oggenc -Q -q 2 -o "$out/assets/${rel%.wav}.ogg" "$wav"
done
# Fonts: DejaVu cut to the characters of the game's texts (templates, language files, tables, code)
# and of what a player types (printable ASCII and Latin-1), as the desktop build cuts the Chinese
# face, which comes cut with the assets.
chars="$out/.glyphs.txt"
python3 "$root/tools/fonts/subset.py" chars "$root" "$chars"
for face in DejaVuSans DejaVuSans-Bold; do
  python3 "$root/tools/fonts/subset.py" cut "$chars" "/usr/share/fonts/truetype/dejavu/$face.ttf" \
    "$out/usr/share/fonts/truetype/dejavu/$face.ttf"
done
rm -f "$chars"
