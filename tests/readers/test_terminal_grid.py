"""The interactive grid (kvpublic grid) driven under tmux: the demo's orders
open with their bands, groups and footer; the menu lists its nine items in
order; "数据转入Excel格式" with a typed name writes a workbook that xlrd reads
and then opens it (or says that no spreadsheet program is installed);
"合计" shows a footer whose sums equal the database's; Esc in the save
dialog and No to the overwrite question write nothing; without a terminal
the command refuses to start.  Cells show the texts the grid paints (money,
dates, the totals' formats, which the written files show too), cut texts end
in "…" and columns widen as longer texts scroll in, grouped and detail rows
line up under their headers, pictures show as placeholders; every export
ends with a status line, and a long one shows the export's phases naming
the file with its extension while it runs; the save dialog's proposed name is replaced by what
is typed; the database dialog works from the keyboard; Ctrl+C closes menus
and dialogs; dialogs survive a one-cell terminal; a terminal that cannot
show the grid (TERM=dumb, an unknown TERM) gets a message and exit code 2.

The screen captures of the run are kept in KV_SCREENSHOT_DIR (or a new
temporary folder), one text file per step."""
import csv
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata

import xlrd

KVPUBLIC = os.path.abspath(os.environ["KVPUBLIC"])
FAILURES = []
SOCKET = f"kvgrid{os.getpid()}"
CAPTURES = os.environ.get("KV_SCREENSHOT_DIR") or tempfile.mkdtemp(prefix="kv_grid_captures_")
MENU = ["字段定位Ctrl+F", "数据转入DBF格式", "数据转入文本格式", "数据转入Word格式", "数据转入Excel格式",
        "数据转入HTML格式", "数据转入XML格式", "数据转入Access格式", "合计"]


def check(ok, message):
    if not ok:
        FAILURES.append(message)
    return ok


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, *args], capture_output=True, text=True)


