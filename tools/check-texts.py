#!/usr/bin/env python3
"""Checks the language files against what the game asks of them.

- Every language file of Language/LanguageSetting has the same keys, each once, with the same
  placeholders ("{count}") in every language.
- Every key a template label names ("key") exists, and its English text is the template's own
  "text", so the English screens read exactly as the templates wrote them; likewise the words the
  sprite manifest draws into pictures ("labelKey", a text layer's "key").
- Every key the code asks for as a literal (GetStr("..."), I18NMgr::Format("...", ...), TextKey("..."))
  exists.

Usage: check-texts.py SOURCE_DIR
Prints each problem and exits 1 when there is one.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")
CODE_KEY = re.compile(r'\b(?:GetStr|I18NMgr::Format|TextKey)\(\s*"((?:[^"\\]|\\.)*)"')


def load_language(path, problems):
    texts = {}
    for e in ET.parse(path).getroot():
        if not isinstance(e.tag, str):
            continue
        key = e.get("key")
        if key is None:
            continue
        if key in texts:
            problems.append(f"{path}: key {key!r} twice")
            continue
        if e.get("text") is None:
            problems.append(f"{path}: key {key!r} has no text")
            continue
        texts[key] = e.get("text")
    return texts


def template_labels(node, where, out):
    if isinstance(node, dict):
        if node.get("type") == "Text" and "key" in node:
            out.append((where, node["key"], node.get("text")))
        for v in node.values():
            template_labels(v, where, out)
    elif isinstance(node, list):
        for v in node:
            template_labels(v, where, out)


def main():
    root = sys.argv[1]
    assets = os.path.join(root, "assets")
    problems = []
    lang_dir = os.path.join(assets, "Language")
    languages = {}
    for e in ET.parse(os.path.join(lang_dir, "LanguageSetting.xml")).getroot():
        if isinstance(e.tag, str):
            languages[e.get("name")] = load_language(os.path.join(lang_dir, e.get("file_name") + ".xml"), problems)
    if "en" not in languages:
        problems.append("no English language file")
        english = {}
    else:
        english = languages["en"]

    for name, texts in languages.items():
        for key in sorted(set(english) - set(texts)):
            problems.append(f"{name}: missing key {key!r}")
        for key in sorted(set(texts) - set(english)):
            problems.append(f"{name}: key {key!r} is not in English")
        for key in sorted(set(texts) & set(english)):
            a, b = set(PLACEHOLDER.findall(english[key])), set(PLACEHOLDER.findall(texts[key]))
            if a != b:
                problems.append(f"{name}: key {key!r} has placeholders {sorted(b)}, English {sorted(a)}")

    for folder in ("UI", "Prefab"):
        for dirpath, _, files in os.walk(os.path.join(assets, folder)):
            for f in sorted(files):
                if not f.endswith(".json"):
                    continue
                path = os.path.join(dirpath, f)
                labels = []
                with open(path, encoding="utf-8") as fh:
                    template_labels(json.load(fh), os.path.relpath(path, root), labels)
                for where, key, text in labels:
                    if key not in english:
                        problems.append(f"{where}: label key {key!r} is in no language file")
                    elif text is not None and english[key] != text:
                        problems.append(f"{where}: label key {key!r}: template says {text!r}, English {english[key]!r}")

    # Words drawn into pictures: a label's "labelKey", a text layer's "key".
    manifest = os.path.join(assets, "sprites", "manifest.json")
    if os.path.exists(manifest):
        with open(manifest, encoding="utf-8") as fh:
            for entry in json.load(fh).get("sprites", []):
                pairs = [(entry.get("labelKey"), entry.get("label"))]
                pairs += [(layer.get("key"), layer.get("text")) for layer in entry.get("layers", [])]
                for key, text in pairs:
                    if key is None:
                        continue
                    if key not in english:
                        problems.append(f"sprites/manifest.json {entry.get('path')}: key {key!r} is in no language file")
                    elif english[key] != text:
                        problems.append(f"sprites/manifest.json {entry.get('path')}: key {key!r}: the picture says {text!r}, English {english[key]!r}")

    for dirpath, _, files in os.walk(os.path.join(root, "src")):
        for f in sorted(files):
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, f)
            with open(path, encoding="utf-8") as fh:
                for n, line in enumerate(fh, 1):
                    for key in CODE_KEY.findall(line):
                        if key not in english:
                            problems.append(f"{os.path.relpath(path, root)}:{n}: key {key!r} is in no language file")

    for p in problems:
        print(p)
    print(f"{len(english)} keys, {len(languages)} languages, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
