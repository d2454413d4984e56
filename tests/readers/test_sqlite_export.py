"""The database export, read back with Python's sqlite3.

Runs `$KVPUBLIC demo`, then copies the demo's orders by the command line
(`export --format sqlite --into TABLE`) into a new, empty SQLite file and
reads it with Python's sqlite3 module:
- the table's declared column types follow the field types of the orders
  ("int", "Varchar(n)", "numeric", "Datetime", "bit not null", "text");
- every value equals the source's: integers, reals, texts, dates and
  date-times (compared as points in time: a date-time at midnight is stored
  as its date), Booleans as 0 and 1, NULLs as NULL;
- the index ix_index is on the first field;
- a second copy into the same table replaces it; a Chinese table name works
  (its index not: index names are shared by the whole file);
- the dialog's messages reach stderr with exit code 1, bad arguments exit 2.
"""
import datetime
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

KVPUBLIC = os.environ["KVPUBLIC"]
FAILURES = []


def expect(label, got, want):
    if got != want:
        FAILURES.append(f"{label}: got {got!r}, expected {want!r}")


def run(*args):
    return subprocess.run([KVPUBLIC, *args], capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=900)


def moment(text):
    return datetime.datetime.fromisoformat(text) if text is not None else None


# The declared type of each source column and the column text it becomes.
COLUMN_TEXTS = {"INTEGER": "int", "SMALLINT": "int", "BIGINT": "int", "DECIMAL": "numeric", "MONEY": "numeric",
                "REAL": "numeric", "DATE": "Datetime", "DATETIME": "Datetime", "BOOLEAN": "bit", "MEMO": "text"}


def expected_type(declared, values):
    name = declared.split("(")[0].upper()
    if name in ("VARCHAR", "NVARCHAR"):
        size = int(declared.split("(")[1].rstrip(")"))
        # Texts are measured in GBK bytes (VARCHAR) or characters (NVARCHAR);
        # a longer value widens the field.
        measure = (lambda v: len(v.encode("gbk"))) if name == "VARCHAR" else len
        return f"Varchar({max([size] + [measure(v) for v in values if v is not None])})"
    return COLUMN_TEXTS[name]


def check_copy(source_db, target_db, table):
    src = sqlite3.connect(source_db)
    dst = sqlite3.connect(target_db)
    src_columns = src.execute("PRAGMA table_info(orders)").fetchall()
    dst_columns = dst.execute(f"PRAGMA table_info({table})").fetchall()
    expect("column names", [c[1] for c in dst_columns], [c[1] for c in src_columns])
    # The engine shows some type names in capitals; the statement it keeps
    # has them as they were written.
    sql = dst.execute("SELECT sql FROM sqlite_master WHERE name = ?", (table,)).fetchone()[0]
    for s, d in zip(src_columns, dst_columns):
        values = [r[0] for r in src.execute(f"SELECT {s[1]} FROM orders")]
        want = expected_type(s[2], values)
        expect(f"declared type of {s[1]}", d[2].lower(), want.lower())
        text = f"[{s[1]}] {want} not null" if want == "bit" else f"[{s[1]}] {want} "
        if text not in sql:
            FAILURES.append(f"{text!r} not in the CREATE statement {sql!r}")
        expect(f"not null of {s[1]}", d[3], 1 if s[2] == "BOOLEAN" else 0)

    names = [c[1] for c in src_columns]
    kinds = {c[1]: c[2].split("(")[0].upper() for c in src_columns}
    src_rows = src.execute("SELECT * FROM orders ORDER BY id").fetchall()
    dst_rows = dst.execute(f"SELECT * FROM {table} ORDER BY id").fetchall()
    expect("row count", len(dst_rows), len(src_rows))
    problems = 0
    for s, d in zip(src_rows, dst_rows):
        for name, a, b in zip(names, s, d):
            kind = kinds[name]
            if kind in ("DATE", "DATETIME"):
                same = moment(a) == moment(b) and (a is None or kind != "DATE" or a == b)
            elif kind in ("REAL", "DECIMAL", "MONEY"):
                same = (a is None and b is None) or (a is not None and b is not None and abs(a - b) < 1e-9)
            else:
                same = a == b and type(a) is type(b)
            if not same and problems < 20:
                FAILURES.append(f"{table} row {s[0]} {name}: {b!r} for {a!r}")
                problems += 1
    nulls = sum(v is None for row in dst_rows for v in row)
    expect("NULLs kept", nulls, sum(v is None for row in src_rows for v in row))
    if nulls == 0:
        FAILURES.append("the sample has no NULLs to compare")

    indexes = dst.execute(f"PRAGMA index_list({table})").fetchall()
    expect("indexes", [i[1] for i in indexes], ["ix_index"])
    expect("index columns", [c[2] for c in dst.execute("PRAGMA index_info(ix_index)")], ["id"])
    src.close()
    dst.close()


def main():
    work = tempfile.mkdtemp(prefix="kv_sqlite_")
    try:
        demo = os.path.join(work, "demo")
        result = run("demo", demo)
        if result.returncode != 0:
            print(f"demo failed: {result.stderr}")
            return 1
        shop = os.path.join(demo, "shop.db")
        target = os.path.join(work, "副本 target.db")
        open(target, "wb").close()  # an empty file is an empty database

        # The second table's index is refused by the engine (index names are
        # shared by the whole file): the message and exit code 1, rows copied.
        index_refused = ("kvpublic: index ix_index already exists\n"
                         "kvpublic:  create index ix_index on 订单(id)\n")
        for table, code, stderr in (("orders_copy", 0, ""), ("订单", 1, index_refused), ("orders_copy", 0, "")):
            result = run("export", "--db", shop, "--table", "orders", "--format", "sqlite", "--output", target,
                         "--into", table)
            expect(f"exit code ({table})", result.returncode, code)
            expect(f"stdout ({table})", result.stdout,
                   f"kvpublic: wrote table {table} into {target} (3000 records)\n" if code == 0 else "")
            expect(f"stderr ({table})", result.stderr, stderr)
        check_copy(shop, target, "orders_copy")
        db = sqlite3.connect(target)
        expect("tables", sorted(r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")),
               ["orders_copy", "订单"])
        expect("订单 rows", db.execute("SELECT count(*) FROM 订单").fetchone()[0], 3000)
        db.close()

        cases = [
            (["--output", os.path.join(work, "none.db"), "--into", "t"], 1, "kvpublic: 该Access库不存在，请先建该数据库\n"),
            (["--output", target, "--into", "my table"], 1,
             "kvpublic: 表名只能由字母、数字和下划线组成，且不能以数字开头！\n"),
            (["--output", target], 2, None),
            (["--output", target, "--into", "t", "--yes"], 2, None),
        ]
        for args, code, stderr in cases:
            result = run("export", "--db", shop, "--table", "orders", "--format", "sqlite", *args)
            expect(f"exit code of {args}", result.returncode, code)
            if stderr is not None:
                expect(f"stderr of {args}", result.stderr, stderr)
        expect("file missing after a refusal", os.path.exists(os.path.join(work, "none.db")), False)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for f in FAILURES:
        print(f)
    if FAILURES:
        print(f"{len(FAILURES)} problems")
        return 1
    print("sqlite export: declared types, values and index as the source")
    return 0


if __name__ == "__main__":
    sys.exit(main())
