"""Input that tries to break out of its place, read back by independent
readers: a font name from a layout that closes the page's STYLE element and
opens a script (lxml finds no script element in the page, nor in the page the
XML document's stylesheet makes, and the font name reaches the style rules
whole), and a text longer than a workbook cell holds (xlrd reads its first
32,767 characters; the command exits 1 and says how many texts were cut)."""
import json
import os
import subprocess
import sys
import tempfile

import lxml.etree
import lxml.html
import xlrd

KVPUBLIC = os.environ["KVPUBLIC"]
FAILURES = []
HOSTILE = "x'}</STYLE><script>alert(5)</script><STYLE>{"


def expect(label, got, want):
    if got != want:
        FAILURES.append(f"{label}: got {got!r}, expected {want!r}")


def run(*args):
    return subprocess.run([KVPUBLIC, *args], capture_output=True, stdin=subprocess.DEVNULL)


def scripts(tree):
    return tree.xpath("//*[translate(local-name(), 'SCRIPT', 'script') = 'script']")


def style_text(tree):
    return "".join(e.text or "" for e in tree.xpath("//*[translate(local-name(), 'STYLE', 'style') = 'style']"))


def hostile_font(folder):
    csv = os.path.join(folder, "t.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("id,name\n1,甲\n2,乙\n")
    layout = os.path.join(folder, "hostile.json")
    with open(layout, "w", encoding="utf-8") as f:
        json.dump({"styles": {"evil": {"font": {"name": HOSTILE}}}, "viewStyles": {"content": "evil"}}, f)
    for fmt in ("html", "xml"):
        out = os.path.join(folder, "page." + fmt)
        result = run("export", "--csv", csv, "--layout", layout, "--format", fmt, "--output", out, "--yes")
        expect(f"{fmt}: exit code", result.returncode, 0)
        if result.returncode != 0:
            FAILURES.append(result.stderr.decode())
            continue
        if fmt == "html":
            page = lxml.html.parse(out)
        else:
            document = lxml.etree.parse(out)
            xslt = lxml.etree.XSLT(lxml.etree.parse(os.path.join(folder, "page.xsl")))
            page = lxml.html.fromstring(str(xslt(document)).encode("utf-8"))
        expect(f"{fmt}: script elements", len(scripts(page)), 0)
        css = style_text(page)
        # The escaped name is one CSS string or identifier: the rule goes on.
        expect(f"{fmt}: the name escaped for CSS", "x\\27 \\7D \\3C \\2F STYLE\\3E \\3C script\\3E" in css, True)
        expect(f"{fmt}: the name did not end the style sheet", "</STYLE" in css.upper(), False)


def long_text(folder):
    csv = os.path.join(folder, "long.csv")
    text = "长" * 32760 + "x" * 8  # 32,768 characters
    with open(csv, "w", encoding="utf-8") as f:
        f.write("id,text\n1," + text + "\n2,short\n")
    out = os.path.join(folder, "long.xls")
    result = run("export", "--csv", csv, "--format", "xls", "--output", out, "--yes")
    expect("long text: exit code", result.returncode, 1)
    expect("long text: reported", "有 1 个单元格的文本超过32767个字符" in result.stderr.decode(), True)
    book = xlrd.open_workbook(out, logfile=open(os.devnull, "w"))
    sheet = book.sheet_by_index(0)
    cells = [sheet.cell_value(r, c) for r in range(sheet.nrows) for c in range(sheet.ncols)]
    longest = max((v for v in cells if isinstance(v, str)), key=len)
    expect("long text: length in the workbook", len(longest), 32767)
    expect("long text: its beginning kept", longest == text[:32767], True)
    expect("long text: the short text", "short" in cells, True)


def main():
    with tempfile.TemporaryDirectory() as folder:
        hostile_font(folder)
        long_text(folder)
    for failure in FAILURES:
        print("FAIL:", failure)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
