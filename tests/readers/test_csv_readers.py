"""CSV in and out through the command line, judged by Python's csv module and
LibreOffice's CSV import: every value of a tricky CSV (separators, quotes and
line breaks inside values, Chinese and a character outside the Basic
Multilingual Plane, spaces, empty values) comes back from --format csv, read
from a file, from standard input and from a GBK file; a banded, grouped
layout with footers becomes a caption row and one row per record, its
grouping column kept; a card layout one row per card; a layout with a detail
level gets the one-line notice; --values raw gives pandas numbers, dates and
Booleans; --output - writes csv, txt and html to standard output."""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

from lxml import etree

KVPUBLIC = os.environ["KVPUBLIC"]
FAILURES = []


def expect(label, got, want):
    if got != want:
        FAILURES.append(f"{label}: got {got!r}, expected {want!r}")


def run(*args, stdin=None):
    result = subprocess.run([KVPUBLIC, *args], capture_output=True, input=stdin,
                            stdin=None if stdin is not None else subprocess.DEVNULL)
    if result.returncode != 0:
        FAILURES.append(f"kvpublic {' '.join(args)}: exit {result.returncode}: {result.stderr.decode()}")
    return result


HEADER = ["名称", "note", "code"]
ROWS = [
    ["张三", "a, b and c", "A1"],
    ["李四", 'say "hi"', "B2"],
    ["王五", "two\r\nlines", "C3"],
    ["赵六", "lf\nonly", "D4"],
    ["emoji \U0001F600", "  spaced  ", "E5"],
    ["空", "", "F6"],
]


def csv_bytes(rows, encoding):
    out = io.StringIO(newline="")
    csv.writer(out, lineterminator="\r\n").writerows(rows)
    return out.getvalue().encode(encoding)


def read_csv(path, encoding):
    with open(path, encoding=encoding, newline="") as f:
        return list(csv.reader(f))


def paragraph_text(node, ns):
    """The text of an ODF paragraph, its space elements (text:s) included."""
    out = node.text or ""
    for child in node:
        if child.tag == "{%s}s" % ns["text"]:
            out += " " * int(child.get("{%s}c" % ns["text"], "1"))
        elif child.tag == "{%s}line-break" % ns["text"]:
            out += "\n"
        else:
            out += paragraph_text(child, ns)
        out += child.tail or ""
    return out


def lo_cells(path, profile, outdir):
    """The cell texts LibreOffice's CSV import gives, row by row."""
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless",
                    "--infilter=CSV:44,34,76,1,,0,false,false", "--convert-to", "fods", path, "--outdir", outdir],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600, check=True)
    ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
          "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
    doc = etree.parse(os.path.join(outdir, os.path.splitext(os.path.basename(path))[0] + ".fods"))
    rows = []
    for row in doc.iterfind(".//table:table-row", ns):
        cells = []
        for cell in row.iterfind("table:table-cell", ns):
            text = "\n".join(paragraph_text(p, ns) for p in cell.iterfind("text:p", ns))
            cells += [text] * int(cell.get("{%s}number-columns-repeated" % ns["table"], "1"))
        while cells and cells[-1] == "":
            cells.pop()
        if cells:
            rows.append(cells)
    return rows


def check_raw_values(tmp, demo):
    import pandas  # Debian's python3-pandas

    db = os.path.join(demo, "shop.db")
    shown, raw = os.path.join(tmp, "shown.csv"), os.path.join(tmp, "raw.csv")
    run("export", "--db", db, "--table", "orders", "--format", "csv", "--output", shown, "--yes")
    run("export", "--db", db, "--table", "orders", "--format", "csv", "--values", "raw", "--output", raw, "--yes")
    text = pandas.read_csv(shown, encoding="utf-8-sig", keep_default_na=False)
    frame = pandas.read_csv(raw, encoding="utf-8-sig", parse_dates=["order_date", "shipped_at"])
    expect("raw: amount is a number", frame["amount"].dtype.kind, "f")
    expect("shown: amount is the grid's text", text["amount"].dtype.kind, "O")
    for name in ("id", "qty", "tracking_no"):
        expect(f"raw: {name} is an integer or a number", frame[name].dtype.kind in "if", True)
    expect("raw: discount is a number", frame["discount"].dtype.kind, "f")
    expect("raw: order_date is a date", frame["order_date"].dtype.kind, "M")
    expect("raw: shipped_at is a date-time", frame["shipped_at"].dtype.kind, "M")
    expect("raw: paid is Boolean", frame["paid"].dtype.kind, "b")
    # The values are those of the database.
    query = ("SELECT id, amount, qty, discount, tracking_no, order_date, shipped_at, paid FROM orders "
             "WHERE id IN (1, 2, 777) ORDER BY id")
    lines = subprocess.run(["sqlite3", "-csv", db, query], capture_output=True, text=True).stdout.splitlines()
    for line in lines:
        values = next(csv.reader([line]))
        row = frame[frame["id"] == int(values[0])].iloc[0]
        expect(f"raw id {values[0]}: amount", round(float(row["amount"]), 4), round(float(values[1]), 4))
        if values[2]:
            expect(f"raw id {values[0]}: qty", int(row["qty"]), int(values[2]))
        if values[4]:
            expect(f"raw id {values[0]}: tracking_no", int(row["tracking_no"]), int(values[4]))
        if values[5]:
            expect(f"raw id {values[0]}: order_date", row["order_date"].strftime("%Y-%m-%d"), values[5][:10])
    # NULL is empty: a row of the raw file has as many empty values as the
    # database has NULLs in it.
    nulls = subprocess.run(["sqlite3", db, "SELECT COUNT(*) FROM orders WHERE note IS NULL"], capture_output=True,
                           text=True).stdout.strip()
    expect("raw: NULL notes are empty", int(frame["note"].isna().sum()), int(nulls))
    # --values goes with csv only.
    bad = subprocess.run([KVPUBLIC, "export", "--db", db, "--table", "orders", "--format", "txt", "--values", "raw",
                          "--output", os.path.join(tmp, "x.txt")], capture_output=True, stdin=subprocess.DEVNULL)
    expect("--values with txt: exit code", bad.returncode, 2)


