"""Word documents written through the office, read back by independent
readers: `file` and antiword on the .doc itself, and LibreOffice converting
it to HTML (parsed by lxml) for the table's rows and cells.  The generator's
view (hidden, empty-caption and unbound columns; multi-line, empty, spaced,
tabbed and escaped values) is written twice, sent whole at the save and
mirrored row by row; the command line writes the demo's orders; with no
office on the PATH it reports the missing word processor and exits 1.  A
page of the document is rendered to PNG for a person to look at."""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

import lxml.html

KVPUBLIC = os.environ["KVPUBLIC"]
GEN = os.path.join(os.environ["KV_READER_GEN_DIR"], "gen_word_docs")
FAILURES = []


def expect(label, got, want):
    if got != want:
        FAILURES.append(f"{label}: got {got!r}, expected {want!r}")


def office_to(doc, fmt, folder, profile):
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", fmt,
                    "--outdir", folder, doc], capture_output=True, timeout=600, check=True)
    return os.path.join(folder, os.path.splitext(os.path.basename(doc))[0] + "." + fmt.split(":")[0])


def cell_text(td):
    """A cell's text: line breaks as "\n"; runs of other white space (the
    HTML writer's indentation) as one space, none at the ends of a line."""
    parts = []

    def walk(element):
        if element.tag == "br":
            parts.append("\0")
        elif element.text:
            parts.append(element.text)
        for child in element:
            walk(child)
            if child.tail:
                parts.append(child.tail)

    walk(td)
    return "\n".join(re.sub(r"\s+", " ", line).strip() for line in "".join(parts).split("\0"))


def read_tables(html_path):
    root = lxml.html.parse(html_path).getroot()
    body = root.find("body")
    tables = []
    for table in root.iter("table"):
        tables.append([[cell_text(td) for td in tr.findall("td")] for tr in table.iter("tr")])
    return [child.tag for child in body], tables


def squash(text):
    return re.sub(r"\s+", " ", text).strip()


def fixture_rows():
    rows = [["编号", "", "备注", "说明"],
            ["A1", "3", "", "第一行\n第二行\n第三行"],
            ["B2", "", "", ""],
            ["C3", "12", "", "两端空格 中间两个"],
            ["D4 <&>\"", "-7", "", "tab here"]]
    rows += [[f"R{i:03d}", str(i * 10), "", f"说明{i}"] for i in range(1, 151)]
    return rows


def check_doc(label, doc, folder, profile, want_rows):
    kind = subprocess.run(["file", "-b", doc], capture_output=True, text=True).stdout
    expect(f"{label}: file", "Composite Document File V2" in kind, True)
    anti = subprocess.run(["antiword", "-w", "0", doc], capture_output=True, text=True)
    expect(f"{label}: antiword exit", anti.returncode, 0)
    body, tables = read_tables(office_to(doc, "html", folder, profile))
    expect(f"{label}: one table, then the last paragraph", body, ["table", "p"])
    if len(tables) != 1:
        return anti.stdout, []
    rows = tables[0]
    expect(f"{label}: rows", len(rows), len(want_rows))
    expect(f"{label}: cells per row", {len(r) for r in rows}, {len(want_rows[0])})
    for i, (got, want) in enumerate(zip(rows, want_rows)):
        got = [g if "\n" in w else squash(g) for g, w in zip(got, want)]
        expect(f"{label}: row {i}", got, want)
    return anti.stdout, rows


def generated_documents(tmp, profile):
    result = subprocess.run([GEN, tmp], capture_output=True, text=True, timeout=900)
    if result.returncode != 0:
        FAILURES.append(f"gen_word_docs: exit {result.returncode}: {result.stderr}")
        return
    for name in ("fixture.doc", "fixture-live.doc"):
        text, _ = check_doc(name, os.path.join(tmp, name), tmp, profile, fixture_rows())
        # Spaces the HTML route cannot carry are set cell by cell: antiword
        # shows them as they were typed.
        expect(f"{name}: spaces kept", "|  两端空格  中间两个 " in text, True)
        expect(f"{name}: hidden column left out", "甲" in text or "名 " in text, False)
    # A page as a person sees it.
    pdf = office_to(os.path.join(tmp, "fixture.doc"), "pdf", tmp, profile)
    shots = os.path.join(os.environ.get("KV_BINARY_DIR", tmp), "screenshots")
    os.makedirs(shots, exist_ok=True)
    subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", pdf, os.path.join(shots, "word-fixture")],
                   check=True)


def command_line(tmp, profile):
    db = os.path.join(tmp, "shop.db")
    demo = subprocess.run([KVPUBLIC, "demo", os.path.join(tmp, "demo")], capture_output=True, text=True)
    if demo.returncode != 0:
        FAILURES.append(f"demo: {demo.stderr}")
        return
    shutil.copy(os.path.join(tmp, "demo", "shop.db"), db)
    query = "select id, order_no, customer, city, product, qty, note, remark from orders where id <= 400"
    out = os.path.join(tmp, "订单 列表")
    result = subprocess.run([KVPUBLIC, "export", "--db", db, "--query", query, "--format", "doc", "--output", out],
                            capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=900)
    expect(f"cli exit ({result.stderr})", result.returncode, 0)
    con = sqlite3.connect(db)
    records = con.execute(query).fetchall()
    want = [["id", "order_no", "customer", "city", "product", "qty", "note", "remark"]]
    # A line break inside a value is a line break inside its cell.
    want += [["" if v is None else re.sub(r"\r\n|\r", "\n", str(v)) for v in r] for r in records]
    check_doc("cli", out + ".doc", tmp, profile, want)

    # No office on the PATH: the message, exit 1, nothing written.
    env = dict(os.environ, PATH="/nonexistent")
    missing = subprocess.run([KVPUBLIC, "export", "--db", db, "--table", "products", "--format", "doc", "--output",
                              os.path.join(tmp, "none")], capture_output=True, text=True, env=env,
                             stdin=subprocess.DEVNULL)
    expect("no office: exit", missing.returncode, 1)
    expect("no office: message", "本机没有安装WORD！" in missing.stderr, True)
    expect("no office: nothing written", os.path.exists(os.path.join(tmp, "none.doc")), False)


def main():
    tmp = tempfile.mkdtemp(prefix="kv_word_")
    profile = os.path.join(tmp, "office-profile")
    try:
        generated_documents(tmp, profile)
        command_line(tmp, profile)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    for f in FAILURES[:100]:
        print(f)
    if FAILURES:
        print(f"{len(FAILURES)} problems")
        return 1
    print("Word documents read back by file, antiword and LibreOffice")
    return 0


if __name__ == "__main__":
    sys.exit(main())
