"""Excel workbooks written through the workbook provider, judged by olefile,
xlrd (with formatting information) and LibreOffice (CSV for values, flat ODS
for merged areas, fonts, fills, borders and number formats).

The generator gen_xls_workbooks writes the workbooks and a manifest of what
was put into them; every expectation below is derived from that manifest or
from the documented rules of the format, never from the writer's output.
"""
import csv
import datetime
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import olefile
import xlrd
from lxml import etree

failures = []

# The workbook's currency format: the engine's (symbol, thousands, two
# decimals, minus after the symbol) in the workbook's syntax.
CURRENCY_FORMAT = '"\uffe5"#,##0.00;"\uffe5"-#,##0.00'


def check(condition, message):
    if not condition:
        failures.append(message)
        if len(failures) <= 60:
            print("FAIL:", message)


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def rgb(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (1, 3, 5))


BORDER_STYLE = {0: 0, 1: 1, 2: 2}  # width -> line style; 3 and more: thick (5)


def border_style(side):
    if side["default"] or side["width"] <= 0:
        return 0
    return BORDER_STYLE.get(side["width"], 5)


def excel_to_datetime_lo(serial):
    # LibreOffice counts from 1899-12-30 without the 1900 leap day.
    return datetime.datetime(1899, 12, 30) + datetime.timedelta(days=serial)


def cut_error(book):
    rows, cols = max(0, book["rows"] - 65536), max(0, book["cols"] - 256)
    parts = []
    if rows or cols:
        parts.append("超出MS Excel工作表的范围, 有 %d 行和 %d 列未导出" % (rows, cols))
    if book["texts_cut"]:
        parts.append("有 %d 个单元格的文本超过32767个字符, 只导出了前32767个字符" % book["texts_cut"])
    return "; ".join(parts) or None


def tall_value(r, c):
    """The values the generator puts into row r of the 70,000-row book."""
    if c == 0:
        return ("number", r, 0)
    if c == 1:
        return ("number", r * 0.25, 0)
    if c == 2:
        return ("number", 40000 + r % 3000, 14)
    if c == 3:
        return ("text", "row %d" % r, 0)
    if c == 4:
        return ("text", "单数" if r % 2 else "双数", 0)
    return ("number", r + c / 10.0, 0)


def expected_cells(book):
    if book.get("pattern") == "tall":
        for r in range(min(book["rows"], 65536)):
            for c in range(8):
                kind, value, fmt = tall_value(r, c)
                yield {"r": r, "c": c, "kind": kind, "value": value, "format": fmt}
    else:
        yield from book["cells"]


# ---------------------------------------------------------------- olefile

def check_container(path, book):
    name = os.path.basename(path)
    data = open(path, "rb").read()
    size = book["stream_size"]
    check(olefile.isOleFile(path), name + ": not a compound document")
    ole = olefile.OleFileIO(path)
    check(ole.listdir() == [["Workbook"]], name + ": streams %r" % ole.listdir())
    check(ole.get_size("Workbook") == size, name + ": directory size %d, computed %d" % (ole.get_size("Workbook"), size))
    stream = ole.openstream("Workbook").read()
    check(len(stream) == size, name + ": stream has %d bytes, computed %d" % (len(stream), size))
    # The header region: 2048 bytes for a small stream, else header,
    # directory, FAT and DIFAT sectors.
    fat_sectors, difat_sectors = struct.unpack_from("<I", data, 44)[0], struct.unpack_from("<I", data, 72)[0]
    region = 2048 if size < 4096 else 512 * (fat_sectors + difat_sectors + 2)
    # The stream follows the header region; zeros fill its last sector, so
    # that the file is whole sectors and every declared sector is in it.
    padded = (size + 511) // 512 * 512
    check(len(data) - region == padded, name + ": %d bytes after the header region, want %d" % (len(data) - region, padded))
    check(len(data) % 512 == 0, name + ": %d bytes, not whole sectors" % len(data))
    check(data[region:region + size] == stream, name + ": stream bytes are not the bytes after the header region")
    check(data[region + size:] == bytes(padded - size), name + ": the last sector is not padded with zeros")
    ole.close()
    return difat_sectors


