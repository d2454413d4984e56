#!/usr/bin/python3
"""Whole-command comparison of .xlsx writers: `kvpublic export --csv ...
--format xlsx` against libxlsxwriter in its constant-memory mode and in its
default mode (bench/peer_xlsxwriter), on the benchmark CSV, in one run.

Each round runs every program once, in an order that turns from round to
round; each run is a child process whose wall time and peak resident set
(os.wait4) are taken, with its CPU time (user and system; steadier than
the wall time on a shared machine).  Afterwards every workbook must be a sound ZIP with a
worksheet, and ours must end with the last record's id.  Prints the median
and best wall time, the median CPU time, the ratios to ours, and the peak
memory.

    compare_xlsx_peers.py [--build build/release] [--rows 65000] [--rounds 5]
                          [--csv FILE] [--also NAME=PROGRAM]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run_child(argv, log_path):
    with open(log_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def last_id(path):
    """The first cell of the worksheet's last row, read by streaming the XML
    (a number in its shortest form: 1000000 is 1e+06)."""
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            raise SystemExit("%s: a part fails its CRC" % path)
        tail = b""
        with z.open("xl/worksheets/sheet1.xml") as f:
            while True:
                chunk = f.read(1 << 20)
                if not chunk:
                    break
                tail = (tail + chunk)[-4096:]
    rows = re.findall(rb"<row [^>]*><c [^>]*><v>([0-9.eE+-]+)</v>", tail)
    return float(rows[-1]) if rows else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--rows", type=int, default=65000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--csv")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PROGRAM")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    peer = os.path.join(build, "bench", "peer_xlsxwriter")
    work = tempfile.mkdtemp(prefix="kv_compare_xlsx_")
    try:
        csv = args.csv or os.path.join(work, "bench.csv")
        if not args.csv:
            subprocess.run([sys.executable, os.path.join(HERE, "make_bench_csv.py"), csv, "--rows", str(args.rows)],
                           check=True)
        programs = [("kvpublic xlsx", os.path.join(build, "kvpublic"))] + [tuple(a.split("=", 1)) for a in args.also]
        runs = []
        for name, program in programs:
            out = os.path.join(work, "%d.xlsx" % len(runs))
            runs.append((name, [program, "export", "--csv", csv, "--format", "xlsx", "--output", out, "--yes"], out))
        if os.path.exists(peer):
            runs.append(("lxw constant_memory", [peer, csv, os.path.join(work, "cm.xlsx")], os.path.join(work, "cm.xlsx")))
            runs.append(("lxw default", [peer, csv, os.path.join(work, "df.xlsx"), "--default"],
                         os.path.join(work, "df.xlsx")))
        else:
            print("note: %s not built (libxlsxwriter-dev missing?)" % peer)
        walls = {name: [] for name, _, _ in runs}
        cpus = {name: [] for name, _, _ in runs}
        peaks = {name: 0.0 for name, _, _ in runs}
        for rnd in range(args.rounds):
            for name, argv, out in runs[rnd % len(runs):] + runs[:rnd % len(runs)]:
                if os.path.exists(out):
                    os.remove(out)
                wall, cpu, peak, code = run_child(argv, os.path.join(work, "log.txt"))
                if code != 0:
                    sys.stdout.write(open(os.path.join(work, "log.txt"), errors="replace").read())
                    raise SystemExit("%s failed with exit code %d" % (name, code))
                walls[name].append(wall)
                cpus[name].append(cpu)
                peaks[name] = max(peaks[name], peak)
        for name, _, out in runs:
            if name.startswith("lxw"):
                with zipfile.ZipFile(out) as z:
                    if z.testzip() is not None:
                        raise SystemExit("%s: bad package" % name)
            elif last_id(out) != args.rows:
                raise SystemExit("%s: %s does not end with record %d" % (name, out, args.rows))
        base = statistics.median(walls[runs[0][0]])
        base_cpu = statistics.median(cpus[runs[0][0]])
        print("%d rows, %d rounds" % (args.rows, args.rounds))
        print("%-20s %9s %9s %15s %10s %12s %10s %9s" % ("program", "best s", "median s", "median / ours", "CPU s",
                                                          "CPU / ours", "peak MiB", "file MiB"))
        for name, _, out in runs:
            median = statistics.median(walls[name])
            cpu = statistics.median(cpus[name])
            print("%-20s %9.3f %9.3f %14.2fx %10.3f %11.2fx %10.1f %9.1f" %
                  (name, min(walls[name]), median, median / base, cpu, cpu / base_cpu, peaks[name],
                   os.path.getsize(out) / 1048576.0))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
