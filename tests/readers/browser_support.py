"""Rendering pages with headless Chromium and reading the screenshots back."""
import shutil
import struct
import subprocess
import tempfile
import zlib

# A test whose page rendering could not run (no Chromium) ends with this
# code once its other checks have passed, and ctest (SKIP_RETURN_CODE in
# CMakeLists.txt) reports it as skipped instead of passed.
SKIP_CODE = 77
_skipped = []


def chromium_available(what):
    """Whether Chromium is installed; when not, reports that `what` was skipped."""
    if shutil.which("chromium"):
        return True
    print(f"SKIP: chromium is not installed; {what} was not checked")
    _skipped.append(what)
    return False


def exit_code(code):
    """A test's exit code: SKIP_CODE when it passed but skipped a rendering."""
    return SKIP_CODE if code == 0 and _skipped else code


def png_pixels(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG: (width, height, rows of (r, g, b))."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, ctype = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if ctype == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG form"
        elif ctype == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    bpp = 3 if colour == 2 else 4
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def render_page(url, shot, window, timeout):
    """Renders url into the PNG file shot at the window size "W,H";
    returns (width, height, {(r, g, b): pixel count})."""
    profile = tempfile.mkdtemp(prefix="kv_chromium_")
    try:
        subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                        "--no-first-run", "--disable-background-networking", "--disable-component-update",
                        "--disable-sync", "--user-data-dir=" + profile, "--screenshot=" + shot,
                        "--window-size=" + window, url],
                       check=True, timeout=timeout, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    width, height, rows = png_pixels(shot)
    counts = {}
    for line in rows:
        for p in line:
            counts[p] = counts.get(p, 0) + 1
    return width, height, counts
