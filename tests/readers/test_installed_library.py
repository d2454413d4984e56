"""The library as a program that uses it finds it: the build installed into a
temporary prefix holds the program, the versioned shared library with its
SONAME link, the static library, the headers, the pkg-config file, the CMake
package and the man page; the shared library exports its interfaces only;
the examples (C through pkg-config, C++ through find_package, Python through
ctypes) are built and run from that prefix, not from the build tree, each
exporting the demo database to a workbook and a page, which xlrd and lxml
read back."""
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile

import lxml.html
import xlrd

BUILD = os.environ["KV_BINARY_DIR"]
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FAILURES = []


def check(condition, label):
    if not condition:
        FAILURES.append(label)
    return condition


def run(args, env=None, cwd=None):
    result = subprocess.run(args, capture_output=True, text=True, env=env, cwd=cwd, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        FAILURES.append(f"{' '.join(map(str, args))}: exit {result.returncode}\n{result.stdout}\n{result.stderr}")
    return result


def cache_value(name):
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return ""


def sanitizer_setup(env):
    """A sanitized build's library needs its runtime first in the process and
    its flags on the programs that link it."""
    if cache_value("KV_SANITIZE") not in ("ON", "TRUE", "1"):
        return []
    flags = ["-fsanitize=address,undefined"]
    runtime = subprocess.run(["gcc", "-print-file-name=libasan.so"], capture_output=True, text=True).stdout.strip()
    env["KV_PRELOAD"] = runtime
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    return flags


def read_outputs(folder, stem, records):
    """The workbook and the page of one example, read back."""
    book = os.path.join(folder, f"orders-{stem}.xls")
    page = os.path.join(folder, f"orders-{stem}.html")
    if check(os.path.exists(book), f"{book} written"):
        sheet = xlrd.open_workbook(book).sheet_by_index(0)
        check(sheet.nrows >= records + 1, f"{stem}: the workbook holds {sheet.nrows} rows for {records} records")
        check(sheet.cell_type(0, 0) == xlrd.XL_CELL_TEXT, f"{stem}: the workbook starts with a caption row")
    if check(os.path.exists(page), f"{page} written"):
        tree = lxml.html.parse(page)
        rows = tree.xpath("//tr")
        check(len(rows) >= records + 1, f"{stem}: the page holds {len(rows)} table rows for {records} records")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "prefix")
        run(["cmake", "--install", BUILD, "--prefix", prefix])
        libdirs = glob.glob(os.path.join(prefix, "lib*", "**", "libkvpublic.so"), recursive=True)
        if not check(len(libdirs) == 1, f"one libkvpublic.so installed: {libdirs}"):
            return
        libdir = os.path.dirname(libdirs[0])
        version = run([os.path.join(prefix, "bin", "kvpublic"), "--version"]).stdout.split()[-1]
        major = version.split(".")[0]
        real = os.path.join(libdir, f"libkvpublic.so.{version}")
        check(os.path.isfile(real) and not os.path.islink(real), f"{real} is the library file")
        check(os.readlink(os.path.join(libdir, f"libkvpublic.so.{major}")) == f"libkvpublic.so.{version}",
              "the SONAME link points at the library")
        check(os.path.islink(os.path.join(libdir, "libkvpublic.so")), "libkvpublic.so is a link")
        soname = run(["objdump", "-p", real]).stdout
        check(f"SONAME               libkvpublic.so.{major}" in soname, "the library's SONAME")
        expected = ["bin/kvpublic", "include/kvpublic/kvpublic.h", "include/kvpublic/exports.h",
                    "include/kvpublic/ExportJob.h", "include/kvpublic/ExportOptions.h",
                    "share/man/man1/kvpublic.1", "share/doc/kvpublic/c-api.md"]
        for name in expected:
            check(os.path.exists(os.path.join(prefix, name)), f"{name} installed")
        for name in ["libkvpublic.a", "pkgconfig/kvpublic.pc", "cmake/KvPublic/KvPublicConfig.cmake",
                     "cmake/KvPublic/KvPublicConfigVersion.cmake"]:
            check(os.path.exists(os.path.join(libdir, name)), f"{name} installed beside the library")
        man = run(["man", "-l", "-Tutf8", os.path.join(prefix, "share/man/man1/kvpublic.1")],
                  env=dict(os.environ, MANWIDTH="80")) if os.path.exists("/usr/bin/man") else None
        if man is not None:
            text = re.sub(r".\x08", "", man.stdout)  # bold and underline as overstrikes
            check("kvpublic export" in text and "EXIT STATUS" in text, "the man page renders")

        # The shared library exports its interfaces and nothing else.
        symbols = run(["nm", "-D", "--defined-only", real]).stdout.split("\n")
        names = [line.split()[-1] for line in symbols if line.strip()]
        check(len(names) < 100, f"{len(names)} exported symbols")
        for name in ["kvp_version", "kvp_job_new", "kvp_job_free", "kvp_job_set", "kvp_job_set_progress",
                     "kvp_job_run", "kvp_job_message", "kvp_job_records", "ConvertToDBF", "ConvertToExcel",
                     "SetFormStyle"]:
            check(name in names, f"{name} exported")
        check(not any(n.startswith("_ZN2kv8TcxGrid") for n in names), "internal classes stay inside")

        env = dict(os.environ)
        env["PKG_CONFIG_PATH"] = os.path.join(libdir, "pkgconfig")
        env["LD_LIBRARY_PATH"] = libdir
        flags = sanitizer_setup(env)
        preload = env.pop("KV_PRELOAD", "")
        run_env = dict(env, LD_PRELOAD=preload) if preload else env
        check(run(["pkg-config", "--modversion", "kvpublic"], env=env).stdout.strip() == version,
              "pkg-config knows the version of kvpublic --version")

        demo = os.path.join(tmp, "demo")
        run([os.path.join(prefix, "bin", "kvpublic"), "demo", demo], env=run_env)
        database = os.path.join(demo, "shop.db")
        records = 3000
        out = os.path.join(tmp, "out")
        os.mkdir(out)

        # C through pkg-config, as strict C99.
        cflags = shlex.split(run(["pkg-config", "--cflags", "--libs", "kvpublic"], env=env).stdout)
        c_program = os.path.join(tmp, "export_orders_c")
        run(["cc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", *flags,
             os.path.join(SOURCE, "examples/c/export_orders.c"), *cflags, "-o", c_program], env=env)
        c_run = run([c_program, database, out], env=run_env)
        check(f"kvpublic {version}" in c_run.stdout, "the C example tells the version")
        read_outputs(out, "c", records)

        # C++ through find_package.
        cpp_build = os.path.join(tmp, "cpp-build")
        run(["cmake", "-S", os.path.join(SOURCE, "examples/cpp"), "-B", cpp_build, f"-DCMAKE_PREFIX_PATH={prefix}",
             f"-DCMAKE_CXX_FLAGS={' '.join(flags)}", f"-DCMAKE_EXE_LINKER_FLAGS={' '.join(flags)}"], env=env)
        run(["cmake", "--build", cpp_build], env=env)
        cpp_run = run([os.path.join(cpp_build, "export_orders"), database, out], env=run_env)
        check("records)" in cpp_run.stdout, "the C++ example tells the records")
        read_outputs(out, "cpp", records)

        # Python through ctypes on the installed library.
        run([sys.executable, os.path.join(SOURCE, "examples/python/export_orders.py"),
             os.path.join(libdir, f"libkvpublic.so.{major}"), database, out], env=run_env)
        read_outputs(out, "py", records)

        # The three give the same bytes as the program writing the same
        # names (a workbook's sheet and a page's title come from its name).
        program = os.path.join(prefix, "bin", "kvpublic")
        cli_out = os.path.join(tmp, "cli")
        os.mkdir(cli_out)
        for stem in ("c", "cpp", "py"):
            for fmt in ("xls", "html"):
                name = f"orders-{stem}.{fmt}"
                run([program, "export", "--db", database, "--table", "orders", "--format", fmt, "--output",
                     os.path.join(cli_out, name)], env=run_env)
                path = os.path.join(out, name)
                if os.path.exists(path) and os.path.exists(os.path.join(cli_out, name)):
                    # A page names its own file in its title.
                    mine = open(path, "rb").read().replace(out.encode(), b"FOLDER")
                    theirs = open(os.path.join(cli_out, name), "rb").read().replace(cli_out.encode(), b"FOLDER")
                    check(mine == theirs, f"{name} of the {stem} example is the program's, byte for byte")

    if FAILURES:
        print("\n".join(FAILURES))
        return 1
    print("installed library: layout, symbols, examples in C, C++ and Python checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
