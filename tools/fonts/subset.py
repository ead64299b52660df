#!/usr/bin/env python3
"""Cuts fonts down to the characters the game can show, for the desktop and the browser builds.

  subset.py chars ROOT OUT
      The characters of the game's texts (templates, language files, tables, code under ROOT/assets
      and ROOT/src) and of what a player types (printable ASCII and Latin-1), written to OUT only
      when they changed, so the fonts are cut again only then.
  subset.py cut CHARS FONT OUT [--texts DIR --covered-by FONT...] [--licence FILE...]
      FONT cut to the characters in CHARS (and their kerning), written to OUT. With --texts, every
      character of the language files in DIR must be in FONT or a --covered-by font, else the cut
      fails naming it: a missing character would show as a box. --licence files are joined into
      OUT's licence beside it (OUT without .ttf + .LICENSE).

The cut needs fontTools (Debian's python3-fonttools; `make deps` installs it); without it this stops
with a message, never ships an uncut or missing font.
"""
import os
import sys


def import_fonttools():
    try:
        from fontTools import subset  # noqa: F401
        from fontTools.ttLib import TTFont  # noqa: F401
    except ImportError:
        # Debian's fontTools is for Debian's interpreter; a python3 of another install first on the
        # PATH does not see it.
        debian = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(debian) and os.access(debian, os.X_OK) \
                and not os.environ.get("BINGO_FONT_SUBSET_REEXEC"):
            os.environ["BINGO_FONT_SUBSET_REEXEC"] = "1"
            os.execv(debian, [debian] + sys.argv)
        sys.exit("subset.py: fontTools is missing, so the fonts cannot be cut to the game's "
                 "characters (Chinese would show as boxes): install python3-fonttools (`make deps` does)")


def game_chars(root):
    seen = set(chr(c) for c in range(0x20, 0x7F)) | set(chr(c) for c in range(0xA0, 0x100))
    for top in ("assets", "src"):
        for here, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".json", ".xml", ".txt", ".cpp", ".h")):
                    with open(os.path.join(here, name), encoding="utf-8", errors="ignore") as f:
                        seen |= set(f.read())
    return "".join(sorted(c for c in seen if ord(c) >= 0x20))


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def language_texts(folder):
    """(file name, text) of every text of the language files: the attribute values of <text>."""
    import xml.etree.ElementTree as ET
    out = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".xml"):
            for el in ET.parse(os.path.join(folder, name)).getroot().iter("text"):
                out.append((name, el.get("text", "")))
    return out


def cut(args):
    import_fonttools()
    from fontTools import subset
    from fontTools.ttLib import TTFont

    chars_file, font, out = args[0], args[1], args[2]
    texts, covered_by, licences = None, [], []
    rest = args[3:]
    while rest:
        flag, value, rest = rest[0], rest[1], rest[2:]
        if flag == "--texts":
            texts = value
        elif flag == "--covered-by":
            covered_by.append(value)
        elif flag == "--licence":
            licences.append(value)
        else:
            sys.exit(f"subset.py: unknown option {flag}")
    with open(chars_file, encoding="utf-8") as f:
        chars = f.read()
    if not os.path.isfile(font):
        sys.exit(f"subset.py: no font at {font} (`make deps` installs it)")

    if texts:
        have = set(TTFont(font, lazy=True).getBestCmap())
        for other in covered_by:
            have |= set(TTFont(other, lazy=True).getBestCmap())
        missing = {}
        for name, text in language_texts(texts):
            for c in text:
                if ord(c) >= 0x20 and ord(c) not in have:
                    missing.setdefault((name, c), text)
        if missing:
            for (name, c), text in sorted(missing.items()):
                print(f"{name}: '{c}' (U+{ord(c):04X}) in \"{text}\" is in no font the game draws with",
                      file=sys.stderr)
            sys.exit(1)

    import logging
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops, such as FFTM
    options = subset.Options()
    options.layout_features = ["kern"]
    options.notdef_outline = True  # the box for what no face has
    f = subset.load_font(font, options)
    s = subset.Subsetter(options)
    s.populate(unicodes=[ord(c) for c in chars])
    s.subset(f)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    subset.save_font(f, out, options)
    if licences:
        parts = [f"{os.path.basename(out)}: {os.path.basename(font)} cut to the characters this game "
                 "shows (tools/fonts/subset.py); its outlines are unchanged.\n"]
        for path in licences:
            with open(path, encoding="utf-8") as lf:
                parts.append(lf.read())
        write_if_changed(os.path.splitext(out)[0] + ".LICENSE", ("\n" + "=" * 78 + "\n\n").join(parts))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "chars":
        write_if_changed(sys.argv[3], game_chars(sys.argv[2]))
    elif len(sys.argv) >= 5 and sys.argv[1] == "cut":
        cut(sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