# ---------------------------------------------------------------- xlrd

def check_xlrd(path, book):
    name = os.path.basename(path)
    log = io.StringIO()
    wb = xlrd.open_workbook(path, formatting_info=True, logfile=log)
    # xlrd warns about a malformed container (a size past the end of the file).
    check(log.getvalue() == "", name + ": xlrd says %r" % log.getvalue()[:200])
    # The currency format the cells use is spelled out with the currency
    # symbol; the built-in date formats are left to the reader.
    if any(c["format"] == 7 for c in book["cells"]):
        fmt = wb.format_map.get(7)
        check(fmt is not None and fmt.format_str == CURRENCY_FORMAT,
              name + ": format 7 is %r, want %r" % (fmt and fmt.format_str, CURRENCY_FORMAT))
    check(wb.sheet_names() == [os.path.splitext(name)[0]], name + ": sheet names %r" % wb.sheet_names())
    sh = wb.sheet_by_index(0)
    check(sh.nrows == min(book["rows"], 65536), name + ": %d rows" % sh.nrows)
    check(sh.ncols == min(book["cols"], 256), name + ": %d columns" % sh.ncols)
    for cell in expected_cells(book):
        r, c = cell["r"], cell["c"]
        where = "%s (%d,%d)" % (name, r, c)
        got = sh.cell(r, c)
        xf = wb.xf_list[sh.cell_xf_index(r, c)]
        check(xf.format_key == cell["format"], where + ": number format %d, want %d" % (xf.format_key, cell["format"]))
        if cell["kind"] == "number":
            want_type = xlrd.XL_CELL_DATE if cell["format"] in (14, 21, 22) else xlrd.XL_CELL_NUMBER
            check(got.ctype == want_type and close(got.value, cell["value"]),
                  where + ": %r %r, want %r" % (got.ctype, got.value, cell["value"]))
        elif cell["kind"] == "text":
            check(got.ctype == xlrd.XL_CELL_TEXT and got.value == cell["value"],
                  where + ": text %r... (%d), want %r... (%d)" % (got.value[:20], len(str(got.value)),
                                                                    cell["value"][:20], len(cell["value"])))
        elif cell["kind"] == "bool":
            check(got.ctype == xlrd.XL_CELL_BOOLEAN and got.value == int(cell["value"]), where + ": %r" % got)
        else:
            check(got.ctype == xlrd.XL_CELL_BLANK, where + ": %r, want blank" % got)
    window = book.get("window")
    for st in book["styles"]:
        r, c = st["r"], st["c"]
        where = "%s style (%d,%d)" % (name, r, c)
        xf = wb.xf_list[sh.cell_xf_index(r, c)]
        font = wb.font_list[xf.font_index]
        check(font.name == st["font"], where + ": font %r" % font.name)
        check(font.height == st["size"] * 20, where + ": height %d" % font.height)
        check(font.weight == (700 if st["bold"] else 400), where + ": weight %d" % font.weight)
        check(bool(font.italic) == st["italic"], where + ": italic")
        check(bool(font.underline_type) == st["underline"], where + ": underline")
        check(bool(font.struck_out) == st["strike"], where + ": strike-out")
        want_colour = None if st["font_color"] == "#000000" else rgb(st["font_color"])
        check(wb.colour_map.get(font.colour_index) == want_colour,
              where + ": font colour %r, want %r" % (wb.colour_map.get(font.colour_index), want_colour))
        check(xf.alignment.hor_align == st["align"] + 1 and xf.alignment.text_wrapped == 1
              and xf.alignment.vert_align == 0, where + ": alignment")
        filled = st["brush"] != 0 and st["fill"] != window
        check(xf.background.fill_pattern == (1 if filled else 0), where + ": fill pattern %d" % xf.background.fill_pattern)
        if filled:
            got = wb.colour_map.get(xf.background.pattern_colour_index)
            check(got == rgb(st["fill"]), where + ": fill %r, want %s" % (got, st["fill"]))
        for side, (style_attr, colour_attr) in zip(st["borders"], [("left_line_style", "left_colour_index"),
                                                                   ("top_line_style", "top_colour_index"),
                                                                   ("right_line_style", "right_colour_index"),
                                                                   ("bottom_line_style", "bottom_colour_index")]):
            want = border_style(side)
            check(getattr(xf.border, style_attr) == want, where + ": %s %d, want %d" % (
                style_attr, getattr(xf.border, style_attr), want))
            if want:
                got = wb.colour_map.get(getattr(xf.border, colour_attr))
                want_colour = None if side["color"] == "#000000" else rgb(side["color"])
                check(got == want_colour, where + ": %s %r, want %r" % (colour_attr, got, want_colour))
    merged = sorted((r1, r2 + 1, c1, c2 + 1) for r1, r2, c1, c2 in book["merged"])
    check(sorted(sh.merged_cells) == merged, name + ": %d merged ranges, want %d" % (len(sh.merged_cells), len(merged)))
    for col, px in book["col_widths"].items():
        col = int(col)
        if col < 256:
            info = sh.colinfo_map.get(col)
            check(info is not None and info.width == round(px * 36.6), name + ": column %d width" % col)
    for row, px in book["row_heights"].items():
        info = sh.rowinfo_map.get(int(row))
        check(info is not None and info.height == round(px * 20 / 1.325), name + ": row %s height" % row)


