#!/usr/bin/env python3
"""The bot's memory stays flat over a long run: its peak after many games is within a few MiB of its
peak after a few. Anything a game keeps for the rest of the run (a voice, a listener, a record) shows
here as growth; a few KiB a game is tens of MiB over such a run.

usage: autoplay_memory_test.py path/to/bingo SHORT_GAMES LONG_GAMES [MAX_GROWTH_MIB]
"""
import os
import subprocess
import sys


def main():
    bingo, short, long = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    limit_mib = float(sys.argv[4]) if len(sys.argv) > 4 else 4.0
    args = ["--headless", "--seed", "1", "--now", "2026-03-04 10:00:00", "--autoplay"]
    # Both at once: the long run sets the time, the short one rides along on another core.
    runs = {n: subprocess.Popen([bingo, *args, str(n)], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            for n in (short, long)}
    peaks = {}
    failed = False
    for n, proc in runs.items():
        # wait4 gives this child's own peak resident size (KiB on Linux).
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        out, err = proc.stdout.read().decode(), proc.stderr.read().decode()
        peaks[n] = usage.ru_maxrss / 1024.0
        print(f"{n} games: peak {peaks[n]:.1f} MiB, exit {proc.returncode}")
        if proc.returncode != 0 or not out.startswith('{"games": %d,' % n):
            print(f"FAIL: the run of {n} games did not finish cleanly:\n{out}{err[-2000:]}")
            failed = True
    growth = peaks[long] - peaks[short]
    print(f"growth from {short} to {long} games: {growth:.1f} MiB (at most {limit_mib:g})")
    if growth > limit_mib:
        print("FAIL: the bot's memory grows with the games it plays")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
