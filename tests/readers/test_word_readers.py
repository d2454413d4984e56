"""Word documents written through the office, read back by independent
readers: `file` and antiword on the .doc itself, and LibreOffice converting
it to HTML (parsed by lxml) for the table's rows and cells.  The generator's
view (hidden, empty-caption and unbound columns; multi-line, empty, spaced,
tabbed and escaped values) is written twice, sent whole at the save and
mirrored row by row; hostile texts keep every character a document holds
(control characters dropped, the rest U+FFFD) in one table, a bitmap comes
back as a picture in its cell and other bytes as a placeholder; 17 columns
lie on a landscape page, 64 and 100 columns give a table of 63 and a
report.  The command line writes the demo's orders (the office's pipe and
temporary files in private 0700 folders, gone afterwards and after a
signal); it refuses locked and read-only targets, keeps the old file on a
full disk, and with no office on the PATH says what is missing and how to
get it.  Pages are rendered to PNG for a person to look at."""
import fcntl
import glob
import os
import re
import shutil
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile
import time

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
    # (antiword writes a character past U+FFFF as two encoded surrogates)
    anti = subprocess.run(["antiword", "-w", "0", doc], capture_output=True, text=True, errors="replace")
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
    expect("gen_word_docs: cut reports", sorted(l for l in result.stderr.splitlines() if l.startswith("cut:")),
           ["cut: cols100: 超出WORD表格的范围(最多63列), 有 37 列未导出",
            "cut: cols64: 超出WORD表格的范围(最多63列), 有 1 列未导出"])
    hostile(tmp, profile)
    wide(tmp, profile, shots)


def hostile(tmp, profile):
    doc = os.path.join(tmp, "hostile.doc")
    fffd = "\ufffd"
    want = [["case", "text", "bin"], ["control", "控制字符", ""], ["nul", "ab", ""],
            ["nonchar", f"x{fffd}y{fffd}z", ""], ["invalid", f"bad{fffd}|", ""], ["surrogate", f"s{fffd}t", ""],
            ["marks", "|", ""], ["emoji", "😀 é", ""], ["picture", "", ""], ["bytes", "", "[二进制 6 B]"]]
    _, rows = check_doc("hostile.doc", doc, tmp, profile, want)
    html = os.path.join(tmp, "hostile.html")
    root = lxml.html.parse(html).getroot()
    images = [img for img in root.iter("img")]
    expect("hostile.doc: one picture", len(images), 1)
    if images:
        row = next(images[0].iterancestors("tr"))
        expect("hostile.doc: the picture in the picture row", row.findall("td")[0].text_content().strip(), "picture")


def page_size(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    m = re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info)
    return (float(m.group(1)), float(m.group(2))) if m else None


def wide(tmp, profile, shots):
    pdf = office_to(os.path.join(tmp, "wide.doc"), "pdf", tmp, profile)
    size = page_size(pdf)
    expect("wide.doc: landscape", size is not None and size[0] > size[1], True)
    subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", pdf, os.path.join(shots, "word-wide")],
                   check=True)
    narrow = page_size(office_to(os.path.join(tmp, "fixture.doc"), "pdf", tmp, profile))
    expect("fixture.doc: portrait", narrow is not None and narrow[0] < narrow[1], True)
    _, tables = read_tables(office_to(os.path.join(tmp, "wide.doc"), "html", tmp, profile))
    expect("wide.doc: one table of 31 rows", [len(t) for t in tables], [31])
    for name in ("cols64", "cols100"):
        _, tables = read_tables(office_to(os.path.join(tmp, name + ".doc"), "html", tmp, profile))
        expect(f"{name}: one table", len(tables), 1)
        if tables:
            expect(f"{name}: 63 cells in every row", {len(r) for r in tables[0]}, {63})
            expect(f"{name}: last cell kept", tables[0][1][-1], "62")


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

    # No office on the PATH: the message and what to install, exit 1,
    # nothing written.
    env = dict(os.environ, PATH="/nonexistent")
    missing = subprocess.run([KVPUBLIC, "export", "--db", db, "--table", "products", "--format", "doc", "--output",
                              os.path.join(tmp, "none")], capture_output=True, text=True, env=env,
                             stdin=subprocess.DEVNULL)
    expect("no office: exit", missing.returncode, 1)
    lines = missing.stderr.splitlines()
    expect("no office: message, then the hint", len(lines) >= 2 and "本机没有安装WORD！" in lines[-2] and
           "LibreOffice Writer" in lines[-1] and "libreoffice-writer" in lines[-1], True)
    expect("no office: nothing written", os.path.exists(os.path.join(tmp, "none.doc")), False)
    products_and_targets(tmp, db)


