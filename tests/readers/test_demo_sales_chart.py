"""The demo's sales chart, judged by independent readers.

Runs `$KVPUBLIC demo` and computes sales by city from the sample database
with sqlite3 (the GROUP BY query the demo draws).  The layout
sales-chart.layout.json shows it as a column chart of two series.
- sales-chart.xls with xlrd: the header row "Category" and the series'
  captions, filled with the button-face colour, then one row per city in
  the query's order with its two sums; every cell with thin black borders;
- sales-chart.html with lxml: one img whose file in sales-chart.images is a
  BMP at the layout's size; the pixels of each series' colour are in
  proportion to the series' total (a column's area is its value times the
  common column width);
- a headless Chromium screenshot of the page: the picture is loaded (both
  series colours show in it); saved in $KV_SCREENSHOT_DIR when set.
"""
import json
import os
import sqlite3
import sys
from urllib.parse import unquote

import lxml.html
import xlrd

from demo_support import exit_code, bmp_pixels, check, expect, remove_demo, report, run_demo, screenshot, screenshot_folder

QUERY = ("SELECT city, SUM(amount) AS sales, SUM(CASE WHEN paid THEN amount ELSE 0 END) AS paid_sales"
         " FROM orders WHERE city IS NOT NULL GROUP BY city ORDER BY sales DESC")
SERIES_COLOURS = [(0x3B, 0x75, 0xAF), (0xEF, 0x8A, 0x3C)]
BUTTON_FACE = (0xF0, 0xF0, 0xF0)


def check_workbook(folder, layout, rows):
    book = xlrd.open_workbook(os.path.join(folder, "sales-chart.xls"), formatting_info=True,
                              logfile=open(os.devnull, "w"))
    sh = book.sheet_by_index(0)
    captions = [s["caption"] for s in layout["series"]]
    expect("sales-chart.xls: size", (sh.nrows, sh.ncols), (len(rows) + 1, 1 + len(captions)))
    expect("sales-chart.xls: header", sh.row_values(0), ["Category"] + captions)
    for r, (city, sales, paid) in enumerate(rows, start=1):
        got = sh.row_values(r) if r < sh.nrows else []
        if not expect(f"sales-chart.xls row {r}: city", got[:1], [city]):
            continue
        check(abs(got[1] - sales) < 0.005 and abs(got[2] - paid) < 0.005,
              f"sales-chart.xls row {r}: sums {got[1:]} instead of {[sales, paid]}")
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            xf = book.xf_list[sh.cell_xf_index(r, c)]
            b = xf.border
            lines = (b.left_line_style, b.top_line_style, b.right_line_style, b.bottom_line_style)
            # Black borders are written in the automatic colour (index 64: the
            # system's window text, black).
            colours = {(0, 0, 0) if i == 64 else book.colour_map.get(i)
                       for i in (b.left_colour_index, b.top_colour_index, b.right_colour_index,
                                 b.bottom_colour_index)}
            check(lines == (1, 1, 1, 1) and colours == {(0, 0, 0)},
                  f"sales-chart.xls ({r},{c}): borders {lines} in {colours}, not thin black")
            fill = book.colour_map.get(xf.background.pattern_colour_index) if xf.background.fill_pattern else None
            if r == 0:
                expect(f"sales-chart.xls header ({c}): fill", fill, BUTTON_FACE)
            else:
                check(fill != BUTTON_FACE, f"sales-chart.xls ({r},{c}): a value cell has the header's fill")


def check_page(folder, layout, rows):
    page = os.path.join(folder, "sales-chart.html")
    with open(page, "rb") as f:
        doc = lxml.html.fromstring(f.read())
    images = doc.xpath("//img")
    if not expect("sales-chart.html: pictures", len(images), 1):
        return
    source = unquote(images[0].get("src"))
    check(source.startswith("sales-chart.images/"), f"sales-chart.html: picture {source} not in sales-chart.images")
    path = os.path.join(folder, source)
    if not check(os.path.exists(path), f"sales-chart.html: {source} does not exist"):
        return
    with open(path, "rb") as f:
        width, height, pixels = bmp_pixels(f.read())
    expect("chart picture size", (width, height), (layout["size"]["width"], layout["size"]["height"]))
    counts = {}
    for line in pixels:
        for p in line:
            counts[p] = counts.get(p, 0) + 1
    areas = [counts.get(colour, 0) for colour in SERIES_COLOURS]
    totals = [sum(r[1] for r in rows), sum(r[2] for r in rows)]
    if check(min(areas) > 1000, f"chart picture: series colours cover {areas} pixels"):
        ratio, want = areas[0] / areas[1], totals[0] / totals[1]
        check(abs(ratio / want - 1) < 0.05,
              f"chart picture: column areas {areas} are not in the proportion of the totals {totals}")


def main():
    demo = run_demo("kv_demo_chart_")
    if not demo:
        return report("")
    folder, _ = demo
    try:
        with open(os.path.join(folder, "sales-chart.layout.json"), encoding="utf-8") as f:
            layout = json.load(f)
        db = sqlite3.connect(os.path.join(folder, "shop.db"))
        rows = [(city, float(sales), float(paid)) for city, sales, paid in db.execute(QUERY)]
        check(len(rows) > 3, f"the sample has {len(rows)} cities")
        check_workbook(folder, layout, rows)
        check_page(folder, layout, rows)
        shot = screenshot("sales-chart", "file://" + os.path.join(folder, "sales-chart.html"), screenshot_folder())
        if shot:
            _, counts = shot
            for colour in SERIES_COLOURS:
                check(counts.get(colour, 0) > 1000, f"screenshot: series colour {colour} shows in "
                                                    f"{counts.get(colour, 0)} pixels: the picture is not loaded")
    finally:
        remove_demo(folder)
    return report(f"demo sales chart: {len(rows)} cities checked in the workbook, the picture and the page")


if __name__ == "__main__":
    sys.exit(exit_code(main()))
