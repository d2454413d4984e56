"""The whole `kvpublic export --csv FILE --format F` of a CSV of 10,000 and of
100,000 columns (three rows each), for each format asked, medians of some runs
per size, and the ratio of the two (linear growth: about 10).

    /usr/bin/python3 bench/time_csv_columns.py --build build/release \
        [--formats txt,csv,html,xls] [--rounds 3] [--also before=OTHER/kvpublic]

`--also NAME=PATH` times another build of the command in the same rounds (a
before/after figure on the same machine at the same time).  The workbook
keeps 256 columns and reports the others as cut (exit 1): that is expected.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = (10000, 100000)


def wide_csv(path, columns):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(",".join("column_%d" % c for c in range(columns)) + "\n")
        f.write(",".join(str(c * 7) for c in range(columns)) + "\n")
        f.write(",".join("值%d" % c for c in range(columns)) + "\n")
        f.write(",".join(str(c * 7) for c in range(columns)) + "\n")


def run_once(program, source, fmt, output):
    start = time.monotonic()
    done = subprocess.run([program, "export", "--csv", source, "--format", fmt, "--output", output, "--yes"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.monotonic() - start
    # The workbook cuts the columns past its limit and says so (exit 1).
    if done.returncode != 0 and not (fmt == "xls" and done.returncode == 1):
        raise SystemExit("%s failed (%d): %s" % (program, done.returncode, done.stderr.decode(errors="replace")))
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--formats", "--format", default="txt,csv,html,xls")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH")
    args = parser.parse_args()
    programs = [("kvpublic", os.path.join(args.build, "kvpublic"))]
    for also in args.also:
        name, _, path = also.partition("=")
        programs.append((name, path))
    tmp = tempfile.mkdtemp(prefix="kv_csv_columns_")
    try:
        sources = {}
        for columns in SIZES:
            sources[columns] = os.path.join(tmp, "wide%d.csv" % columns)
            wide_csv(sources[columns], columns)
        for fmt in args.formats.split(","):
            for name, program in programs:
                medians = {}
                for columns in SIZES:
                    times = [run_once(program, sources[columns], fmt, os.path.join(tmp, "out." + fmt))
                             for _ in range(args.rounds)]
                    medians[columns] = statistics.median(times)
                print("%-4s %-10s 10,000 columns %.2f s, 100,000 columns %.2f s: ratio %.1f (linear: about 10)" %
                      (fmt, name, medians[SIZES[0]], medians[SIZES[1]], medians[SIZES[1]] / medians[SIZES[0]]))
                sys.stdout.flush()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