def doc_export(db, out, env=None, **kwargs):
    return subprocess.Popen([KVPUBLIC, "export", "--db", db, "--table", "products", "--format", "doc", "--output",
                             out, "--yes"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            stdin=subprocess.DEVNULL, env=env, **kwargs)


def private_folders(uid):
    return glob.glob(f"/tmp/OSL_PIPE_{uid}_kvpublic-*")


def products_and_targets(tmp, db):
    """The products (a picture column) through the command line, with the
    office's private folders watched; locked, read-only and full targets."""
    uid = os.getuid()
    tmpdir = os.path.join(tmp, "own-tmp")
    os.makedirs(tmpdir)
    env = dict(os.environ, TMPDIR=tmpdir)
    before = set(private_folders(uid))
    out = os.path.join(tmp, "products.doc")
    proc = doc_export(db, out, env)
    seen = set()
    while proc.poll() is None:
        for folder in set(private_folders(uid)) - before:
            try:
                st = os.lstat(folder)
            except FileNotFoundError:
                continue
            seen.add((stat.S_IMODE(st.st_mode), st.st_uid, os.path.exists(os.path.join(folder, "office"))))
        for folder in glob.glob(os.path.join(tmpdir, "kvpublic-office-*")):
            try:
                seen.add(("temp", stat.S_IMODE(os.lstat(folder).st_mode)))
            except FileNotFoundError:
                pass
        time.sleep(0.05)
    stdout, stderr = proc.communicate()
    expect(f"products: exit ({stderr})", proc.returncode, 0)
    expect("products: pipe folder 0700 of this user with the pipe", (0o700, uid, True) in seen, True)
    expect("products: temporary folder 0700 under $TMPDIR", ("temp", 0o700) in seen, True)
    expect("products: nothing left in $TMPDIR", os.listdir(tmpdir), [])
    expect("products: pipe folder removed", set(private_folders(uid)) - before, set())
    if os.path.exists(out):
        anti = subprocess.run(["antiword", "-w", "0", out], capture_output=True, text=True)
        expect("products: antiword exit", anti.returncode, 0)

    # A signal in the middle: nothing left behind.
    for sig in (signal.SIGTERM, signal.SIGINT):
        proc = doc_export(db, os.path.join(tmp, "signalled.doc"), env)
        deadline = time.time() + 300
        while not glob.glob(os.path.join(tmpdir, "kvpublic-office-*", "lu*")) and proc.poll() is None \
                and time.time() < deadline:
            time.sleep(0.05)
        proc.send_signal(sig)
        proc.communicate(timeout=120)
        time.sleep(1)
        expect(f"{sig.name}: nothing left in $TMPDIR", os.listdir(tmpdir), [])
        expect(f"{sig.name}: pipe folder removed", set(private_folders(uid)) - before, set())
        expect(f"{sig.name}: no target", os.path.exists(os.path.join(tmp, "signalled.doc")), False)

    # A read-only target and one held by another process are refused at once.
    for case in ("read-only", "locked"):
        target = os.path.join(tmp, f"{case}.doc")
        with open(target, "w") as f:
            f.write("old")
        holder = None
        if case == "read-only":
            os.chmod(target, 0o444)
        else:
            holder = open(target, "r+")
            fcntl.flock(holder, fcntl.LOCK_EX)
        proc = doc_export(db, target)
        stdout, stderr = proc.communicate(timeout=600)
        expect(f"{case}: exit", proc.returncode, 1)
        expect(f"{case}: target named ({stderr!r})", target in stderr, True)
        expect(f"{case}: kept", open(target).read(), "old")
        if holder:
            holder.close()

    # A full disk: the old file stays, the failure is reported.
    mount = os.path.join(tmp, "small")
    os.makedirs(mount)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount], capture_output=True).returncode:
        print("note: no tmpfs could be mounted; the full-disk case is left out")
        return
    try:
        target = os.path.join(mount, "full.doc")
        with open(target, "w") as f:
            f.write("old")
        proc = doc_export(db, target)
        stdout, stderr = proc.communicate(timeout=600)
        expect(f"full disk: exit ({stderr!r})", proc.returncode, 1)
        expect("full disk: stdout", stdout, "")
        expect("full disk: old file kept", open(target).read(), "old")
        expect("full disk: no temporary file", os.listdir(mount), ["full.doc"])
    finally:
        subprocess.run(["umount", mount])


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
