"""The Debian package that `cpack -G DEB` makes of the build: dpkg-deb shows
its control data (dependencies worked out by dpkg-shlibdeps from the
libraries the program and the library link, LibreOffice Writer recommended)
and its files (the program, the versioned library with its links, the static
library, the headers, pkg-config, the CMake package, the man page)."""
import glob
import os
import subprocess
import sys
import tempfile

BUILD = os.environ["KV_BINARY_DIR"]
FAILURES = []


def check(condition, label):
    if not condition:
        FAILURES.append(label)


def run(args):
    result = subprocess.run(args, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        FAILURES.append(f"{' '.join(args)}: exit {result.returncode}\n{result.stdout}\n{result.stderr}")
    return result.stdout


def main():
    with tempfile.TemporaryDirectory() as tmp:
        run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", tmp])
        packages = glob.glob(os.path.join(tmp, "*.deb"))
        if not packages:
            FAILURES.append("no package made")
        else:
            info = run(["dpkg-deb", "-I", packages[0]])
            fields = {}
            for line in info.splitlines():
                if ":" in line and line.startswith(" ") and not line.startswith("  "):
                    key, value = line.strip().split(":", 1)
                    fields[key] = value.strip()
            check(fields.get("Package") == "kvpublic", f"package name: {fields.get('Package')}")
            depends = fields.get("Depends", "")
            for library in ("libsqlite3", "libcairo2", "libpango", "libc6", "libstdc++6"):
                check(library in depends, f"Depends names {library}: {depends}")
            check("libreoffice-writer" in fields.get("Recommends", ""), f"Recommends: {fields.get('Recommends')}")
            print(f"{os.path.basename(packages[0])}: Depends: {depends}; Recommends: {fields.get('Recommends')}")
            files = run(["dpkg-deb", "-c", packages[0]])
            for name in ("./usr/bin/kvpublic", "libkvpublic.so.0 -> libkvpublic.so.", "libkvpublic.so -> libkvpublic.so.0",
                         "/libkvpublic.a", "./usr/include/kvpublic/kvpublic.h", "./usr/include/kvpublic/exports.h",
                         "./usr/include/kvpublic/ExportJob.h", "/pkgconfig/kvpublic.pc",
                         "/cmake/KvPublic/KvPublicConfig.cmake", "./usr/share/man/man1/kvpublic.1"):
                check(name in files, f"the package holds {name}")
    if FAILURES:
        print("\n".join(FAILURES))
        return 1
    print("Debian package: control data and files checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
