"""The whole `kvpublic export --csv FILE --layout CHAIN.json --format txt` with
a layout whose bands form one chain (each band inside the one before it, or
inside the one after it) of 5,000 and of 10,000 bands: medians of some runs
per size, and the ratio of the two (linear growth: about 2).

    /usr/bin/python3 bench/time_layout_bands.py --build build/release \
        [--rounds 3] [--also before=OTHER/kvpublic]

`--also NAME=PATH` times another build of the command in the same rounds.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = (5000, 10000)


def chain_layout(path, count, parents_first):
    bands = []
    for i in range(count):
        band = {"name": "b%d" % i, "caption": "band %d" % i}
        parent = i - 1 if parents_first else i + 1
        if 0 <= parent < count:
            band["band"] = "b%d" % parent
        bands.append(band)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"view": "banded", "bands": bands}, f)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH")
    args = parser.parse_args()
    programs = [("kvpublic", os.path.join(args.build, "kvpublic"))]
    for also in args.also:
        name, _, path = also.partition("=")
        programs.append((name, path))
    tmp = tempfile.mkdtemp(prefix="kv_layout_bands_")
    try:
        csv = os.path.join(tmp, "t.csv")
        with open(csv, "w", encoding="utf-8") as f:
            f.write("id,name,amount\n1,甲,1.5\n2,乙,2.5\n3,丙,3.5\n")
        for parents_first in (True, False):
            layouts = {}
            for count in SIZES:
                layouts[count] = os.path.join(tmp, "chain%d.json" % count)
                chain_layout(layouts[count], count, parents_first)
            for name, program in programs:
                medians = {}
                for count in SIZES:
                    times = []
                    for _ in range(args.rounds):
                        start = time.monotonic()
                        subprocess.run([program, "export", "--csv", csv, "--layout", layouts[count], "--format", "txt",
                                        "--output", os.path.join(tmp, "out.txt"), "--yes"],
                                       check=True, stdout=subprocess.DEVNULL)
                        times.append(time.monotonic() - start)
                    medians[count] = statistics.median(times)
                print("%-28s %-10s 5,000 bands %.2f s, 10,000 bands %.2f s: ratio %.1f (linear: about 2)" %
                      ("each band in the one " + ("before" if parents_first else "after"), name,
                       medians[SIZES[0]], medians[SIZES[1]], medians[SIZES[1]] / medians[SIZES[0]]))
                sys.stdout.flush()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
