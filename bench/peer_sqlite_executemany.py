#!/usr/bin/python3
"""The peer of the database export: Python's sqlite3 copying a CSV into a new
table of an empty SQLite file with executemany inside one transaction.

It reads the CSV with the csv module, gives every value its type (integer,
real, or text; dates stay ISO text, as the export stores them), creates the
table with a column per CSV column and inserts all rows at once.  The time
of the executemany and commit alone is printed on stdout ("insert: S").

    peer_sqlite_executemany.py IN.csv OUT.db TABLE
"""
import csv
import sqlite3
import sys
import time


def typed(text):
    if text == "":
        return None
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text


def main():
    source, target, table = sys.argv[1:4]
    with open(source, encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        rows = [tuple(typed(v) for v in row) for row in reader]
    db = sqlite3.connect(target, isolation_level=None)
    db.execute("CREATE TABLE %s(%s)" % (table, ", ".join("[%s]" % name for name in header)))
    start = time.perf_counter()
    db.execute("BEGIN")
    db.executemany("INSERT INTO %s VALUES (%s)" % (table, ", ".join("?" * len(header))), rows)
    db.execute("COMMIT")
    print("insert: %.3f" % (time.perf_counter() - start))
    db.close()


if __name__ == "__main__":
    main()
