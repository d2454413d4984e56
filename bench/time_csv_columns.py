"""The whole `kvpublic export --csv FILE --format F` of a CSV of 10,000 and of
100,000 columns (three rows each), medians of three runs per size, and the
ratio of the two (linear growth: about 10).

    /usr/bin/python3 bench/time_csv_columns.py --build build/release [--format txt] [--rounds 3]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def wide_csv(path, columns):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(",".join("column_%d" % c for c in range(columns)) + "\n")
        f.write(",".join(str(c * 7) for c in range(columns)) + "\n")
        f.write(",".join("值%d" % c for c in range(columns)) + "\n")
        f.write(",".join(str(c * 7) for c in range(columns)) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--format", default="txt")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    program = os.path.join(args.build, "kvpublic")
    tmp = tempfile.mkdtemp(prefix="kv_csv_columns_")
    medians = {}
    for columns in (10000, 100000):
        source = os.path.join(tmp, "wide%d.csv" % columns)
        wide_csv(source, columns)
        times = []
        for _ in range(args.rounds):
            start = time.monotonic()
            subprocess.run([program, "export", "--csv", source, "--format", args.format, "--output",
                            os.path.join(tmp, "out"), "--yes"], check=True, stdout=subprocess.DEVNULL)
            times.append(time.monotonic() - start)
        medians[columns] = statistics.median(times)
        print("%7d columns: %.2f s (runs: %s)" % (columns, medians[columns], ", ".join("%.2f" % t for t in times)))
    print("ratio %.1f (linear: about 10)" % (medians[100000] / medians[10000]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
