#!/usr/bin/env bash
# Lays out the files the page preloads: the desktop build's assets (ASSETS, the build's assets
# folder) with every WAV sound as Ogg Vorbis, and the two DejaVu fonts cut to the glyphs the game
# can show, at the paths the engine reads them from. Usage: pack-assets.sh ASSETS OUT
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
# Fonts: the characters of the game's texts (templates, language files, tables, code) and of what a
# player types (printable ASCII and Latin-1).
chars="$out/.glyphs.txt"
python3 - "$chars" "$root" <<'PY'
import os, sys
out, root = sys.argv[1], sys.argv[2]
seen = set(chr(c) for c in range(0x20, 0x7F)) | set(chr(c) for c in range(0xA0, 0x100))
for top in ("assets", "src"):
    for here, _, files in os.walk(os.path.join(root, top)):
        for name in files:
            if name.endswith((".json", ".xml", ".txt", ".cpp", ".h")):
                with open(os.path.join(here, name), encoding="utf-8", errors="ignore") as f:
                    seen |= set(f.read())
seen = {c for c in seen if ord(c) >= 0x20}
open(out, "w", encoding="utf-8").write("".join(sorted(seen)))
PY
for face in DejaVuSans DejaVuSans-Bold; do
  pyftsubset "/usr/share/fonts/truetype/dejavu/$face.ttf" --text-file="$chars" \
    --layout-features='kern' --output-file="$out/usr/share/fonts/truetype/dejavu/$face.ttf" 2>/dev/null
done
rm -f "$chars"