# ---------------------------------------------------------------- LibreOffice

def soffice(args, outdir, profile):
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to"] + args +
                   ["--outdir", outdir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)


def parse_lo_date(text):
    for fmt in ("%m/%d/%Y %H:%M:%S", "%m/%d/%Y", "%I:%M:%S %p", "%H:%M:%S"):
        try:
            return datetime.datetime.strptime(text, fmt)
        except ValueError:
            pass
    return None


def check_csv(path, book):
    name = os.path.basename(path)
    rows = list(csv.reader(open(path, encoding="utf-8", newline="")))
    # The CSV ends with the last row that holds a value.
    last = max(c["r"] for c in expected_cells(book) if c["kind"] != "blank")
    check(len(rows) == last + 1, name + ": %d CSV rows, want %d" % (len(rows), last + 1))
    for cell in expected_cells(book):
        r, c = cell["r"], cell["c"]
        where = "%s CSV (%d,%d)" % (name, r, c)
        text = rows[r][c] if r < len(rows) and c < len(rows[r]) else ""
        if cell["kind"] == "number" and cell["format"] in (14, 21, 22):
            got = parse_lo_date(text)
            want = excel_to_datetime_lo(cell["value"])
            if cell["format"] == 21:
                want = want.replace(year=1900, month=1, day=1)
                got = got and got.replace(year=1900, month=1, day=1)
            check(got == want, where + ": %r, want %s" % (text, want))
        elif cell["kind"] == "number":
            try:
                check(close(float(text), cell["value"]), where + ": %r, want %r" % (text, cell["value"]))
            except ValueError:
                check(False, where + ": %r is not a number" % text)
        elif cell["kind"] == "text":
            check(text == cell["value"], where + ": %r... (%d), want %r... (%d)" % (
                text[:20], len(text), cell["value"][:20], len(cell["value"])))
        elif cell["kind"] == "bool":
            check(text in (("1", "TRUE") if cell["value"] else ("0", "FALSE")), where + ": %r" % text)
        else:
            check(text == "", where + ": %r, want empty" % text)
    if book["cols"] > 256:
        check(max(len(r) for r in rows) == 256, name + ": CSV has %d columns" % max(len(r) for r in rows))


NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "number": "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


