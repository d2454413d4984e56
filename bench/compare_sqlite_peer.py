#!/usr/bin/python3
"""Times the database export against Python's sqlite3 executemany, in the
same run.

`kvpublic export --csv FILE --format sqlite --output NEW.db --into orders`
(load, default view, the dialog's drop, CREATE and index, the copy of every
row in one transaction) against peer_sqlite_executemany.py, which reads the
same CSV with the csv module and inserts its rows with executemany inside
one transaction (its insert time alone is shown too).  Each program runs as
a child process on a fresh empty database file, in an order that turns from
round to round; wall time and peak resident set are taken (os.wait4).  The
row count of each table is checked afterwards.

    cmake --build build/release --target kvpublic_cli -j2
    /usr/bin/python3 bench/compare_sqlite_peer.py --build build/release --rounds 5

--also NAME=PROGRAM (repeatable) adds another kvpublic program to the same
rounds, an older build for a before/after figure, say.
"""
import argparse
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
sys.path.insert(0, HERE)
from compare_xls_peers import run_child  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--rows", type=int, default=65000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--csv", help="use this CSV instead of generating one")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PROGRAM",
                        help="another kvpublic program to time in the same rounds")
    args = parser.parse_args()

    kvpublic = os.path.join(os.path.abspath(args.build), "kvpublic")
    work = tempfile.mkdtemp(prefix="kv_compare_sqlite_")
    try:
        csv = args.csv or os.path.join(work, "bench.csv")
        if not args.csv:
            subprocess.run([PYTHON, os.path.join(HERE, "make_bench_csv.py"), csv, "--rows", str(args.rows)],
                           check=True)
        with open(csv, encoding="utf-8") as f:
            rows = sum(1 for _ in f) - 1
        targets = {"kvpublic": os.path.join(work, "ours.db"), "python executemany": os.path.join(work, "peer.db")}
        programs = [
            ("kvpublic", [kvpublic, "export", "--csv", csv, "--format", "sqlite", "--output", targets["kvpublic"],
                          "--into", "orders"]),
            ("python executemany", [PYTHON, os.path.join(HERE, "peer_sqlite_executemany.py"), csv,
                                    targets["python executemany"], "orders"]),
        ]
        for also in args.also:
            name, _, program = also.partition("=")
            targets[name] = os.path.join(work, "also_%d.db" % len(programs))
            programs.append((name, [os.path.abspath(program), "export", "--csv", csv, "--format", "sqlite", "--output",
                                    targets[name], "--into", "orders"]))
        walls = {name: [] for name, _ in programs}
        peaks = {name: 0.0 for name, _ in programs}
        inserts = []
        for rnd in range(args.rounds):
            order = programs[rnd % len(programs):] + programs[:rnd % len(programs)]
            for name, argv in order:
                open(targets[name], "wb").close()  # an empty file is an empty database
                log = os.path.join(work, "log.txt")
                wall, peak, code = run_child(argv, log)
                with open(log, errors="replace") as f:
                    output = f.read()
                if code != 0:
                    sys.stdout.write(output)
                    raise SystemExit("%s failed with exit code %d" % (name, code))
                found = re.search(r"insert: ([0-9.]+)", output)
                if found:
                    inserts.append(float(found.group(1)))
                db = sqlite3.connect(targets[name])
                count = db.execute("SELECT count(*) FROM orders").fetchone()[0]
                db.close()
                if count != rows:
                    raise SystemExit("%s: %d rows in the table, expected %d" % (name, count, rows))
                walls[name].append(wall)
                peaks[name] = max(peaks[name], peak)

        base_best, base_median = min(walls["kvpublic"]), statistics.median(walls["kvpublic"])
        print("%d rows, %d rounds, a new table each time; ours: %s export --csv ... --format sqlite" %
              (rows, args.rounds, kvpublic))
        print("%-20s %9s %9s %13s %15s %10s" % ("program", "best s", "median s", "best / ours", "median / ours",
                                               "peak MiB"))
        for name, _ in programs:
            best, median = min(walls[name]), statistics.median(walls[name])
            print("%-20s %9.3f %9.3f %12.2fx %14.2fx %10.1f" %
                  (name, best, median, best / base_best, median / base_median, peaks[name]))
        print("python executemany and commit alone: best %.3f s, median %.3f s" %
              (min(inserts), statistics.median(inserts)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
