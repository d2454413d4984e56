"""The interactive grid (kvpublic grid) driven under tmux: the demo's orders
open with their bands, groups and footer; the menu lists its nine items in
order; "数据转入Excel格式" with a typed name writes a workbook that xlrd reads
and then opens it (or says that no spreadsheet program is installed);
"合计" shows a footer whose sums equal the database's; Esc in the save
dialog and No to the overwrite question write nothing; without a terminal
the command refuses to start.

The screen captures of the run are kept in KV_SCREENSHOT_DIR (or a new
temporary folder), one text file per step."""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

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

    def __init__(self, name, folder, args, path):
        self.name = name
        self.exit_file = os.path.join(folder, f"{name}.exit")
        env = f"env -i HOME={folder} LANG=C.UTF-8 TERM=xterm-256color PATH={path}"
        command = f"cd {folder} && {env} {KVPUBLIC} grid {args}; echo $? > {self.exit_file}; sleep 600"
        tmux("new-session", "-d", "-s", name, "-x", "220", "-y", "40", command)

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

    def quit(self):
        self.keys("q")
        end = time.time() + 30
        while time.time() < end and not os.path.exists(self.exit_file):
            time.sleep(0.2)
        code = open(self.exit_file).read().strip() if os.path.exists(self.exit_file) else "none"
        check(code == "0", f"{self.name}: exit code {code}")
        tmux("kill-session", "-t", self.name)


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
    check("[+] 城市 : 上海" in screen, "collapsed group rows")
    g.keys("+")
    screen = g.capture()
    g.keep("2-expanded")
    check("[-] 城市 : 上海" in screen and "SO20230000" in screen, "the expanded group shows its orders")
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