def check_fods(path, book):
    name = os.path.basename(path)
    doc = etree.parse(path)
    # Cell styles: all their properties in one dict; data styles by kind.
    styles, data_kinds = {}, {}
    for st in doc.iter(q("style", "style")):
        if st.get(q("style", "family")) != "table-cell":
            continue
        props = {"data-style": st.get(q("style", "data-style-name"))}
        for child in st:
            for k, v in child.attrib.items():
                props[etree.QName(k).localname] = v
        styles[st.get(q("style", "name"))] = props
    for kind in ("date-style", "time-style", "currency-style", "number-style"):
        for ds in doc.iter(q("number", kind)):
            hours = ds.find(q("number", "hours")) is not None
            data_kinds[ds.get(q("style", "name"))] = (kind, hours)
    # The grid: style name and spans per cell.
    grid = {}
    want_rows, want_cols = min(book["rows"], 65536), min(book["cols"], 256)
    r = 0
    for row in doc.iter(q("table", "table-row")):
        if r >= want_rows:
            break
        repeat_rows = int(row.get(q("table", "number-rows-repeated"), "1"))
        c = 0
        cells = []
        for cell in row:
            if cell.tag not in (q("table", "table-cell"), q("table", "covered-table-cell")):
                continue
            n = int(cell.get(q("table", "number-columns-repeated"), "1"))
            for _ in range(min(n, want_cols + 1 - c)):
                cells.append((c, cell))
                c += 1
            if c > want_cols:
                break
        for k in range(min(repeat_rows, want_rows - r)):
            for c, cell in cells:
                grid[(r + k, c)] = cell
        r += repeat_rows
    # Merged areas: spans of the top-left cells, covered cells inside.
    for r1, r2, c1, c2 in book["merged"]:
        cell = grid.get((r1, c1))
        where = "%s LO merge (%d,%d)" % (name, r1, c1)
        check(cell is not None and cell.tag == q("table", "table-cell")
              and int(cell.get(q("table", "number-rows-spanned"), "1")) == r2 - r1 + 1
              and int(cell.get(q("table", "number-columns-spanned"), "1")) == c2 - c1 + 1, where + ": spans")
        if r2 > r1 or c2 > c1:
            inner = grid.get((r2, c2))
            check(inner is not None and inner.tag == q("table", "covered-table-cell"), where + ": covered cells")
    spans = sum(1 for cell in grid.values() if cell.get(q("table", "number-rows-spanned"))
                or cell.get(q("table", "number-columns-spanned")))
    check(spans == len(book["merged"]), name + ": LO sees %d merged areas, want %d" % (spans, len(book["merged"])))
    # Number formats.  LibreOffice knows the built-in date and time formats
    # and applies the currency format (7) that the FORMAT record spells out:
    # the cell keeps its number and shows the currency symbol.
    for cell in book["cells"]:
        where = "%s LO (%d,%d)" % (name, cell["r"], cell["c"])
        node = grid.get((cell["r"], cell["c"]))
        props = styles.get(node.get(q("table", "style-name")), {}) if node is not None else {}
        kind = data_kinds.get(props.get("data-style"), ("number-style", False))
        if cell["format"] == 7:
            check(node is not None and node.get(q("office", "value-type")) in ("float", "currency")
                  and close(float(node.get(q("office", "value"))), cell["value"]), where + ": currency value")
            shown = "".join(node.itertext()).strip() if node is not None else ""
            want = "\uffe5" + ("-" if cell["value"] < 0 else "") + "{:,.2f}".format(abs(cell["value"]))
            check(shown == want, where + ": shows %r, want %r" % (shown, want))
            continue
        want = {0: ("number-style",), 14: ("date-style", False), 22: ("date-style", True), 21: ("time-style",),
                7: ("currency-style",)}[cell["format"]]
        check(kind[:len(want)] == want, where + ": data style %r, want %r" % (kind, want))
    # Fonts, fills, borders, alignment.
    window = book.get("window")
    for st in book["styles"]:
        where = "%s LO style (%d,%d)" % (name, st["r"], st["c"])
        node = grid.get((st["r"], st["c"]))
        p = styles.get(node.get(q("table", "style-name")), {}) if node is not None else {}
        check(p.get("font-name") == st["font"], where + ": font %r" % p.get("font-name"))
        check(p.get("font-size") == "%dpt" % st["size"], where + ": size %r" % p.get("font-size"))
        check(p.get("font-weight") == ("bold" if st["bold"] else "normal"), where + ": weight")
        check(p.get("font-style") == ("italic" if st["italic"] else "normal"), where + ": italic")
        check((p.get("text-underline-style", "none") != "none") == st["underline"], where + ": underline")
        check((p.get("text-line-through-style", "none") != "none") == st["strike"], where + ": strike-out")
        if st["font_color"] == "#000000":
            check(p.get("use-window-font-color") == "true" or p.get("color") == "#000000", where + ": automatic colour")
        else:
            check(p.get("color") == st["font_color"], where + ": colour %r" % p.get("color"))
        check(p.get("text-align") == ("start", "center", "end")[st["align"]], where + ": align %r" % p.get("text-align"))
        check(p.get("wrap-option") == "wrap" and p.get("vertical-align") == "top", where + ": wrap and top")
        filled = st["brush"] != 0 and st["fill"] != window
        check(p.get("background-color") == (st["fill"] if filled else "transparent"),
              where + ": fill %r" % p.get("background-color"))
        for side, attr in zip(st["borders"], ("border-left", "border-top", "border-right", "border-bottom")):
            value = p.get(attr, p.get("border", "none"))
            want = border_style(side)
            if want == 0:
                check(value == "none", where + ": %s %r" % (attr, value))
                continue
            parts = value.split()
            width = float(parts[0][:-2]) if parts and parts[0].endswith("pt") else -1
            band = (0, 1.0) if want == 1 else (1.0, 2.0) if want == 2 else (2.0, 10.0)
            check(len(parts) == 3 and parts[1] == "solid" and band[0] <= width < band[1] and parts[2] == side["color"],
                  where + ": %s %r for width %d" % (attr, value, side["width"]))


