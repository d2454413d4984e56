"""The database export, read back with Python's sqlite3.

Runs `$KVPUBLIC demo`, then copies the demo's orders by the command line
(`export --format sqlite --into TABLE`) into a new, empty SQLite file and
reads it with Python's sqlite3 module:
- the table's declared column types follow the field types of the orders
  ("int", "Varchar(n)", "numeric", "Datetime", "bit", "text");
- every value equals the source's: integers, reals, texts, dates and
  date-times (compared as points in time: a date-time at midnight is stored
  as its date), Booleans as 0 and 1, NULLs as NULL;
- each table has its own index (ix_ + the table's name) on the first field;
- a second copy into the same table replaces it; a Chinese table name works;
- a NULL of every column type in the first, a middle and the last record is
  copied as NULL; names holding brackets and quotes stay names;
- a missing --output database is made, a file that is no database is
  refused and left as it was, a path holding ";" is one file name;
- SIGINT, SIGTERM and SIGKILL in the middle of a copy, and a full disk,
  leave the old table as it was and the file whole (integrity_check);
- the dialog's messages reach stderr with exit code 1, bad arguments exit 2.
"""
import datetime
import os
import shutil
import signal
import time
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
        text = f"[{s[1]}] {want} "
        if text not in sql:
            FAILURES.append(f"{text!r} not in the CREATE statement {sql!r}")
        expect(f"not null of {s[1]}", d[3], 0)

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
    expect("indexes", [i[1] for i in indexes], [f"ix_{table}"])
    expect("index columns", [c[2] for c in dst.execute(f"PRAGMA index_info(ix_{table})")], ["id"])
    src.close()
    dst.close()