class Grid:
    """One kvpublic grid in a tmux session of its own."""

    def __init__(self, name, folder, args, path, size=(220, 40), term="xterm-256color"):
        self.name = name
        self.exit_file = os.path.join(folder, f"{name}.exit")
        self.err_file = os.path.join(folder, f"{name}.err")
        env = f"env -i HOME={folder} LANG=C.UTF-8 TERM={term} PATH={path}"
        command = (f"cd {folder} && {env} {KVPUBLIC} grid {args} 2> {self.err_file}; echo $? > {self.exit_file};"
                   " sleep 600")
        tmux("new-session", "-d", "-s", name, "-x", str(size[0]), "-y", str(size[1]), command)

    def capture(self):
        return tmux("capture-pane", "-p", "-t", self.name).stdout

    def wait_for(self, text, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            screen = self.capture()
            if text in screen:
                return screen
            time.sleep(0.2)
        FAILURES.append(f"{self.name}: {text!r} never appeared; the screen:\n{self.capture()}")
        return self.capture()

    def keys(self, *keys):
        tmux("send-keys", "-t", self.name, *keys)
        time.sleep(0.3)

    def type(self, text):
        tmux("send-keys", "-t", self.name, "-l", text)
        time.sleep(0.3)

    def keep(self, step):
        with open(os.path.join(CAPTURES, f"{self.name}-{step}.txt"), "w", encoding="utf-8") as f:
            f.write(self.capture())

    def menu_item(self, index):
        """Opens the menu and runs item index (0-based)."""
        self.keys("m")
        self.wait_for(MENU[-1])
        self.keys(*(["Down"] * index))
        self.keys("Enter")

    def exit_code(self, timeout=30):
        end = time.time() + timeout
        while time.time() < end and not (os.path.exists(self.exit_file) and open(self.exit_file).read().strip()):
            time.sleep(0.2)
        return open(self.exit_file).read().strip() if os.path.exists(self.exit_file) else "none"

    def quit(self, key="q"):
        self.keys(key)
        code = self.exit_code()
        check(code == "0", f"{self.name}: exit code {code}")
        tmux("kill-session", "-t", self.name)

    def status(self, timeout=60):
        """The bottom line once it is no longer a progress line."""
        end = time.time() + timeout
        while time.time() < end:
            line = self.capture().rstrip("\n").splitlines()[-1].strip()
            if line.startswith("已写入") or line.startswith("没有写入文件"):
                return line
            time.sleep(0.2)
        return self.capture().rstrip("\n").splitlines()[-1].strip()


def fake_bin(folder, calc):
    """A PATH folder with an xdg-open that records what it opens, and with
    calc a localc (a spreadsheet program on the PATH)."""
    os.makedirs(folder)
    log = os.path.join(folder, "opened.log")
    with open(os.path.join(folder, "xdg-open"), "w") as f:
        f.write(f"#!/bin/sh\necho \"$@\" >> {log}\n")
    os.chmod(os.path.join(folder, "xdg-open"), 0o755)
    if calc:
        with open(os.path.join(folder, "localc"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(folder, "localc"), 0o755)
    return log


def width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def bars(line):
    """The terminal columns of the cell separators of a screen line."""
    found, col = [], 0
    for c in line:
        if c == "│":
            found.append(col)
        col += width(c)
    return found


def line_with(screen, text):
    return next((l for l in screen.splitlines() if text in l), "")


def cells(line):
    return [c.strip() for c in line.split("│")]


def lines_in_order(screen, texts):
    """The screen line of each text, or None when one is missing."""
    lines = screen.splitlines()
    found = []
    for t in texts:
        hits = [i for i, line in enumerate(lines) if t in line]
        if not hits:
            return None
        found.append(hits[0])
    return found

def money(value):
    return f"￥{value:,.2f}"


def shown_texts(root, db, path, out):
    """The default view: display texts, aligned headers, status lines, the
    typed name, Ctrl+C, and after "合计" a text file that agrees with the screen."""
    con = sqlite3.connect(db)
    first = con.execute("SELECT order_no, unit_price, amount, order_date, shipped_at FROM orders ORDER BY id"
                        " LIMIT 1").fetchone()
    midnight = con.execute("SELECT order_no, shipped_at FROM orders WHERE id <= 30 AND shipped_at LIKE '% 00:00:00'"
                           " ORDER BY id LIMIT 1").fetchone()
    g = Grid("texts", root, f"--db {db} --table orders", path)
    screen = g.wait_for("条记录")
    g.keep("10-default-view")
    line = line_with(screen, first[0])
    for text in (money(first[1]), money(first[2]), first[3], first[4]):
        check(text in cells(line), f"default view shows {text!r}: {line!r}")
    if midnight:
        check(midnight[1] in line_with(screen, midnight[0]), f"a midnight date-time keeps its time: {midnight}")
    header = line_with(screen, "order_no")
    check(bars(header) == bars(line), f"header and rows line up: {bars(header)} / {bars(line)}")

    # The proposed name is selected: what is typed replaces it.
    g.menu_item(2)
    g.wait_for("文件名: untitle")
    target = os.path.join(out, "typed")
    g.type(target)
    g.keys("Enter")
    status = g.status()
    g.keep("11-status-written")
    check(status == f"已写入 {target}.txt（3000 条记录）", f"status after the text export: {status!r}")
    check(os.path.exists(target + ".txt"), "typed.txt written")
    # Esc, and No to the overwrite question.
    g.menu_item(2)
    g.wait_for("文件名")
    g.keys("Escape")
    check(g.status() == "没有写入文件：已取消", f"status after Esc: {g.status()!r}")
    g.menu_item(2)
    g.wait_for("文件名")
    g.type(target)
    g.keys("Enter")
    g.wait_for("是否替换原有文件")
    g.keys("n")
    check(g.status() == f"没有写入文件：保留了已有的 {target}.txt", f"status after No: {g.status()!r}")

    # Ctrl+C closes the menu and the dialog; the grid stays.
    g.keys("m")
    g.wait_for(MENU[-1])
    g.keys("C-c")
    check(MENU[-1] not in g.capture() and "条记录" in g.capture(), "Ctrl+C closes the menu")
    g.menu_item(2)
    g.wait_for("文件名")
    g.keys("C-c")
    check("文件名" not in g.capture() and "条记录" in g.capture(), "Ctrl+C closes the save dialog")

    # After "合计" the screen and the file written next show the same texts.
    g.menu_item(8)
    g.wait_for("合计")
    g.menu_item(2)
    g.wait_for("文件名")
    g.type(os.path.join(out, "totals"))
    g.keys("Enter")
    g.status()
    screen = g.capture()
    g.keep("12-totals-screen")
    with open(os.path.join(out, "totals.txt"), "rb") as f:
        written = next(l for l in f.read().decode("gbk").split("\r\n") if first[0] in l)
    shown = [c for c in cells(line_with(screen, first[0])) if c and "…" not in c]
    check(len(shown) > 10 and [c for c in shown if c not in written] == [],
          f"the text file shows what the screen shows: {shown} / {written}")
    check("0.13" in shown or "0.00" in shown, f"the totals' formats on screen: {shown}")
    g.quit("C-c")


def column_widths(root, path):
    """Columns widen as longer texts scroll in; a text too long for any
    column ends in "…"."""
    data = os.path.join(root, "wide.csv")
    with open(data, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["id", "name", "city"])
        for i in range(1, 300):
            w.writerow([i, f"客户{i}", "长" * 40 if i == 290 else "北京"])
        w.writerow([70000, "客户70000", "上海"])
    g = Grid("widths", root, f"--csv {data}", path)
    g.wait_for("条记录")
    g.keys(*["PageDown"] * 10)  # to the last rows (End is sent differently by tmux and xterm)
    screen = g.wait_for("客户70000")
    g.keep("13-widened")
    last = line_with(screen, "客户70000")
    check(cells(last)[:3] == ["70000", "客户70000", "上海"], f"the last row whole: {last!r}")
    check(bars(line_with(screen, "name")) == bars(last), "the widened header lines up with the rows")
    long_line = line_with(screen, "客户290")
    check((cells(long_line) + [""] * 3)[2].endswith("…") and "长" * 10 in long_line, f"a cut text ends in …: {long_line!r}")
    g.quit()


def bitmap_size(blob):
    return struct.unpack("<ii", blob[18:26])


def layouts(root, db, path):
    """Grouped rows under their headers; master rows with their detail rows,
    pictures as placeholders."""
    g = Grid("grouped", root, f"--db {db} --table orders --layout {os.path.join(root, 'demo', 'orders.layout.json')}",
             path)
    g.wait_for("条记录")
    g.keys("+")
    screen = g.capture()
    g.keep("14-grouped")
    row = next((l for l in screen.splitlines() if "SO2023" in l), "")
    check(bars(line_with(screen, "订单号")) == bars(row), f"grouped rows line up: {row!r}")
    g.quit()

    con = sqlite3.connect(db)
    order, = con.execute("SELECT order_no FROM recent_orders LIMIT 1").fetchone()
    lines = con.execute("SELECT l.product, l.amount, p.picture FROM order_lines l JOIN products p"
                        " ON p.id = l.product_id WHERE l.order_no = ? ORDER BY l.line_no", (order,)).fetchall()
    layout = os.path.join(root, "demo", "order-lines.layout.json")
    g = Grid("detail", root, f"--db {db} --table recent_orders --layout {layout}", path)
    g.wait_for("条记录")
    g.keys("+")
    screen = g.capture()
    g.keep("15-detail")
    header = line_with(screen, "行号")
    check(cells(header)[:6] == ["行号", "图片", "商品", "数量", "单价", "金额"], f"detail header: {header!r}")
    for product, amount, picture in lines:
        line = line_with(screen, product)
        w, h = bitmap_size(picture)
        check(f"[图片 {w}×{abs(h)}]" in cells(line) and money(amount) in cells(line), f"detail row: {line!r}")
        check(bars(line) == bars(header), f"detail row under its header: {line!r}")
    check("BM" not in screen, "no picture bytes on screen")
    g.quit()


def export_progress(root, path, out):
    """A long export from the menu shows the engine's phases on the bottom
    line, naming the file with its extension (never the name as typed)."""
    source = os.path.join(root, "long.csv")
    with open(source, "w", encoding="utf-8") as f:
        f.write("id,name,city,qty,price,note\n")
        for i in range(1, 40001):
            f.write(f"{i},客户{i},城市{i % 97},{i % 13},{i * 1.25:.2f},备注 {i}\n")
    g = Grid("progress", root, f"--csv {source}", path)
    g.wait_for("条记录")
    g.menu_item(6)
    g.wait_for("文件名")
    target = os.path.join(out, "long")
    g.type(target)
    g.keys("Enter")
    seen = []
    end = time.time() + 300
    while time.time() < end:
        line = g.capture().rstrip("\n").splitlines()[-1].strip()
        if not seen or seen[-1] != line:
            seen.append(line)
        if line.startswith("已写入") or line.startswith("没有写入文件"):
            break
        time.sleep(0.05)
    g.keep("13-progress")
    phases = [l for l in seen if l.startswith(f"正在导出到 {target}.xml：")]
    check(any(w in l for l in phases for w in ("排列记录", "写入单元格", "保存文件")),
          f"the engine's phases on the bottom line: {seen}")
    check(not [l for l in seen if l.startswith(f"正在导出到 {target} ") or l.startswith(f"正在导出到 {target}：")],
          f"the typed name without its extension on the bottom line: {seen}")
    check(seen[-1] == f"已写入 {target}.xml（40000 条记录）", f"status after the long export: {seen[-1]!r}")
    g.quit()


def database_dialog(root, db, path, out):
    """The database dialog from the keyboard: the focus starts in the file
    field, Tab reaches the table name, Cancel and "##", Enter confirms."""
    target = os.path.join(out, "copy.db")
    open(target, "w").close()
    g = Grid("database", root, f"--db {db} --table orders", path)
    g.wait_for("条记录")
    g.menu_item(7)
    g.wait_for("导出数据为Access文件")
    g.keep("16-database-dialog")
    g.type(target)
    g.keys("Tab")
    g.type("copy")
    g.keys("Enter")
    status = g.status(timeout=120)
    check(status == f"已写入 {target} 的表 copy（3000 条记录）", f"status after the database export: {status!r}")
    count = sqlite3.connect(target).execute("SELECT COUNT(*) FROM copy").fetchone()[0]
    check(count == 3000, f"rows copied: {count}")
    g.menu_item(7)
    g.wait_for("导出数据为Access文件")
    g.keys("Tab", "Tab", "Enter")  # the table name, then 取消
    check(g.status() == "没有写入文件：已取消", f"取消 from the keyboard: {g.status()!r}")
    g.menu_item(7)
    g.wait_for("导出数据为Access文件")
    g.keys("Tab", "Tab", "Tab", "Enter")  # "##"
    screen = g.wait_for("文件类型")
    g.keep("17-database-file-dialog")
    check("SQLite文件(*.db;*.sqlite;*.sqlite3)" in screen, "the file dialog offers SQLite files")
    g.keys("Escape")
    g.keys("Escape")
    g.quit()


def small_and_unusable_terminals(root, db, path, out):
    """A save dialog opened on a one-cell terminal waits until the terminal
    grows; terminals that cannot show the grid get a message and exit 2."""
    g = Grid("tiny", root, f"--db {db} --table orders", path, size=(1, 1))
    time.sleep(8)
    g.keys("m")
    g.keys("Down", "Down", "Enter")
    g.keys("Escape")  # the menu could not be shown: Esc closes it
    tmux("resize-window", "-t", g.name, "-x", "100", "-y", "30")
    g.wait_for("条记录")
    g.menu_item(2)
    g.wait_for("文件名")
    tmux("resize-window", "-t", g.name, "-x", "1", "-y", "1")
    time.sleep(1)
    g.keys("x")  # ignored while the dialog cannot be shown
    tmux("resize-window", "-t", g.name, "-x", "100", "-y", "30")
    screen = g.wait_for("文件名: untitle")
    g.keep("18-after-one-cell")
    g.type(os.path.join(out, "tiny"))
    g.keys("Enter")
    check(g.status().startswith("已写入"), f"the dialog works after the terminal grew: {g.status()!r}")
    g.quit()
    for term in ("dumb", "nosuchterminal"):
        g = Grid(f"term-{term}", root, f"--db {db} --table orders", path, term=term)
        code = g.exit_code()
        message = open(g.err_file, encoding="utf-8").read()
        check(code == "2" and f'"{term}"' in message, f"TERM={term}: exit {code}, {message!r}")
        tmux("kill-session", "-t", g.name)



def main():
    root = tempfile.mkdtemp(prefix="kv_grid_")
    demo = os.path.join(root, "demo")
    result = subprocess.run([KVPUBLIC, "demo", demo], capture_output=True, stdin=subprocess.DEVNULL)
    if not check(result.returncode == 0, f"demo failed: {result.stderr.decode()}"):
        return report(root)
    db = os.path.join(demo, "shop.db")
    layout = os.path.join(demo, "orders.layout.json")
    out = os.path.join(root, "out")
    os.makedirs(out)
    with_calc = os.path.join(root, "bin-calc")
    opened_log = fake_bin(with_calc, calc=True)
    without_calc = os.path.join(root, "bin-nocalc")
    fake_bin(without_calc, calc=False)
    sums = sqlite3.connect(db).execute("SELECT SUM(qty), SUM(unit_price), SUM(amount), COUNT(*) FROM orders").fetchone()

    # The demo's orders with their layout: bands, group rows, footer; then
    # the menu with its nine items in order.
    g = Grid("layout", root, f"--db {db} --table orders --layout {layout}", with_calc)
    screen = g.wait_for("条记录")
    g.keep("1-open")
    check("orders  (3000 条记录)" in screen, "title line with the record count")
    check("订单号" in screen and "商品与金额" in screen, "column and band headers")
    check("[+] 城市 : 北京" in screen, "collapsed group rows (pinyin order: 北京 first)")
    g.keys("+")
    screen = g.capture()
    g.keep("2-expanded")
    check("[-] 城市 : 北京" in screen and "SO20230000" in screen, "the expanded group shows its orders")
    g.keys("m")
    screen = g.wait_for(MENU[-1])
    g.keep("3-menu")
    rows = lines_in_order(screen, MENU)
    check(rows is not None and rows == sorted(rows) and len(set(rows)) == 9, f"menu items in order: {rows}")
    g.keys("Escape")
    check(MENU[4] not in g.capture(), "Esc closes the menu")
    g.quit()

    # Excel with a spreadsheet program installed: the typed name is written
    # and opened.
    g = Grid("excel", root, f"--db {db} --table orders", with_calc)
    g.wait_for("条记录")
    g.menu_item(4)
    screen = g.wait_for("文件名")
    g.keep("4-save-dialog")
    check("文本文件(*.xls)" in screen, "the save dialog shows the filter")
    g.keys("C-u")
    g.type(os.path.join(out, "book"))
    g.keys("Enter")
    book = os.path.join(out, "book.xls")
    end = time.time() + 60
    while time.time() < end and not os.path.exists(opened_log):
        time.sleep(0.2)
    g.keep("5-after-excel")
    opened = open(opened_log).read().split("\n") if os.path.exists(opened_log) else []
    check(opened[:1] == [book], f"xdg-open got the written workbook: {opened}")
    if check(os.path.exists(book), "book.xls written"):
        sheet = xlrd.open_workbook(book).sheet_by_index(0)
        check(sheet.nrows >= 3001, f"workbook rows: {sheet.nrows}")
        values = [str(sheet.cell_value(r, c)) for r in range(min(sheet.nrows, 4)) for c in range(sheet.ncols)]
        check("SO2023000001" in values, "the first order number in the workbook")
    g.quit()

    # Excel without a spreadsheet program: the message, the workbook stays.
    g = Grid("noexcel", root, f"--db {db} --table orders", without_calc)
    g.wait_for("条记录")
    g.menu_item(4)
    g.wait_for("文件名")
    g.keys("C-u")
    g.type(os.path.join(out, "second"))
    g.keys("Enter")
    g.wait_for("本机没有安装Excel！", timeout=60)
    g.keep("6-not-installed")
    check(os.path.exists(os.path.join(out, "second.xls")), "second.xls written")
    g.keys("Enter")
    check("本机没有安装Excel！" not in g.capture(), "the message closes")

    # Esc in the save dialog and No to the overwrite question write nothing.
    before = sorted(os.listdir(out))
    g.menu_item(2)
    g.wait_for("文本文件(*.txt)")
    g.keys("Escape")
    with open(os.path.join(out, "old.txt"), "w") as f:
        f.write("old")
    g.menu_item(2)
    g.wait_for("文件名")
    g.keys("C-u")
    g.type(os.path.join(out, "old"))
    g.keys("Enter")
    screen = g.wait_for("是否替换原有文件")
    g.keep("7-overwrite-question")
    check("是(Y)" in screen and "否(N)" in screen and "提示信息" in screen, "the question has Yes/No and its caption")
    g.keys("n")
    check(sorted(os.listdir(out)) == sorted(before + ["old.txt"]), f"nothing written: {os.listdir(out)}")
    check(open(os.path.join(out, "old.txt")).read() == "old", "old.txt kept")

    # "合计": the footer with the database's sums.
    g.menu_item(8)
    screen = g.wait_for("合计")
    g.keep("8-totals")
    footer = screen.splitlines()[-2]
    for label, want in (("count", f"{sums[3]}"), ("qty", f"{sums[0]:,}"), ("unit_price", f"{sums[1]:,.2f}"),
                        ("amount", f"{sums[2]:,.2f}")):
        check(want in footer, f"footer {label}: {want!r} not in {footer!r}")
    check(footer.strip().startswith("合计"), f"footer label first: {footer!r}")
    g.quit()

    shown_texts(root, db, with_calc, out)
    column_widths(root, with_calc)
    layouts(root, db, with_calc)
    database_dialog(root, db, with_calc, out)
    export_progress(root, with_calc, out)
    small_and_unusable_terminals(root, db, with_calc, out)

    # Without a terminal.
    result = subprocess.run([KVPUBLIC, "grid", "--db", db, "--table", "orders"], capture_output=True,
                            stdin=subprocess.DEVNULL)
    check(result.returncode == 2, f"no terminal: exit {result.returncode}")
    check(b"needs a terminal" in result.stderr, f"no terminal: {result.stderr!r}")
    return report(root)


def report(root):
    tmux("kill-server")
    shutil.rmtree(root, ignore_errors=True)
    print(f"screen captures in {CAPTURES}")
    for f in FAILURES:
        print(f)
    if FAILURES:
        print(f"{len(FAILURES)} problems")
        return 1
    print("terminal grid: menu, exports, totals and dialogs as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