def main():
    gen = os.path.join(os.environ["KV_READER_GEN_DIR"], "gen_xls_workbooks")
    tmp = tempfile.mkdtemp(prefix="kv_xls_readers_")
    try:
        subprocess.run([gen, tmp], check=True)
        manifest = json.load(open(os.path.join(tmp, "manifest.json"), encoding="utf-8"))
        for b in manifest:
            check(b["error"] == cut_error(b), "%s: Finish said %r, want %r" % (b["file"], b["error"], cut_error(b)))

        for b in manifest:
            path = os.path.join(tmp, b["file"])
            difat = check_container(path, b)
            if b["file"] == "rows70000.xls":
                check(b["stream_size"] > 7 * 1024 * 1024 and difat >= 1,
                      "rows70000.xls: stream of %d bytes uses %d DIFAT sectors" % (b["stream_size"], difat))
            check_xlrd(path, b)

        out, profile = os.path.join(tmp, "csv"), os.path.join(tmp, "profile")
        files = [os.path.join(tmp, b["file"]) for b in manifest]
        soffice(["csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false"] + files, out, profile)
        fods_books = [b for b in manifest if b.get("pattern") != "tall"]
        soffice(["fods"] + [os.path.join(tmp, b["file"]) for b in fods_books], out, profile)
        for b in manifest:
            stem = os.path.splitext(b["file"])[0]
            csv_path = os.path.join(out, stem + ".csv")
            check(os.path.exists(csv_path), "LibreOffice wrote no CSV for " + b["file"])
            if os.path.exists(csv_path):
                check_csv(csv_path, b)
        for b in fods_books:
            fods_path = os.path.join(out, os.path.splitext(b["file"])[0] + ".fods")
            check(os.path.exists(fods_path), "LibreOffice wrote no flat ODS for " + b["file"])
            if os.path.exists(fods_path):
                check_fods(fods_path, b)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("all workbooks read as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