def check_standard_output(tmp, demo):
    db = os.path.join(demo, "shop.db")
    for fmt in ("csv", "txt", "html"):
        to_file = os.path.join(tmp, "file." + fmt)
        run("export", "--db", db, "--table", "orders", "--format", fmt, "--output", to_file, "--yes")
        piped = run("export", "--db", db, "--table", "orders", "--format", fmt, "--output", "-")
        with open(to_file, "rb") as f:
            written = f.read()
        if fmt == "html":  # the page's title names its file
            title = lambda b: b.split(b"<TITLE>")[1].split(b"</TITLE>")[0]
            written = written.replace(b"<TITLE>" + title(written) + b"</TITLE>", b"")
            piped_out = piped.stdout.replace(b"<TITLE>" + title(piped.stdout) + b"</TITLE>", b"")
        else:
            piped_out = piped.stdout
        expect(f"--output - {fmt}: standard output holds the file and nothing else", piped_out == written, True)
        expect(f"--output - {fmt}: the message on standard error",
               piped.stderr.decode().strip(), "kvpublic: wrote standard output (3000 records)")
    # A reader that stops early: the export says so and leaves no files.
    private_tmp = os.path.join(tmp, "private-tmp")
    os.makedirs(private_tmp)
    reader = subprocess.Popen(["head", "-c", "100"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    early = subprocess.run([KVPUBLIC, "export", "--db", db, "--table", "orders", "--format", "html", "--output", "-"],
                           stdout=reader.stdin, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                           env=dict(os.environ, TMPDIR=private_tmp))
    reader.stdin.close()
    reader.wait()
    expect("closed standard output: exit code", early.returncode, 1)
    expect("closed standard output: the message", "standard output was closed" in early.stderr.decode(), True)
    expect("closed standard output: no files left", os.listdir(private_tmp), [])
    bad = subprocess.run([KVPUBLIC, "export", "--db", db, "--table", "orders", "--format", "xls", "--output", "-"],
                         capture_output=True, stdin=subprocess.DEVNULL)
    expect("--output - with xls: exit code", bad.returncode, 2)
    expect("--output - with xls: nothing on standard output", bad.stdout, b"")


def main():
    tmp = tempfile.mkdtemp(prefix="kv_csv_readers_")
    try:
        source = os.path.join(tmp, "people.csv")
        with open(source, "wb") as f:
            f.write(csv_bytes([HEADER] + ROWS, "utf-8"))
        want = [HEADER] + ROWS

        # From a file, to UTF-8 with a byte-order mark.
        out = os.path.join(tmp, "out.csv")
        run("export", "--csv", source, "--format", "csv", "--output", out, "--yes")
        with open(out, "rb") as f:
            expect("out.csv starts with the UTF-8 mark", f.read(3), b"\xef\xbb\xbf")
        expect("out.csv read by csv", read_csv(out, "utf-8-sig"), want)

        # From standard input.
        piped = os.path.join(tmp, "piped.csv")
        with open(source, "rb") as f:
            run("export", "--csv", "-", "--format", "csv", "--output", piped, "--yes", stdin=f.read())
        expect("piped.csv read by csv", read_csv(piped, "utf-8-sig"), want)

        # A GBK file in, GBK out (GBK has no emoji: that row is left out here).
        gbk_rows = [HEADER] + [r for r in ROWS if "\U0001F600" not in r[0]]
        gbk_in = os.path.join(tmp, "gbk-in.csv")
        with open(gbk_in, "wb") as f:
            f.write(csv_bytes(gbk_rows, "gbk"))
        gbk_out = os.path.join(tmp, "gbk-out.csv")
        run("export", "--csv", gbk_in, "--encoding", "gbk", "--format", "csv", "--output", gbk_out, "--yes")
        expect("gbk-out.csv read by csv as GBK", read_csv(gbk_out, "gbk"), gbk_rows)
        # Without --encoding the GBK file is refused with a hint.
        refused = subprocess.run([KVPUBLIC, "export", "--csv", gbk_in, "--format", "csv", "--output",
                                  os.path.join(tmp, "x.csv"), "--yes"], capture_output=True, stdin=subprocess.DEVNULL)
        expect("GBK read as UTF-8: exit code", refused.returncode, 1)
        expect("GBK read as UTF-8: hint", "--encoding gbk" in refused.stderr.decode(), True)

        # LibreOffice's CSV import gives back every value.
        profile, lo_out = os.path.join(tmp, "profile"), os.path.join(tmp, "lo")
        lo_rows = lo_cells(out, profile, lo_out)
        expect("LibreOffice rows", len(lo_rows), len(want))
        for r, (got, row) in enumerate(zip(lo_rows, want)):
            # LibreOffice keeps line breaks inside a cell as paragraphs.
            expect(f"LibreOffice row {r}", got, [v.replace("\r\n", "\n") for v in row])

        # A banded, grouped layout with footers: captions, then the records.
        demo = os.path.join(tmp, "demo")
        run("demo", demo)
        orders = os.path.join(tmp, "orders.csv")
        result = run("export", "--db", os.path.join(demo, "shop.db"), "--table", "orders", "--layout",
                     os.path.join(demo, "orders.layout.json"), "--format", "csv", "--output", orders, "--yes")
        expect("orders.csv: no notice", result.stderr.decode(), "")
        rows = read_csv(orders, "utf-8-sig")
        expect("orders.csv: caption row and one row per order", len(rows), 1 + 3000)
        widths = {len(r) for r in rows}
        expect("orders.csv: every row as wide as the caption row", widths, {len(rows[0])})
        layout = json.load(open(os.path.join(demo, "orders.layout.json"), encoding="utf-8"))
        columns = layout.get("columns", [])
        caption = lambda c: c.get("caption", c.get("field"))
        # The records are grouped by a column the view does not show: it stays
        # a column of the data (it vanished), in front of the visible ones.
        grouped = sorted((c for c in columns if c.get("groupIndex", -1) >= 0 and not c.get("visible", True)),
                         key=lambda c: c["groupIndex"])
        expect("orders.csv: the layout groups by a hidden column", len(grouped) > 0, True)
        captions = [caption(c) for c in grouped] + [caption(c) for c in columns if c.get("visible", True)]
        expect("orders.csv: the captions are the grouping and the visible columns", sorted(rows[0]), sorted(captions))
        expect("orders.csv: the grouping column leads", rows[0][:len(grouped)], [caption(c) for c in grouped])
        cities = {r[0] for r in rows[1:]}
        expect("orders.csv: every record has its city", "" in cities, False)
        expect("orders.csv: several cities", len(cities) > 1, True)

        # A card layout: one row per card, the card's rows as columns (it gave
        # a sparse grid of card cells).
        cards = os.path.join(tmp, "cards.csv")
        run("export", "--db", os.path.join(demo, "shop.db"), "--table", "products", "--layout",
            os.path.join(demo, "products-cards.layout.json"), "--format", "csv", "--output", cards, "--yes")
        card_rows = read_csv(cards, "utf-8-sig")
        products = subprocess.run(["sqlite3", os.path.join(demo, "shop.db"), "SELECT name FROM products ORDER BY id"],
                                  capture_output=True, text=True).stdout.split("\n")[:-1]
        expect("cards.csv: a caption row and one row per product", len(card_rows), 1 + len(products))
        expect("cards.csv: every row as wide as the caption row", {len(r) for r in card_rows}, {len(card_rows[0])})
        name_cols = [i for i, v in enumerate(card_rows[1]) if v == products[0]]
        expect("cards.csv: the first card's name in a column of its own", len(name_cols), 1)
        if name_cols:
            expect("cards.csv: the names in one column", [r[name_cols[0]] for r in card_rows[1:]], products)

        # Raw values: pandas reads numbers, dates and Booleans as such; the
        # default stays the texts the grid shows.
        check_raw_values(tmp, demo)
        # Standard output.
        check_standard_output(tmp, demo)
        # A layout with a detail level: the master rows and a notice.
        lines = os.path.join(tmp, "lines.csv")
        result = run("export", "--db", os.path.join(demo, "shop.db"), "--table", "recent_orders", "--layout",
                     os.path.join(demo, "order-lines.layout.json"), "--format", "csv", "--output", lines, "--yes")
        expect("lines.csv: the notice", result.stderr.decode().startswith("kvpublic: note: the csv format holds the "
                                                                          "master rows only"), True)
        expect("lines.csv: one row per master", len(read_csv(lines, "utf-8-sig")), 1 + 150)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    for f in FAILURES:
        print("FAIL:", f)
    print("CSV read back as written" if not FAILURES else f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
