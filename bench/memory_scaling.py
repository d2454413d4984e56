#!/usr/bin/python3
"""Peak memory and time of whole exports as the table grows: `kvpublic export
--csv FILE --format F` at each row count (default 65,000 and 1,000,000 rows
of the benchmark table, 20 columns) for csv, txt, html, xml and xlsx, ours and
optionally a baseline build in the same rounds.

Each round runs every (rows, format, program) once, the programs alternating
and the order turning from round to round; each run is a child process whose
wall time, CPU time (user and system: steadier than wall time on a shared
machine) and peak resident set are taken (os.wait4).  Every program writes to
the same target name (a page holds its own path), and every output must be
byte for byte that of the first program (a workbook package: its parts without
the times of writing), or the script says which
differ and exits non-zero.  The table gives medians, the peak memory, and per format the
growth of the CPU time from the smallest to the largest row count against the
growth of the rows (1.0: linear).

    memory_scaling.py [--build build/release] [--rows 65000,1000000]
                      [--rounds 3] [--formats csv,txt,html,xml,xlsx]
                      [--base PROGRAM] [--keep DIR]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import zipfile
import hashlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_formats import digest, output_files, run_child  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def content_digest(target, fmt):
    """The digest of the output; of a workbook package, that of its parts'
    names and bytes (the package stamps its entries and its document
    properties with the time of writing, which are left out)."""
    if fmt != "xlsx":
        return digest(output_files(target, fmt))
    # Read in blocks: this process must stay small, since every child it
    # starts counts the parent's pages in its own peak until it execs.
    h = hashlib.sha256()
    with zipfile.ZipFile(target) as package:
        for name in sorted(package.namelist()):
            h.update(name.encode() + b"\0")
            if name == "docProps/core.xml":  # the time of writing
                h.update(re.sub(rb"<dcterms:(created|modified)[^>]*>[^<]*<", b"<", package.read(name)))
                continue
            with package.open(name) as part:
                for block in iter(lambda: part.read(1 << 20), b""):
                    h.update(block)
    return h.hexdigest()


def table_csv(work, rows):
    path = os.path.join(work, f"bench-{rows}.csv")
    if not os.path.exists(path):
        subprocess.run([sys.executable, os.path.join(HERE, "make_bench_csv.py"), path, "--rows", str(rows)],
                       check=True)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--rows", default="65000,1000000")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--formats", default="csv,txt,html,xml,xlsx")
    parser.add_argument("--base", help="an older kvpublic to run in the same rounds (before/after)")
    parser.add_argument("--keep", help="a folder for the tables and outputs (kept afterwards)")
    args = parser.parse_args()

    programs = [("ours", os.path.join(args.build, "kvpublic"))]
    if args.base:
        programs.append(("base", args.base))
    for name, program in programs:
        if not os.access(program, os.X_OK):
            sys.exit(f"memory_scaling.py: {name} program {program} is missing")
    row_counts = [int(r) for r in args.rows.split(",")]
    formats = args.formats.split(",")

    work = args.keep or tempfile.mkdtemp(prefix="kv-memory-")
    os.makedirs(work, exist_ok=True)
    tables = {rows: table_csv(work, rows) for rows in row_counts}
    out_dir = os.path.join(work, "out")
    os.makedirs(out_dir, exist_ok=True)

    runs = {}  # (rows, fmt, name) -> list of (wall, cpu, rss)
    digests = {}
    failures = []
    jobs = [(rows, fmt, name, program) for rows in row_counts for fmt in formats for name, program in programs]
    try:
        for round_no in range(args.rounds):
            shift = round_no % len(jobs)
            for rows, fmt, name, program in jobs[shift:] + jobs[:shift]:
                target = os.path.join(out_dir, "t." + fmt)
                for path in output_files(target, fmt):
                    if os.path.exists(path):
                        os.remove(path)
                log = os.path.join(work, f"{name}-{fmt}-{rows}.log")
                argv = [program, "export", "--csv", tables[rows], "--format", fmt, "--output", target, "--yes"]
                wall, cpu, rss, status = run_child(argv, log)
                if status != 0:
                    failures.append(f"{name} {fmt} {rows}: exit {status} (see {log})")
                    continue
                runs.setdefault((rows, fmt, name), []).append((wall, cpu, rss))
                digests.setdefault((rows, fmt), {})[name] = content_digest(target, fmt)
                print(f"round {round_no + 1}: {name:4} {fmt:4} {rows:>8} rows  wall {wall:7.2f} s  cpu {cpu:7.2f} s"
                      f"  peak {rss:7.1f} MiB", flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    print()
    print(f"{'format':6} {'rows':>9} {'program':7} {'wall s':>8} {'cpu s':>8} {'peak MiB':>9} {'bytes/row':>9}")
    for fmt in formats:
        for rows in row_counts:
            for name, _ in programs:
                samples = runs.get((rows, fmt, name))
                if not samples:
                    continue
                wall = statistics.median(s[0] for s in samples)
                cpu = statistics.median(s[1] for s in samples)
                rss = max(s[2] for s in samples)
                print(f"{fmt:6} {rows:>9} {name:7} {wall:8.2f} {cpu:8.2f} {rss:9.1f} {rss * 1048576 / rows:9.0f}")
    if len(row_counts) > 1:
        small, large = row_counts[0], row_counts[-1]
        print()
        print(f"CPU time growth from {small} to {large} rows ({large / small:.1f}x the rows); 1.0 is linear:")
        for fmt in formats:
            for name, _ in programs:
                a, b = runs.get((small, fmt, name)), runs.get((large, fmt, name))
                if a and b:
                    growth = statistics.median(s[1] for s in b) / statistics.median(s[1] for s in a)
                    print(f"  {fmt:5} {name:5} {growth:6.1f}x time  ({growth / (large / small):.2f} of linear)")
    for (rows, fmt), by_name in sorted(digests.items()):
        if len(set(by_name.values())) > 1:
            failures.append(f"{fmt} at {rows} rows: outputs differ between " + ", ".join(sorted(by_name)))
    if failures:
        print("\n".join(["", "FAILED:"] + failures))
        sys.exit(1)
    if len(programs) > 1:
        print("\nevery output byte for byte the same in both programs")


if __name__ == "__main__":
    main()
