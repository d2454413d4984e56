"""The demo's product cards, judged by independent readers.

Runs `$KVPUBLIC demo` and reads the sample database with sqlite3.  The
layout products-cards.layout.json shows the products as a card view: cards
three across (240 pixels wide in an 800-pixel client), each with a caption
row (the product number), a category row and the name, price and picture
rows of that category.
- products-cards.xls with xlrd: one card per product in id order, three in
  a row of cards; in each card the caption and value cells where the layout
  puts them (the category row's rows indented one column), the price as a
  number, the card frame in the card border colour, the category separator
  strip above the category row and the separator strips between rows of
  cards in their colours;
- products-cards.html with lxml: every product's number, name and price, and
  one img per card whose file lies in products-cards.images;
- a headless Chromium screenshot of the page: not blank, the caption row,
  card border and separator colours and every product's picture colour show
  (saved in $KV_SCREENSHOT_DIR when set).
"""
import json
import os
import sys
from urllib.parse import unquote

import lxml.html
import xlrd

from demo_support import (exit_code, Sample, bmp_pixels, cents, check, expect, hex_rgb, money, remove_demo, report, run_demo,
                          screenshot, screenshot_folder)


def check_workbook(folder, layout, products):
    book = xlrd.open_workbook(os.path.join(folder, "products-cards.xls"), formatting_info=True)
    sh = book.sheet_by_index(0)
    styles = layout["styles"]

    def fill(r, c):
        return book.colour_map.get(book.xf_list[sh.cell_xf_index(r, c)].background.pattern_colour_index)

    def value(r, c):
        return sh.cell_value(r, c) if r < sh.nrows and c < sh.ncols else None

    captions = [(r, c) for r in range(sh.nrows) for c in range(sh.ncols) if sh.cell_value(r, c) == "商品编号："]
    if not expect("products-cards.xls: cards", len(captions), len(products)):
        return
    border = hex_rgb(styles["border"]["color"])
    separator = hex_rgb(styles["separator"]["color"])
    strip = hex_rgb(layout["cardOptions"]["separatorColor"])
    for k, (product, (r, c)) in enumerate(zip(products, captions)):
        where = f"products-cards.xls card {k + 1}"
        # Three across: the cards of one row of cards share their top row.
        first = captions[k - k % 3]
        expect(f"{where}: row of cards", r, first[0])
        if k % 3:
            check(c > captions[k - 1][1], f"{where}: column {c} not right of the card before")
        number = [value(r, x) for x in range(c + 1, c + 4) if value(r, x) not in ("", None)]
        expect(f"{where}: product number", number[:1], [float(product["id"])])
        # The frame: the cell above and left of the caption is card border.
        expect(f"{where}: frame colour", fill(r - 1, c - 1), border)
        # Below the caption row: the category separator strip, then the category row.
        expect(f"{where}: category separator", fill(r + 1, c), separator)
        expect(f"{where}: category row", value(r + 2, c), "商品信息")
        rows = {}
        for y in range(r + 3, r + 6):
            label = value(y, c + 1)
            data = [value(y, x) for x in range(c + 2, c + 6) if value(y, x) not in ("", None)]
            rows[label] = data[:1]
        expect(f"{where}: indent", value(r + 3, c), "")
        expect(f"{where}: name", rows.get("名称："), [product["name"]])
        expect(f"{where}: price", rows.get("单价："), [product["unit_price"]])
        check("图片：" in rows, f"{where}: no picture row ({sorted(rows)})")
    # Between two rows of cards: a strip in the separator colour from the
    # second column to the last.
    below = captions[3][0] - 1
    strips = [y for y in range(captions[0][0], below) if all(fill(y, x) == strip for x in range(1, sh.ncols))]
    expect("products-cards.xls: strips between the first two rows of cards", len(strips), 1)


def check_page(folder, products):
    page = os.path.join(folder, "products-cards.html")
    doc = lxml.html.parse(page)
    text = " ".join(t.strip() for t in doc.xpath("//td//text()") if t.strip())
    for product in products:
        for shown in (product["name"], money(cents(product["unit_price"]))):
            check(shown in text, f"products-cards.html: {shown!r} is not shown")
    imgs = [unquote(src) for src in doc.xpath("//img/@src")]
    expect("products-cards.html: pictures", len(imgs), len(products))
    for src in imgs:
        check(src.startswith("products-cards.images/") and os.path.isfile(os.path.join(folder, src)),
              f"products-cards.html: picture {src!r} missing")
    return page


def check_screenshot(page, layout, products):
    shot = screenshot("demo-product-cards-html", "file://" + os.path.abspath(page), screenshot_folder())
    if not shot:
        return
    counts = shot[1]
    styles = layout["styles"]
    for name, colour, least in (("caption row", styles["title"]["color"], 5000),
                                ("card border", styles["border"]["color"], 2000),
                                ("strip", layout["cardOptions"]["separatorColor"], 1000)):
        got = counts.get(hex_rgb(colour), 0)
        check(got >= least, f"screenshot: the {name} colour {colour} shows on {got} pixels")
    # The cards of the first rows of cards are on screen; their pictures show.
    for product in products[:9]:
        colour = tuple(bmp_pixels(product["picture"])[2][16][16])
        check(counts.get(colour, 0) >= 100,
              f"screenshot: product {product['id']}'s picture colour {colour} shows on {counts.get(colour, 0)} pixels")


def main():
    demo = run_demo("kv_demo_cards_")
    if not demo:
        return report("")
    folder, lines = demo
    check(any("products-cards.xls" in l for l in lines), "the demo does not name products-cards.xls")
    products = [Sample(folder).products[k] for k in sorted(Sample(folder).products)]
    with open(os.path.join(folder, "products-cards.layout.json"), encoding="utf-8") as f:
        layout = json.load(f)
    check_workbook(folder, layout, products)
    page = check_page(folder, products)
    check_screenshot(page, layout, products)
    remove_demo(folder)
    return report("the demo's product cards read back as the database holds them")


if __name__ == "__main__":
    sys.exit(exit_code(main()))
