#!/usr/bin/python3
"""Every format against the physical limit: `kvpublic export --csv FILE
--format F` for csv, txt, html, xml and xls (and dbf), each timed next to
physical_limit.c writing an output of the same size, in the same rounds.

The physical limit is the least any converter has to do: read the CSV, split
every line into fields and write as many bytes as the export wrote.  Each
round runs every program once, in an order that turns from round to round;
every run is a child process whose wall time and peak resident set are taken
(os.wait4).  The table shows, per format, the median wall time, the limit's
median for the same output size and their ratio, the same for the CPU time
(user and system; steadier than the wall time on a machine shared with
other work), and the largest peak memory.

    compare_formats.py [--build build/release] [--rows 65000] [--rounds 5]
                       [--csv FILE] [--formats csv,txt,...] [--ours PROGRAM]
                       [--also NAME=PROGRAM] [--keep DIR]

--also (repeatable) times another kvpublic program in the same rounds (an
older build for a before/after figure); its outputs must be byte for byte
those of ours, or the script says which differ and exits non-zero.  Every
program writes to the same target name (an HTML page carries its own name),
one after the other.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FORMATS = ["csv", "txt", "html", "xml", "xls", "dbf"]
EXTENSIONS = {"csv": ".csv", "txt": ".txt", "html": ".html", "xml": ".xml", "xls": ".xls", "dbf": ".dbf"}
# Files written beside the main one, part of the output.
COMPANIONS = {"xml": [".xsl"]}


def run_child(argv, log_path):
    """Runs argv; returns (wall seconds, CPU seconds (user and system), peak
    RSS in MiB, exit status)."""
    with open(log_path, "wb") as log:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def output_files(target, fmt):
    stem = os.path.splitext(target)[0]
    return [target] + [stem + ext for ext in COMPANIONS.get(fmt, []) if os.path.exists(stem + ext)]


def digest(paths):
    h = hashlib.sha256()
    for p in paths:
        with open(p, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
    return h.hexdigest()


def build_limit(work):
    exe = os.path.join(work, "physical_limit")
    subprocess.run(["cc", "-O2", "-o", exe, os.path.join(HERE, "physical_limit.c")], check=True)
    return exe


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--rows", type=int, default=65000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--csv", help="use this CSV instead of generating one")
    parser.add_argument("--formats", default="csv,txt,html,xml,xls")
    parser.add_argument("--ours", help="the kvpublic program to time (default: BUILD/kvpublic)")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PROGRAM")
    parser.add_argument("--keep", help="copy the outputs of ours here")
    args = parser.parse_args()

    formats = [f for f in args.formats.split(",") if f]
    for f in formats:
        if f not in FORMATS:
            raise SystemExit("unknown format %s (known: %s)" % (f, ", ".join(FORMATS)))
    kvpublic = os.path.abspath(args.ours) if args.ours else os.path.join(os.path.abspath(args.build), "kvpublic")
    programs = [("ours", kvpublic)] + [(n, os.path.abspath(p)) for n, _, p in (a.partition("=") for a in args.also)]

    work = tempfile.mkdtemp(prefix="kv_compare_formats_")
    try:
        csv = args.csv or os.path.join(work, "bench.csv")
        if not args.csv:
            subprocess.run([sys.executable, os.path.join(HERE, "make_bench_csv.py"), csv, "--rows", str(args.rows)],
                           check=True)
        limit = build_limit(work)
        log = os.path.join(work, "log.txt")
        out_dir = os.path.join(work, "out")
        os.makedirs(out_dir)

        # One run of each program and format first: the output sizes the limit
        # is timed for, and the byte-identity check.
        sizes, digests = {}, {}
        for fmt in formats:
            target = os.path.join(out_dir, "table" + EXTENSIONS[fmt])
            for name, program in programs:
                shutil.rmtree(out_dir)
                os.makedirs(out_dir)
                argv = [program, "export", "--csv", csv, "--format", fmt, "--output", target, "--yes"]
                _, _, _, code = run_child(argv, log)
                if code != 0:
                    with open(log, errors="replace") as f:
                        sys.stdout.write(f.read())
                    raise SystemExit("%s %s failed with exit code %d" % (name, fmt, code))
                files = output_files(target, fmt)
                digests[(name, fmt)] = digest(files)
                if name == "ours":
                    sizes[fmt] = sum(os.path.getsize(p) for p in files)
                    if args.keep:
                        os.makedirs(args.keep, exist_ok=True)
                        for p in files:
                            shutil.copy(p, args.keep)
        different = [(n, f) for (n, f) in digests if digests[(n, f)] != digests[("ours", f)]]

        runs = []
        for fmt in formats:
            target = os.path.join(out_dir, "table" + EXTENSIONS[fmt])
            for name, program in programs:
                runs.append(((name, fmt), [program, "export", "--csv", csv, "--format", fmt, "--output", target,
                                           "--yes"]))
            runs.append((("limit", fmt), [limit, csv, os.path.join(out_dir, "limit.out"), str(sizes[fmt])]))
        walls = {key: [] for key, _ in runs}
        cpus = {key: [] for key, _ in runs}
        peaks = {key: 0.0 for key, _ in runs}
        for rnd in range(args.rounds):
            shift = rnd % len(runs)
            for key, argv in runs[shift:] + runs[:shift]:
                shutil.rmtree(out_dir)
                os.makedirs(out_dir)
                wall, cpu, peak, code = run_child(argv, log)
                if code != 0:
                    with open(log, errors="replace") as f:
                        sys.stdout.write(f.read())
                    raise SystemExit("%s %s failed with exit code %d" % (key[0], key[1], code))
                walls[key].append(wall)
                cpus[key].append(cpu)
                peaks[key] = max(peaks[key], peak)

        with open(csv, encoding="utf-8") as f:
            cols = len(f.readline().split(","))
        print("%d rows x %d columns (%.1f MB CSV), %d rounds, medians; ours: %s" %
              (args.rows, cols, os.path.getsize(csv) / 1e6, args.rounds, kvpublic))
        header = "%-6s %-8s %9s %9s %9s %9s %9s %9s %9s %9s" % (
            "format", "program", "output MB", "wall s", "limit s", "x limit", "cpu s", "limit", "x limit", "peak MiB")
        print(header)
        print("-" * len(header))
        for fmt in formats:
            lim = statistics.median(walls[("limit", fmt)])
            lim_cpu = statistics.median(cpus[("limit", fmt)])
            for name, _ in programs:
                med = statistics.median(walls[(name, fmt)])
                cpu = statistics.median(cpus[(name, fmt)])
                print("%-6s %-8s %9.1f %9.3f %9.3f %8.1fx %9.3f %9.3f %8.1fx %9.0f" %
                      (fmt, name, sizes[fmt] / 1e6, med, lim, med / lim, cpu, lim_cpu, cpu / lim_cpu,
                       peaks[(name, fmt)]))
        if different:
            for name, fmt in different:
                print("DIFFERENT: %s's %s output is not byte for byte ours" % (name, fmt))
            raise SystemExit(1)
        if len(programs) > 1:
            print("outputs byte-identical across programs: " + ", ".join(formats))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
