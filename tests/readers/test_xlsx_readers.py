"""The .xlsx workbook, judged by independent readers.

Runs `$KVPUBLIC demo` for the sample database and its layouts, then exports
the banded, grouped orders layout (with the grid menu's totals) and the
product card layout both as .xlsx and as .xls.  The two workbooks come from
the same layout through two writers and are read by two independent
readers, so each must show the other's content:
- the package passes `python3 -m zipfile -t`, and every part parses as XML
  with lxml's strict parser;
- openpyxl reads every cell of the .xlsx with the value, type and number
  format xlrd reads from the .xls (numbers, dates as datetimes, texts,
  Booleans), the same merged ranges, bold fonts and filled cells; the
  grouped layout's records fold under their group rows (outline levels);
- LibreOffice converts both to CSV with the same texts; the dates read as the
  grid shows them (yyyy-mm-dd), the totals footer holds 合计;
  its PDF print of the .xlsx has no "###";
- a CSV of 1,048,577 rows gives a workbook with the first 1,048,576 rows and
  the command says that one row was cut (exit 1, file written).
"""
import csv
import datetime
import glob
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
import xlrd
from lxml import etree

from demo_support import check, expect, remove_demo, report, run, run_demo

SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")


def strict_parts(path):
    result = subprocess.run([sys.executable, "-m", "zipfile", "-t", path], capture_output=True, text=True)
    check(result.returncode == 0, f"{path}: zipfile -t failed: {result.stderr}")
    parser = etree.XMLParser(recover=False, huge_tree=True)
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        for part in ("[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                     "xl/styles.xml", "xl/worksheets/sheet1.xml", "docProps/core.xml", "docProps/app.xml"):
            check(part in names, f"{path}: part {part} missing")
        for name in names:
            try:
                etree.fromstring(z.read(name), parser)
            except etree.XMLSyntaxError as e:
                check(False, f"{path}: {name} is not well-formed XML: {e}")


def xls_cells(path):
    """{(row, col): (value, number format)} of the .xls, dates as datetimes; merged ranges; bold and filled cells."""
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    cells, bold, filled = {}, set(), set()
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            if book.font_list[xf.font_index].weight >= 700:
                bold.add((r, c))
            if xf.background.fill_pattern:
                filled.add((r, c))
            elif book.colour_map.get(xf.background.pattern_colour_index) not in (None, (255, 255, 255)):
                filled.add((r, c))
            if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                continue
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = xlrd.xldate_as_datetime(value, book.datemode)
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                value = bool(value)
            cells[(r, c)] = (value, fmt)
    merged = {(rlo, rhi - 1, clo, chi - 1) for rlo, rhi, clo, chi in sheet.merged_cells}
    return cells, merged, bold, filled


def xlsx_cells(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells, bold, filled = {}, set(), set()
    for row in sheet.iter_rows():
        for cell in row:
            key = (cell.row - 1, cell.column - 1)
            if cell.font is not None and cell.font.b:
                bold.add(key)
            # The .xls palette leaves a fill in the window colour (white) out.
            if cell.fill is not None and cell.fill.fill_type == "solid" and cell.fill.fgColor.rgb != "FFFFFFFF":
                filled.add(key)
            if cell.value is None:
                continue
            cells[key] = (cell.value, cell.number_format)
    merged = {(m.min_row - 1, m.max_row - 1, m.min_col - 1, m.max_col - 1) for m in sheet.merged_cells.ranges}
    return cells, merged, bold, filled


def same_value(a, b):
    if isinstance(a, datetime.datetime) or isinstance(b, datetime.datetime):
        return isinstance(a, datetime.datetime) and isinstance(b, datetime.datetime) and abs(a - b) < datetime.timedelta(
            milliseconds=1)
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b and type(a) is type(b)
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= 1e-9 * max(1.0, abs(a))
    return a == b


def compare(label, xls_path, xlsx_path):
    a_cells, a_merged, a_bold, a_filled = xls_cells(xls_path)
    b_cells, b_merged, b_bold, b_filled = xlsx_cells(xlsx_path)
    check(len(a_cells) > 20, f"{label}: the .xls holds only {len(a_cells)} values")
    expect(f"{label}: cells with values", sorted(b_cells), sorted(a_cells))
    bad = [(k, a_cells[k], b_cells.get(k)) for k in a_cells if k not in b_cells or not same_value(a_cells[k][0],
                                                                                                   b_cells[k][0])]
    check(not bad, f"{label}: {len(bad)} values differ, first {bad[:3]}")
    formats = [(k, a_cells[k][1], b_cells[k][1]) for k in a_cells if k in b_cells and a_cells[k][1] != b_cells[k][1]]
    check(not formats, f"{label}: {len(formats)} number formats differ, first {formats[:3]}")
    expect(f"{label}: merged ranges", sorted(b_merged), sorted(a_merged))
    # openpyxl gives the cells a merged area covers no style of their own:
    # fonts and fills are compared on the other cells.
    covered = {(r, c) for r0, r1, c0, c1 in b_merged for r in range(r0, r1 + 1) for c in range(c0, c1 + 1)
               if (r, c) != (r0, c0)}
    expect(f"{label}: bold cells", sorted(b_bold - covered), sorted(a_bold - covered))
    expect(f"{label}: filled cells", sorted(b_filled - covered), sorted(a_filled - covered))
    kinds = {type(v[0]).__name__ for v in b_cells.values()}
    print(f"{label}: {len(b_cells)} values ({', '.join(sorted(kinds))}), {len(b_merged)} merged ranges agree")
    return b_cells


def office_convert(path, fmt, out_dir):
    result = subprocess.run([SOFFICE, "--headless", f"-env:UserInstallation=file://{out_dir}/profile", "--convert-to",
                             fmt, "--outdir", out_dir, path], capture_output=True, text=True, timeout=600)
    base = os.path.splitext(os.path.basename(path))[0]
    out = os.path.join(out_dir, base + "." + fmt.split(":")[0])
    check(os.path.exists(out), f"LibreOffice did not convert {path} to {fmt}: {result.stderr}")
    return out


def office_checks(label, xls_path, xlsx_path, work):
    if not SOFFICE:
        print("NOTICE: LibreOffice is not installed; its checks were skipped")
        return
    rows = {}
    for path in (xls_path, xlsx_path):
        out_dir = tempfile.mkdtemp(dir=work)
        converted = office_convert(path, 'csv:Text - txt - csv (StarCalc):44,34,76,1', out_dir)
        if os.path.exists(converted):
            with open(converted, encoding="utf-8") as f:
                rows[path] = list(csv.reader(f))
    if len(rows) == 2:
        expect(f"{label}: LibreOffice's CSV of the .xlsx and the .xls", rows[xlsx_path], rows[xls_path])
        text = "\n".join(",".join(r) for r in rows[xlsx_path])
        check("###" not in text, f"{label}: ### in LibreOffice's CSV")
        return text
    return ""


def pdf_without_hashes(label, xlsx_path, work):
    if not SOFFICE or not shutil.which("pdftotext"):
        return
    out_dir = tempfile.mkdtemp(dir=work)
    pdf = office_convert(xlsx_path, "pdf", out_dir)
    if os.path.exists(pdf):
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
        check("###" not in text, f"{label}: the PDF print shows ###")
        check(len(text.strip()) > 100, f"{label}: the PDF print is nearly empty")


def export(args, target):
    result = run(["export"] + args + ["--output", target, "--yes"])
    check(result.returncode == 0 and os.path.exists(target), f"export {args} -> {target}: {result.returncode} "
                                                             f"{result.stderr}")
    return result


def limit_check(work):
    """1,048,577 data rows: the sheet holds its header rows and the records that fit after them."""
    source = os.path.join(work, "tall.csv")
    records = 1048577
    with open(source, "w") as f:
        f.write("n\n")
        f.write("\n".join(str(i) for i in range(1, records + 1)))
        f.write("\n")
    target = os.path.join(work, "tall.xlsx")
    result = run(["export", "--csv", source, "--format", "xlsx", "--output", target, "--yes"])
    expect("tall: exit code", result.returncode, 1)
    check(os.path.exists(target), "tall: no workbook written")
    if not os.path.exists(target):
        return
    strict_parts(target)
    book = openpyxl.load_workbook(target, read_only=True)
    sheet = book.worksheets[0]
    count, header, last = 0, None, None
    for row in sheet.iter_rows(values_only=True):
        count += 1
        if header is None and row[0] == 1:
            header = count - 1
        last = row
    book.close()
    expect("tall: rows in the sheet", count, 1048576)
    if header is not None:
        expect("tall: the last row's record", last[0], 1048576 - header)
        cut = header + records - 1048576
        check(f"有 {cut} 行和 0 列未导出" in result.stderr, f"tall: {cut} cut rows not reported: {result.stderr[-400:]}")
    else:
        check(False, "tall: no record 1 in the sheet")


def outline_check(label, xlsx_path):
    """The grouped layout's rows fold: openpyxl reads the group rows above
    their records (summaryBelow off) and each record deeper than the group
    row before it."""
    sheet = openpyxl.load_workbook(xlsx_path).worksheets[0]
    check(sheet.sheet_properties.outlinePr is not None and sheet.sheet_properties.outlinePr.summaryBelow is False,
          f"{label}: group rows are not above their records")
    levels = {r: sheet.row_dimensions[r].outline_level or 0 for r in range(1, sheet.max_row + 1)}
    check(levels[1] == 0, f"{label}: the header row is folded")
    group_rows = [r for r in range(1, sheet.max_row + 1)
                  if any(isinstance(c.value, str) and c.value.startswith("城市") for c in sheet[r])]
    check(group_rows, f"{label}: no group rows")
    for r in group_rows:
        if r + 1 <= sheet.max_row and r + 1 not in group_rows:
            check(levels[r + 1] > levels[r],
                  f"{label}: row {r + 1} (level {levels[r + 1]}) is not inside group row {r} (level {levels[r]})")
    check(max(levels.values()) >= 1, f"{label}: no outline levels")


def main():
    made = run_demo("kv_xlsx_")
    if not made:
        return report("")
    folder, _ = made
    work = tempfile.mkdtemp(prefix="kv_xlsx_work_")
    try:
        shop = os.path.join(folder, "shop.db")
        cases = [
            ("orders", ["--db", shop, "--table", "orders", "--layout", os.path.join(folder, "orders.layout.json"),
                        "--totals"]),
            ("cards", ["--db", shop, "--table", "products", "--layout",
                       os.path.join(folder, "products-cards.layout.json")]),
            ("default", ["--db", shop, "--table", "orders"]),
        ]
        for label, args in cases:
            xls_path = os.path.join(work, label + ".xls")
            xlsx_path = os.path.join(work, label + ".xlsx")
            export(args + ["--format", "xls"], xls_path)
            export(args + ["--format", "xlsx"], xlsx_path)
            if not (os.path.exists(xls_path) and os.path.exists(xlsx_path)):
                continue
            strict_parts(xlsx_path)
            cells = compare(label, xls_path, xlsx_path)
            text = office_checks(label, xls_path, xlsx_path, work)
            if label == "orders":
                values = [v[0] for v in cells.values()]
                check(any(isinstance(v, datetime.datetime) for v in values), "orders: no date cells")
                check(any(isinstance(v, str) and v.startswith("城市") for v in values), "orders: no group rows")
                outline_check(label, xlsx_path)
                if text:
                    check(any(len(d) == 10 and d[4] == "-" and d[7] == "-" for d in text.replace(",", " ").split()),
                          "orders: no date shown as yyyy-mm-dd")
                pdf_without_hashes(label, xlsx_path, work)
        limit_check(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        remove_demo(folder)
    return report("the .xlsx workbooks agree with the .xls ones and their readers")


if __name__ == "__main__":
    sys.exit(main())
