#!/usr/bin/env python3
"""Exports the orders of the demo database (`kvpublic demo DIR` makes
DIR/shop.db) to a workbook and a page through the C interface, with ctypes.

    export_orders.py LIBKVPUBLIC DIR/shop.db OUTDIR

LIBKVPUBLIC is the installed library (for example
/usr/lib/x86_64-linux-gnu/libkvpublic.so.0); "" looks it up by name.
"""
import ctypes
import ctypes.util
import sys

KVP_WRITTEN = 0
PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_longlong, ctypes.c_longlong)


def load(path):
    lib = ctypes.CDLL(path or ctypes.util.find_library("kvpublic"))
    lib.kvp_version.restype = ctypes.c_char_p
    lib.kvp_job_new.restype = ctypes.c_void_p
    lib.kvp_job_free.argtypes = [ctypes.c_void_p]
    lib.kvp_job_set.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
    lib.kvp_job_set_progress.argtypes = [ctypes.c_void_p, PROGRESS, ctypes.c_void_p]
    lib.kvp_job_run.argtypes = [ctypes.c_void_p]
    lib.kvp_job_message.argtypes = [ctypes.c_void_p]
    lib.kvp_job_message.restype = ctypes.c_char_p
    lib.kvp_job_records.argtypes = [ctypes.c_void_p]
    lib.kvp_job_records.restype = ctypes.c_longlong
    return lib


def export(lib, database, fmt, output):
    job = lib.kvp_job_new()
    reports = []
    progress = PROGRESS(lambda user, done, total: reports.append(done) or 0)
    try:
        for name, value in (("db", database), ("table", "orders"), ("format", fmt),
                            ("output", output), ("overwrite", "yes")):
            if lib.kvp_job_set(job, name.encode(), value.encode()) != KVP_WRITTEN:
                raise SystemExit(lib.kvp_job_message(job).decode())
        lib.kvp_job_set_progress(job, progress, None)
        outcome = lib.kvp_job_run(job)
        print(f"{fmt}: {lib.kvp_job_message(job).decode()}")
        return outcome == KVP_WRITTEN and lib.kvp_job_records(job) > 0 and len(reports) > 0
    finally:
        lib.kvp_job_free(job)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    lib = load(sys.argv[1])
    print("kvpublic", lib.kvp_version().decode())
    for fmt in ("xls", "html"):
        if not export(lib, sys.argv[2], fmt, f"{sys.argv[3]}/orders-py.{fmt}"):
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
