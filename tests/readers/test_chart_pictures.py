"""Chart pictures as PNG files, read back by an independent PNG decoder.

gen_chart_pictures draws sales by city (two series over five cities) in
every diagram kind and writes each as PNG.  Each file must decode at
480 x 320; the column and bar pictures show each series' colour over an
area in proportion to the series' total; line, area and pie pictures show
both series' colours (a pie: the first categories' colours).
"""
import os
import subprocess
import sys
import tempfile

from browser_support import png_pixels

GEN = os.path.join(os.environ["KV_READER_GEN_DIR"], "gen_chart_pictures")
BLUE, ORANGE = (0x3B, 0x75, 0xAF), (0xEF, 0x8A, 0x3C)
TOTALS = (1520 + 2210 + 980 + 1730 + 410, 1830.5 + 2050 + 1240 + 2320 + 560)


def main():
    failures = []
    folder = tempfile.mkdtemp(prefix="kv_chart_png_")
    subprocess.run([GEN, folder], check=True, timeout=300)
    for kind in ("column", "bar", "line", "area", "pie"):
        width, height, rows = png_pixels(os.path.join(folder, f"chart-{kind}.png"))
        if (width, height) != (480, 320):
            failures.append(f"{kind}: {width} x {height}")
        counts = {}
        for line in rows:
            for p in line:
                counts[p] = counts.get(p, 0) + 1
        blue, orange = counts.get(BLUE, 0), counts.get(ORANGE, 0)
        if min(blue, orange) < 100:
            failures.append(f"{kind}: series colours cover {blue} and {orange} pixels")
        elif kind in ("column", "bar") and abs((blue / orange) / (TOTALS[0] / TOTALS[1]) - 1) > 0.05:
            failures.append(f"{kind}: areas {blue}:{orange} not in the proportion of the totals {TOTALS}")
    for f in failures:
        print(f)
    print("chart pictures checked" if not failures else f"{len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
