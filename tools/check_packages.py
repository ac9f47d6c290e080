#!/usr/bin/env python3
"""Fails when the build or the tests used a file of a Debian package that a
fresh machine would not get from tools/debian-packages.txt.

A machine that already has a package installed hides a missing install step:
the build finds the package, the tests pass, and a fresh machine fails. This
check maps what the run really used to its owning packages and compares them
with the named packages and everything their Depends pull in:

  - the packages and programs CMake found (its cache), the files the
    configure step read, the libraries and tools the build rules name, and
    every header the compiler opened (ninja's dependency log);
  - every shared library the built programs load (ldd);
  - every Python module file that the test run's interpreters loaded (recorded
    by tools/pytrace/sitecustomize.py into --py-trace);
  - the programs that the program starts by name (STARTED_PROGRAMS), which
    neither the build nor ldd sees; one that is not installed at all counts
    as not installed by the list.

Files no package owns (the build's own, /usr/local, the Python user site) are
ignored; packages marked Essential are on every Debian machine and count as
present.

  check_packages.py --build build/release [--py-trace DIR]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PACKAGE_LIST = ROOT / "tools" / "debian-packages.txt"


def named_packages():
    names = []
    for line in PACKAGE_LIST.read_text(encoding="utf-8").splitlines():
        names.extend(line.split("#", 1)[0].split())
    return names


def depends_closure(names):
    """The named packages with everything their Depends and Pre-Depends pull in,
    virtual names and every alternative included (what apt may choose)."""
    out = subprocess.run(
        ["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests",
         "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances"] + names,
        check=True, capture_output=True, text=True).stdout
    closure = set()
    for line in out.splitlines():
        item = line.strip()
        relation = re.match(r"^\|?[A-Za-z-]+: (.*)$", item)
        if relation:
            item = relation.group(1)
        item = item.strip("<>").split(":", 1)[0]
        if item:
            closure.add(item)
    return closure


def essential_packages():
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Essential}\n"],
                         check=True, capture_output=True, text=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.endswith(" yes")}


class PackageIndex:
    """Which installed packages own a path, read once from dpkg's file lists
    (one dpkg-query per path is far too slow for the build's headers)."""

    def __init__(self, info_dir=Path("/var/lib/dpkg/info")):
        self._owners = {}
        for listing in info_dir.glob("*.list"):
            package = listing.name[:-len(".list")].split(":", 1)[0]
            for line in listing.read_text(encoding="utf-8", errors="replace").splitlines():
                self._owners.setdefault(line, set()).add(package)

    def owners(self, path):
        """The packages that own path, trying the merged-/usr spellings too."""
        alternate = path[len("/usr"):] if path.startswith("/usr/") else "/usr" + path
        for candidate in (path, alternate, os.path.realpath(path)):
            found = self._owners.get(candidate)
            if found:
                return found
        return set()


# Programs that corvane starts through PATH: the mdbtools programs that read
# a Windows installation's Access database (src/core/accessdb/MdbTools.cpp).
STARTED_PROGRAMS = ["mdb-tables", "mdb-schema", "mdb-export"]


def started_programs():
    """The started programs' paths, and the names of those not found."""
    found, missing = set(), []
    for name in STARTED_PROGRAMS:
        path = shutil.which(name)
        if path:
            found.add(path)
        else:
            missing.append(name)
    return found, missing


def cmake_cache_paths(build):
    """The packages CMake found (their config folders) and the programs it
    chose. Libraries merely probed for (FindOpenGL's EGL and GLU, say) are
    left to the link lines: a probe that finds nothing does not fail."""
    paths = set()
    cache = build / "CMakeCache.txt"
    for line in cache.read_text(encoding="utf-8", errors="replace").splitlines():
        match = re.match(r"^([A-Za-z0-9_.+-]+):(PATH|FILEPATH)=(/.+)$", line)
        if not match:
            continue
        name, kind, value = match.groups()
        if kind == "PATH" and not name.endswith("_DIR"):
            continue
        if kind == "FILEPATH" and not (os.path.isfile(value) and os.access(value, os.X_OK)):
            continue
        if not value.startswith((str(build), str(ROOT))) and os.path.exists(value):
            paths.add(value)
    return paths


def ninja_paths(build):
    """What the build itself read: the CMake files the configure step
    included, the libraries and tools its rules name, and every header the
    compiler opened (ninja's dependency log)."""
    paths = set()
    for ninja_file in build.glob("*.ninja"):
        text = ninja_file.read_text(encoding="utf-8", errors="replace")
        for match in re.finditer(r"(?:^|[\s=])(?:-I|-isystem )?(/(?:usr|lib|bin|etc)/[^\s;:\"$]+)", text):
            paths.add(match.group(1))
    deps = subprocess.run(["ninja", "-C", str(build), "-t", "deps"],
                          check=True, capture_output=True, text=True).stdout
    for line in deps.splitlines():
        if line.startswith((" ", "\t")) and line.strip().startswith("/"):
            paths.add(os.path.normpath(line.strip()))
    return {p for p in paths if os.path.exists(p)}


def elf_files(build):
    for path in build.rglob("*"):
        if path.is_file() and os.access(path, os.X_OK) and "CMakeFiles" not in path.parts:
            with path.open("rb") as f:
                if f.read(4) == b"\x7fELF":
                    yield path


def loaded_libraries(build):
    paths = set()
    for program in elf_files(build):
        result = subprocess.run(["ldd", str(program)], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            match = re.search(r"=> (/\S+)", line) or re.match(r"\s*(/\S+)", line)
            if match:
                paths.add(match.group(1))
    return paths


def traced_python_files(trace_dir):
    paths = set()
    for record in Path(trace_dir).glob("modules-*.txt"):
        paths.update(p for p in record.read_text(encoding="utf-8").splitlines() if p)
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--py-trace")
    args = parser.parse_args()
    build = args.build.resolve()

    programs, missing_programs = started_programs()
    for name in missing_programs:
        print(f"check_packages: the program {name} that corvane starts is not installed; "
              f"{PACKAGE_LIST.relative_to(ROOT)} must install its package", file=sys.stderr)
    sources = [("CMake cache", cmake_cache_paths(build)), ("build", ninja_paths(build)),
               ("ldd", loaded_libraries(build)), ("started program", programs)]
    if args.py_trace:
        traced = traced_python_files(args.py_trace)
        if not traced:
            print("check_packages: no Python module was traced; is PYTHONPATH set to tools/pytrace?",
                  file=sys.stderr)
            return 1
        sources.append(("Python module", traced))

    # A path is covered when one of its owners is installed by the list; a
    # folder such as /usr/include has many owners and any listed one will do.
    index = PackageIndex()
    allowed = depends_closure(named_packages()) | essential_packages()
    checked = uncovered = 0
    for source, paths in sources:
        for path in sorted(paths):
            packages = index.owners(path)
            if not packages:
                continue
            checked += 1
            if packages & allowed:
                continue
            uncovered += 1
            print(f"check_packages: {source} {path} comes from {', '.join(sorted(packages))}, "
                  f"which {PACKAGE_LIST.relative_to(ROOT)} does not install", file=sys.stderr)
    uncovered += len(missing_programs)
    print(f"check_packages: {checked} packaged files used, {uncovered} not installed by the list")
    return 1 if uncovered else 0


if __name__ == "__main__":
    sys.exit(main())