def nulls_of_every_type(work):
    """A source with a column of every declared type the loader knows and a
    NULL in each column in the first, a middle and the last record."""
    source = os.path.join(work, "nulls.db")
    types = ["INTEGER", "SMALLINT", "BIGINT", "BOOLEAN", "REAL", "DECIMAL(10,2)", "MONEY", "DATE", "DATETIME",
             "VARCHAR(10)", "NVARCHAR(5)", "MEMO", "TEXT"]
    values = [7, 3, 9000000000, 1, 0.5, 12.25, 3.5, "2024-02-29", "2024-03-01 08:30:15", "文本", "宽字", "备注", "t"]
    con = sqlite3.connect(source)
    con.execute("CREATE TABLE t (id INTEGER, " + ", ".join(f"c{i} {t}" for i, t in enumerate(types)) + ")")
    records = 9
    rows = []
    for r in range(records):
        # Every column is NULL in the first, the middle and the last record;
        # records 2 and 6 have NULLs beside values.
        def null(i, r=r):
            return r in (0, records // 2, records - 1) or (r == 2 and i % 2 == 0) or (r == 6 and i % 2 == 1)
        row = [r] + [None if null(i) else v for i, v in enumerate(values)]
        rows.append(row)
    con.executemany(f"INSERT INTO t VALUES ({', '.join('?' * (len(types) + 1))})", rows)
    con.commit()
    con.close()
    target = os.path.join(work, "nulls-copy.db")
    result = run("export", "--db", source, "--table", "t", "--format", "sqlite", "--output", target, "--into", "t")
    expect(f"nulls: exit ({result.stderr})", result.returncode, 0)
    dst = sqlite3.connect(target)
    got = dst.execute("SELECT * FROM t ORDER BY id").fetchall()
    expect("nulls: row count", len(got), records)
    for want, row in zip(rows, got):
        for i, (a, b) in enumerate(zip(want, row)):
            if (a is None) != (b is None) or (a is not None and str(a) != str(b) and a != b):
                FAILURES.append(f"nulls: record {want[0]} column {i}: {b!r} for {a!r}")
    expect("nulls: every column had a NULL", all(any(r[i] is None for r in got) for i in range(1, len(types) + 1)),
           True)
    dst.close()


def hostile_names(work):
    """Field names with brackets and quotes are names, not SQL."""
    source = os.path.join(work, "names.db")
    names = ["a] int check(0), [b", "x] int, [y", 'q"uote', "select", "unit price"]
    con = sqlite3.connect(source)
    con.execute("CREATE TABLE t (" + ", ".join('"' + n.replace('"', '""') + '" INTEGER' for n in names) + ")")
    con.execute("INSERT INTO t VALUES (1, 2, 3, 4, 5)")
    con.commit()
    con.close()
    target = os.path.join(work, "names-copy.db")
    result = run("export", "--db", source, "--table", "t", "--format", "sqlite", "--output", target, "--into", "t")
    expect(f"names: exit ({result.stderr})", result.returncode, 0)
    dst = sqlite3.connect(target)
    expect("names: columns", [c[1] for c in dst.execute("PRAGMA table_info(t)")], names)
    expect("names: row", dst.execute("SELECT * FROM t").fetchall(), [(1, 2, 3, 4, 5)])
    sql = dst.execute("SELECT sql FROM sqlite_master WHERE name = 't'").fetchone()[0]
    expect("names: no CHECK constraint", "check(0)" in sql and '"a] int check(0), [b"' not in sql, False)
    expect("names: index column", [c[2] for c in dst.execute("PRAGMA index_info(ix_t)")], [names[0]])
    dst.close()


def paths(work, shop):
    """A missing database is made; a file that is no database is refused and
    kept; a path holding ";" names one file."""
    made = os.path.join(work, "made.db")
    result = run("export", "--db", shop, "--table", "products", "--format", "sqlite", "--output", made, "--into", "p")
    expect(f"missing database: exit ({result.stderr})", result.returncode, 0)
    if os.path.exists(made):
        expect("missing database: rows", sqlite3.connect(made).execute("SELECT count(*) FROM p").fetchone()[0] > 0,
               True)

    text = os.path.join(work, "notes.txt")
    with open(text, "wb") as f:
        f.write(b"these are notes, not a database\n" * 200)
    before = open(text, "rb").read()
    result = run("export", "--db", shop, "--table", "products", "--format", "sqlite", "--output", text, "--into", "p")
    expect("not a database: exit", result.returncode, 1)
    expect(f"not a database: message names the file ({result.stderr!r})", f'"{text}" is not an SQLite database'
           in result.stderr, True)
    expect("not a database: untouched", open(text, "rb").read() == before, True)

    plain = os.path.join(work, "a.db")
    con = sqlite3.connect(plain)
    con.execute("CREATE TABLE p (kept INTEGER)")
    con.execute("INSERT INTO p VALUES (1)")
    con.commit()
    con.close()
    for name in ("a.db;x.db", "a.db "):
        odd = os.path.join(work, name)
        result = run("export", "--db", shop, "--table", "products", "--format", "sqlite", "--output", odd,
                     "--into", "p")
        expect(f"{name!r}: exit ({result.stderr})", result.returncode, 0)
        expect(f"{name!r}: a.db kept", sqlite3.connect(plain).execute("SELECT * FROM p").fetchall(), [(1,)])
        expect(f"{name!r}: written", os.path.exists(odd) and
               sqlite3.connect(odd).execute("SELECT count(*) FROM p").fetchone()[0] > 0, True)


def big_source(work, rows):
    source = os.path.join(work, "big.db")
    con = sqlite3.connect(source)
    con.execute("CREATE TABLE big (id INTEGER, name VARCHAR(40), amount REAL, day DATE, paid BOOLEAN)")
    con.executemany("INSERT INTO big VALUES (?, ?, ?, ?, ?)",
                    ((i, f"名字 {i} " + "x" * 20, i * 0.5, "2024-01-02", i % 2) for i in range(rows)))
    con.commit()
    con.close()
    return source


def old_target(path):
    if os.path.exists(path):
        os.remove(path)
    con = sqlite3.connect(path)
    con.execute("CREATE TABLE big (old TEXT)")
    con.executemany("INSERT INTO big VALUES (?)", [(f"old {i}",) for i in range(5)])
    con.execute("CREATE TABLE other (x)")
    con.commit()
    con.close()


def check_old_target(label, path):
    con = sqlite3.connect(path)
    expect(f"{label}: integrity", con.execute("PRAGMA integrity_check").fetchone()[0], "ok")
    expect(f"{label}: old table", con.execute("SELECT * FROM big").fetchall(), [(f"old {i}",) for i in range(5)])
    expect(f"{label}: tables", sorted(r[0] for r in con.execute("SELECT name FROM sqlite_master")), ["big", "other"])
    con.close()


def interrupted_copies(work):
    """A copy ended by a signal in its middle leaves the old table."""
    source = big_source(work, 60000)
    target = os.path.join(work, "interrupted.db")
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGKILL):
        old_target(target)
        proc = subprocess.Popen([KVPUBLIC, "export", "--db", source, "--table", "big", "--format", "sqlite",
                                 "--output", target, "--into", "big"], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The journal appears with the copy's first write (the drop).
        deadline = time.time() + 300
        while not os.path.exists(target + "-journal") and proc.poll() is None and time.time() < deadline:
            time.sleep(0.01)
        time.sleep(0.3)
        running = proc.poll() is None
        expect(f"{sig.name}: still copying when signalled", running, True)
        proc.send_signal(sig)
        proc.communicate(timeout=120)
        expect(f"{sig.name}: ended by the signal", proc.returncode, -sig)
        check_old_target(sig.name, target)
    return source


def full_disk(work, source):
    """On a full disk the copy fails naming the file, and the old table stays."""
    mount = os.path.join(work, "small")
    os.makedirs(mount)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=600k", "tmpfs", mount], capture_output=True).returncode:
        print("note: no tmpfs could be mounted; the full-disk case is left out")
        return
    try:
        target = os.path.join(mount, "full.db")
        old_target(target)
        result = run("export", "--db", source, "--table", "big", "--format", "sqlite", "--output", target,
                     "--into", "big")
        expect("full disk: exit", result.returncode, 1)
        expect(f"full disk: message ({result.stderr!r})", f'"{target}": database or disk is full' in result.stderr,
               True)
        expect("full disk: stdout", result.stdout, "")
        check_old_target("full disk", target)
    finally:
        subprocess.run(["umount", mount])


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

        # Each table has an index of its own: a second table copies as the first.
        for table in ("orders_copy", "订单", "orders_copy"):
            result = run("export", "--db", shop, "--table", "orders", "--format", "sqlite", "--output", target,
                         "--into", table)
            expect(f"exit code ({table})", result.returncode, 0)
            expect(f"stdout ({table})", result.stdout,
                   f"kvpublic: wrote table {table} into {target} (3000 records)\n")
            expect(f"stderr ({table})", result.stderr, "")
        check_copy(shop, target, "orders_copy")
        check_copy(shop, target, "订单")
        db = sqlite3.connect(target)
        expect("tables", sorted(r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")),
               ["orders_copy", "订单"])
        expect("订单 rows", db.execute("SELECT count(*) FROM 订单").fetchone()[0], 3000)
        db.close()

        cases = [
            (["--output", os.path.join(work, "none", "x.db"), "--into", "t"], 1, None),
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
        expect("folder missing after a refusal", os.path.exists(os.path.join(work, "none")), False)
        refused = os.path.join(work, "refused.db")
        result = run("export", "--db", shop, "--table", "orders", "--format", "sqlite", "--output", refused,
                     "--into", "1t")
        expect("a new database is removed after a refusal", (result.returncode, os.path.exists(refused)), (1, False))

        nulls_of_every_type(work)
        hostile_names(work)
        paths(work, shop)
        big = interrupted_copies(work)
        full_disk(work, big)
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
