#!/usr/bin/env python3
"""The bot's memory stays flat over a long run: its peak after many games is within a few MiB of its
peak after a few. Anything a game keeps for the rest of the run (a voice, a listener, a record) shows
here as growth; a few KiB a game is tens of MiB over such a run.

usage: autoplay_memory_test.py path/to/bingo SHORT_GAMES LONG_GAMES [MAX_GROWTH_MIB]
"""
import subprocess
import sys
import tempfile
import time


def peak_kib(pid):
    """The process's peak resident size so far (VmHWM), or None once it has ended. Read here rather
    than from wait4: a child's ru_maxrss counts what it was before exec, this interpreter's size."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def main():
    bingo, short, long = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    limit_mib = float(sys.argv[4]) if len(sys.argv) > 4 else 4.0
    args = ["--headless", "--seed", "1", "--now", "2026-03-04 10:00:00", "--autoplay"]
    # Both at once: the long run sets the time, the short one rides along on another core.
    runs = {}
    for n in (short, long):
        out, err = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        runs[n] = (subprocess.Popen([bingo, *args, str(n)], stdout=out, stderr=err), out, err)
    peaks = {n: 0 for n in runs}
    while any(proc.returncode is None for proc, _, _ in runs.values()):
        for n, (proc, _, _) in runs.items():
            if proc.returncode is None:
                # Read before reaping: the peak only grows, and is gone with the process.
                peaks[n] = max(peaks[n], peak_kib(proc.pid) or 0)
                proc.poll()
        time.sleep(0.02)
    failed = False
    for n, (proc, out, err) in runs.items():
        out.seek(0)
        err.seek(0)
        text, errors = out.read().decode(errors="replace"), err.read().decode(errors="replace")
        print(f"{n} games: peak {peaks[n] / 1024:.1f} MiB, exit {proc.returncode}")
        if proc.returncode != 0 or not text.startswith('{"games": %d,' % n) or peaks[n] == 0:
            print(f"FAIL: the run of {n} games did not finish cleanly:\n{text}{errors[-2000:]}")
            failed = True
    growth = (peaks[long] - peaks[short]) / 1024
    print(f"growth from {short} to {long} games: {growth:.1f} MiB (at most {limit_mib:g})")
    if growth > limit_mib:
        print("FAIL: the bot's memory grows with the games it plays")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
