#!/usr/bin/python3
"""Runs a command and samples the memory of its whole process tree: the sum of Pss over the command
and every descendant (from /proc/PID/smaps_rollup), so pages the processes share count once.

    scripts/pss_peak.py [--every S] [--trace FILE] -- COMMAND [ARGS...]

Prints the peak summed Pss, the peak process count and the wall time when the command ends, and
exits with the command's status. --trace writes one "seconds processes pss_mb" line per sample.
"""
import argparse
import os
import subprocess
import sys
import time


def children_of():
    """pid -> list of child pids, for every process visible now."""
    kids = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name may hold spaces and parentheses: the parent pid follows the last ')'.
        fields = stat[stat.rfind(")") + 2:].split()
        kids.setdefault(int(fields[1]), []).append(int(entry))
    return kids


def tree(root):
    kids = children_of()
    seen, todo = [], [root]
    while todo:
        pid = todo.pop()
        seen.append(pid)
        todo.extend(kids.get(pid, []))
    return seen


def pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--every", type=float, default=0.05, help="seconds between samples")
    ap.add_argument("--trace", help="file for one line per sample")
    ap.add_argument("command", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        ap.error("no command given")
    trace = open(args.trace, "w") if args.trace else None
    start = time.monotonic()
    proc = subprocess.Popen(command)
    peak_kb = peak_procs = 0
    while proc.poll() is None:
        pids = tree(proc.pid)
        total = sum(pss_kb(p) for p in pids)
        if total > peak_kb:
            peak_kb = total
        peak_procs = max(peak_procs, len(pids))
        if trace:
            trace.write(f"{time.monotonic() - start:.2f} {len(pids)} {total / 1024:.1f}\n")
        time.sleep(args.every)
    if trace:
        trace.close()
    print(f"pss_peak: {peak_kb / 1024:.0f} MB summed over up to {peak_procs} processes, "
          f"{time.monotonic() - start:.1f} s", file=sys.stderr)
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
