"""Workbook footers read as the grid's footer reads.

The demo's orders are exported with their own footer (a count "共 0 笔", a sum,
"合计 ￥,0.00") and with the grid menu's totals (`--totals`), in the demo's
grouped orders layout and in the default view, as text (the texts the grid
shows), .xls and .xlsx:
- xlrd and openpyxl read every footer cell as a number, with the same number
  format in both workbooks; the totals' label under a shown first column
  has the literal-only format "合计";
- LibreOffice's CSV of each workbook, saved as shown, has in its footer row
  exactly the footer texts of the text file, in order;
- LibreOffice's PDF print of each workbook in the orders layout shows those
  texts and no "###".
The sums, the texts and the labels must match; an average may differ in its
last decimal (see same_texts).
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
import xlrd

from demo_support import check, expect, remove_demo, report, run, run_demo

SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")


def export(args, target):
    result = run(["export"] + args + ["--output", target, "--yes"])
    check(result.returncode == 0 and os.path.exists(target), f"export {args} -> {target}: {result.stderr}")
    return os.path.exists(target)


def text_footer(path):
    """The footer texts of the text file: its last line, split at column gaps."""
    with open(path, "rb") as f:
        lines = [l for l in f.read().decode("gbk").split("\r\n") if l.strip()]
    return lines[-1].split()


def xls_footer(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    row = sheet.nrows - 1
    cells = []
    for c in range(sheet.ncols):
        cell = sheet.cell(row, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY or cell.value == "":
            continue
        fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        cells.append((c, cell.ctype == xlrd.XL_CELL_NUMBER, cell.value, fmt))
    return cells


def xlsx_footer(path):
    sheet = openpyxl.load_workbook(path).worksheets[0]
    row = sheet.max_row
    cells = []
    for cell in sheet[row]:
        if cell.value is None or cell.value == "":
            continue
        cells.append((cell.column - 1, isinstance(cell.value, (int, float)), float(cell.value), cell.number_format))
    return cells


def office_convert(path, fmt, work):
    out_dir = tempfile.mkdtemp(dir=work)
    subprocess.run([SOFFICE, "--headless", f"-env:UserInstallation=file://{work}/profile", "--convert-to", fmt,
                    "--outdir", out_dir, path], capture_output=True, text=True, timeout=600)
    out = os.path.join(out_dir, os.path.splitext(os.path.basename(path))[0] + "." + fmt.split(":")[0])
    check(os.path.exists(out), f"LibreOffice did not convert {path} to {fmt}")
    return out if os.path.exists(out) else None


def office_footer(path, work):
    """The shown texts of the last row of LibreOffice's CSV of the workbook."""
    converted = office_convert(path, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", work)
    if not converted:
        return None
    with open(converted, encoding="utf-8") as f:
        rows = [r for r in csv.reader(f) if any(c.strip() for c in r)]
    return " ".join(c.strip() for c in rows[-1] if c.strip()).split()


def number_of(text):
    try:
        return float(text.replace("￥", "").replace(",", ""))
    except ValueError:
        return None


def same_texts(got, want):
    """The same texts; a number may differ in its last decimal: an average
    such as 216.27499999999952 (648,825 / 3,000 summed in binary) shows as
    216.28 in the grid, which rounds the decimal digits, and as 216.27 in a
    reader that rounds the binary value."""
    if got is None or len(got) != len(want):
        return False
    for g, w in zip(got, want):
        if g == w:
            continue
        a, b = number_of(g), number_of(w)
        if a is None or b is None or "." not in w or abs(a - b) > 10 ** -len(w.split(".")[1]) * 1.01:
            return False
    return True


def check_case(label, args, work, printed):
    base = os.path.join(work, label)
    if not all(export(args + ["--format", fmt], f"{base}.{fmt}") for fmt in ("txt", "xls", "xlsx")):
        return
    shown = text_footer(base + ".txt")
    xls = xls_footer(base + ".xls")
    xlsx = xlsx_footer(base + ".xlsx")
    check(xls and all(number for _, number, _, _ in xls), f"{label}: .xls footer cells not all numbers: {xls}")
    expect(f"{label}: footer cells of .xlsx and .xls", [(c, n, float(v), f) for c, n, v, f in xlsx],
           [(c, n, float(v), f) for c, n, v, f in xls])
    if "合计" in shown[:1] and xls and xls[0][0] == 0:
        expect(f"{label}: the label's number format", xls[0][3], '"合计"')
    check(all("#" not in t for t in shown), f"{label}: the grid's footer is cut: {shown}")
    if not SOFFICE:
        print("NOTICE: LibreOffice is not installed; its checks were skipped")
        return
    for ext in ("xls", "xlsx"):
        footer = office_footer(f"{base}.{ext}", work)
        check(same_texts(footer, shown), f"{label}: LibreOffice's footer of the .{ext}: {footer}, the grid's {shown}")
        if printed and shutil.which("pdftotext"):
            pdf = office_convert(f"{base}.{ext}", "pdf", work)
            if pdf:
                text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
                check("###" not in text, f"{label}: LibreOffice's print of the .{ext} shows ###")
                words = text.split()
                missing = [t for t in shown if t not in words and not any(same_texts([w], [t]) for w in words)]
                expect(f"{label}: footer texts in the print of the .{ext}", missing, [])
    print(f"{label}: footer {' | '.join(shown)}")


def main():
    made = run_demo("kv_footers_")
    if not made:
        return report("")
    folder, _ = made
    work = tempfile.mkdtemp(prefix="kv_footers_work_")
    try:
        shop = os.path.join(folder, "shop.db")
        orders = ["--db", shop, "--table", "orders", "--layout", os.path.join(folder, "orders.layout.json")]
        check_case("layout", orders, work, True)
        check_case("layout-totals", orders + ["--totals"], work, True)
        check_case("default-totals", ["--db", shop, "--table", "orders", "--totals"], work, True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        remove_demo(folder)
    return report("workbook footers read as the grid's footers")


if __name__ == "__main__":
    sys.exit(main())
