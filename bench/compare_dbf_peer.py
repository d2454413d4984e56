#!/usr/bin/python3
"""Times the dBASE export against shapelib writing the same table, in the
same run.

`kvpublic export --csv FILE --format dbf --output OURS.dbf --yes` (load,
default view, the table written under a temporary name and moved over the
old one) against peer_shapelib (built from peer_shapelib.cpp when shapelib
is installed), which reads the same CSV and writes the same fields, widths
and texts with shapelib's DBF writer.  Each program runs as a child process
in an order that turns from round to round, each round over the table it
wrote the round before; wall time and peak resident set are taken
(os.wait4).  Afterwards both tables are read with dbfread (record count,
first and last records equal) and their records compared byte for byte
(the headers differ only in the date of the last change).

    scripts/install-deps.sh bench
    cmake --build build/release --target kvpublic_cli peer_shapelib -j2
    /usr/bin/python3 bench/compare_dbf_peer.py --build build/release --rounds 5

--also NAME=PROGRAM (repeatable) adds another kvpublic program to the same
rounds, an older build for a before/after figure, say.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
sys.path.insert(0, HERE)
from compare_xls_peers import run_child  # noqa: E402


def records_of(path):
    """The header length, record length and record bytes (end mark included)."""
    with open(path, "rb") as f:
        data = f.read()
    count, header, length = struct.unpack("<IHH", data[4:12])
    return count, data[:header], data[header:]


def check_table(path, rows, name):
    import dbfread  # Debian's python3-dbfread

    table = dbfread.DBF(path, encoding="gbk", char_decode_errors="strict")
    records = list(table)
    if len(records) != rows:
        raise SystemExit("%s: %d records in %s, expected %d" % (name, len(records), path, rows))
    return records[0], records[-1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--rows", type=int, default=65000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--csv", help="use this CSV instead of generating one")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PROGRAM",
                        help="another kvpublic program to time in the same rounds")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    kvpublic = os.path.join(build, "kvpublic")
    peer = os.path.join(build, "bench", "peer_shapelib")
    if not os.path.exists(peer):
        raise SystemExit("%s is missing: install libshp-dev (scripts/install-deps.sh bench) and build peer_shapelib"
                         % peer)
    work = tempfile.mkdtemp(prefix="kv_compare_dbf_")
    try:
        csv = args.csv or os.path.join(work, "bench.csv")
        if not args.csv:
            subprocess.run([PYTHON, os.path.join(HERE, "make_bench_csv.py"), csv, "--rows", str(args.rows)],
                           check=True)
        with open(csv, "rb") as f:
            rows = sum(1 for _ in f) - 1
        targets = {"kvpublic": os.path.join(work, "ours.dbf"), "shapelib": os.path.join(work, "peer.dbf")}
        programs = [
            ("kvpublic", [kvpublic, "export", "--csv", csv, "--format", "dbf", "--output", targets["kvpublic"],
                          "--yes"]),
            ("shapelib", [peer, csv, targets["shapelib"]]),
        ]
        for also in args.also:
            name, _, program = also.partition("=")
            targets[name] = os.path.join(work, "also_%d.dbf" % len(programs))
            programs.append((name, [os.path.abspath(program), "export", "--csv", csv, "--format", "dbf", "--output",
                                    targets[name], "--yes"]))
        walls = {name: [] for name, _ in programs}
        peaks = {name: 0.0 for name, _ in programs}
        log = os.path.join(work, "log.txt")
        for rnd in range(args.rounds):
            order = programs[rnd % len(programs):] + programs[:rnd % len(programs)]
            for name, argv in order:
                wall, peak, code = run_child(argv, log)
                if code != 0:
                    with open(log, errors="replace") as f:
                        sys.stdout.write(f.read())
                    raise SystemExit("%s failed with exit code %d" % (name, code))
                walls[name].append(wall)
                peaks[name] = max(peaks[name], peak)

        # Every table holds the same records, byte for byte, and reads back.
        _, peer_header, peer_records = records_of(targets["shapelib"])
        peer_ends = check_table(targets["shapelib"], rows, "shapelib")
        for name, _ in programs:
            if name == "shapelib":
                continue
            count, header, records = records_of(targets[name])
            if header[4:] != peer_header[4:]:
                raise SystemExit("%s: the field descriptors differ from shapelib's" % name)
            if records != peer_records:
                raise SystemExit("%s: the records differ from shapelib's" % name)
            if check_table(targets[name], rows, name) != peer_ends:
                raise SystemExit("%s: dbfread reads other values than from shapelib's table" % name)

        base_best, base_median = min(walls["kvpublic"]), statistics.median(walls["kvpublic"])
        print("%d rows, %d rounds, each over the table of the round before; ours: %s export --csv ... --format dbf" %
              (rows, args.rounds, kvpublic))
        print("%-12s %9s %9s %13s %15s %10s" % ("program", "best s", "median s", "best / ours", "median / ours",
                                               "peak MiB"))
        for name, _ in programs:
            best, median = min(walls[name]), statistics.median(walls[name])
            print("%-12s %9.3f %9.3f %12.2fx %14.2fx %10.1f" %
                  (name, best, median, best / base_best, median / base_median, peaks[name]))
        print("records identical to shapelib's in every table (%d bytes each)" % len(peer_records))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
