#!/usr/bin/env python3
"""The README's runnable examples, run: each `build/bingo ...` line shown with the JSON line it
prints must print that line today (all but wall_seconds, the one figure a seed does not fix), and
the sample test script must run and find the home screen where it takes its picture.

usage: readme_examples_test.py BINGO README WORK_DIR
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

bingo, readme, work = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
blocks = re.findall(r"^```sh\n(.*?)^```", open(readme, encoding="utf-8").read(), re.S | re.M)
failures = []

# A command and the output it shows.
pairs = 0
for block in blocks:
    lines = block.splitlines()
    for command, shown in zip(lines, lines[1:]):
        if not (command.startswith("build/bingo ") and shown.startswith("{")):
            continue
        pairs += 1
        args = shlex.split(command)
        run = subprocess.run([bingo] + args[1:], capture_output=True, text=True, timeout=600)
        printed = run.stdout.strip()
        try:
            got, want = json.loads(printed), json.loads(shown)
        except json.JSONDecodeError as e:
            failures.append(f"{command}: not JSON ({e}): {printed!r} {run.stderr}")
            continue
        for d in (got, want):
            d.pop("wall_seconds", None)
        if run.returncode != 0 or got != want:
            failures.append(f"{command}\n  the README shows: {shown}\n  it prints now:    {printed}"
                            f" (exit status {run.returncode})")
if pairs == 0:
    failures.append("no `build/bingo ...` line with its JSON output in the README")

# The sample script: written and run as shown, its files kept in the work folder instead of /tmp.
scripts = [b for b in blocks if "--script /tmp/" in b and b.startswith("printf ")]
if len(scripts) != 1:
    failures.append(f"{len(scripts)} sample scripts in the README, wanted one")
else:
    text = scripts[0].replace("build/bingo", shlex.quote(bingo)).replace("/tmp/", work + "/")
    run = subprocess.run(["bash", "-e", "-c", text], capture_output=True, text=True, timeout=120)
    tree = run.stdout.splitlines()
    names = {line.strip().split(" ")[0] for line in tree}
    shot = re.search(r"screenshot (\S+?)\\n", text)
    if run.returncode != 0:
        failures.append(f"the sample script ends with status {run.returncode}: {run.stdout}{run.stderr}")
    elif "HomePanel" not in names or "LoadingPanel" in names:
        failures.append("the sample script's tree is not the home screen: " + ", ".join(sorted(
            n for n in names if n.endswith("Panel"))))
    elif not shot or not os.path.getsize(shot.group(1)):
        failures.append("the sample script wrote no screenshot")

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print(f"README: {pairs} command(s) print what they show; the sample script sees the home screen")
