#!/usr/bin/python3
"""Holds every shared library of the program folder to its declared interface.

usage: check-shared-libraries.py <program folder> <interfaces folder> [<folder>...]

The further folders hold more shared libraries held to the same rules (the
test plug-ins built outside the program folder).

Each library <name>.so must have <interfaces>/<name>.so.txt (written by
brelo_shared_interface), and
  - every symbol it exports matches its interface: a C entry ("c" lines),
    a C++ name ("cxx" lines, demangled) or one of the platform's host calls
    ("host" lines), and no entry it hides ("hide" lines);
  - every symbol it leaves undefined is defined by a library it links
    (its NEEDED closure as the loader finds it), unless the library leaves
    it to its host on purpose ("undefined" lines).
Prints each fault and exits 1 if there is one.
"""
import fnmatch
import os
import re
import subprocess
import sys

LINKER_SYMBOLS = {"_end", "_edata", "__bss_start", "_init", "_fini"}


def dynamic_symbols(path, defined):
    """(name, type) of the dynamic symbols defined in, or needed by, a library."""
    flag = "--defined-only" if defined else "--undefined-only"
    out = subprocess.run(["nm", "-D", flag, path], capture_output=True, text=True, check=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[-1], parts[-2]
        name = name.split("@")[0]
        symbols.append((name, kind))
    return symbols


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
    return dict(zip(names, out.splitlines()))


def needed_closure(path):
    """Paths of the libraries the loader maps for <path>; missing ones are faults."""
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    found, missing = [], []
    for line in out.splitlines():
        m = re.match(r"\s*(\S+) => (.*?) \(0x", line)
        loader = re.match(r"\s*(/\S+) \(0x", line)
        if m:
            found.append(m.group(2))
        elif loader:
            found.append(loader.group(1))
        elif "=> not found" in line:
            missing.append(line.split()[0])
    return found, missing


def read_manifest(path):
    entries = {"c": [], "cxx": [], "host": [], "hide": [], "undefined": []}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            kind, _, value = line.partition(" ")
            entries.setdefault(kind, []).append(value)
    return entries


def is_host_call(pretty, m):
    """A host call, with its arguments or ABI tag."""
    return any(pretty.startswith(h) and pretty[len(h):len(h) + 1] in ("(", "[") for h in m["host"])


def exported_ok(name, pretty, m):
    if name in m["hide"]:
        return False
    if not name.startswith("_Z"):
        return any(fnmatch.fnmatchcase(name, p) for p in m["c"])
    if any(fnmatch.fnmatchcase(pretty, p) for p in m["cxx"]):
        return True
    return is_host_call(pretty, m)


def check(lib, manifest_path, defined_cache):
    faults = []
    if not os.path.exists(manifest_path):
        return [f"{lib}: no declared interface ({os.path.basename(manifest_path)} missing)"]
    m = read_manifest(manifest_path)

    # Lower-case kinds other than u, v and w are local: listed, never bound.
    defined = [n for n, k in dynamic_symbols(lib, True)
               if n not in LINKER_SYMBOLS and (k.isupper() or k in "uvw")]
    pretty = demangle([n for n in defined if n.startswith("_Z")])
    extra = [pretty.get(n, n) for n in defined if not exported_ok(n, pretty.get(n, n), m)]
    if extra:
        shown = "\n    ".join(sorted(extra)[:12])
        faults.append(f"{lib}: exports {len(extra)} names beyond its interface:\n    {shown}")

    deps, missing = needed_closure(lib)
    for name in missing:
        faults.append(f"{lib}: needs {name}, which the loader does not find")
    available = set()
    for dep in deps:
        if dep not in defined_cache:
            defined_cache[dep] = {n for n, _ in dynamic_symbols(dep, True)}
        available |= defined_cache[dep]
    undefined = [n for n, k in dynamic_symbols(lib, False) if k not in ("w", "v")]
    open_names = [n for n in undefined if n not in available and n not in m["undefined"]]
    # A library carries its own copy of the host calls, so that it loads
    # beside an outside library that exports none.
    pretty_all = demangle([n for n in undefined if n.startswith("_Z")])
    borrowed = [pretty_all[n] for n in undefined if n in pretty_all and n not in m["undefined"]
                and is_host_call(pretty_all[n], m)]
    if borrowed:
        shown = "\n    ".join(sorted(borrowed)[:12])
        faults.append(f"{lib}: takes {len(borrowed)} host calls from a library it links:\n    {shown}")
    if open_names:
        pretty_u = demangle([n for n in open_names if n.startswith("_Z")])
        shown = "\n    ".join(sorted(pretty_u.get(n, n) for n in open_names)[:12])
        faults.append(f"{lib}: leaves {len(open_names)} names undefined that nothing it links defines:\n    {shown}")
    return faults


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program_folder, interfaces = sys.argv[1], sys.argv[2]
    libs = []
    for folder in [program_folder] + sys.argv[3:]:
        for root, _, files in os.walk(folder):
            libs += [os.path.join(root, f) for f in files if f.endswith(".so")]
    if not libs:
        print(f"no shared library under {program_folder}")
        return 1
    faults = []
    cache = {}
    for lib in sorted(libs):
        faults += check(lib, os.path.join(interfaces, os.path.basename(lib) + ".txt"), cache)
    for f in faults:
        print(f)
    print(f"{len(libs)} shared libraries, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
