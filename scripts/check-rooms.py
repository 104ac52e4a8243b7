#!/usr/bin/python3
"""Holds plastora/ to the order of its rooms.

usage: check-rooms.py <source folder> <build folder> [--list]

The rooms and their order are those of plastora/rooms.txt (from the bottom
up). A room uses only its own room and the rooms below it, and the design
document uses nothing of the shell (it reaches the frame through the links
it is given). Two things are checked:

  includes  every #include of a room's file, quoted or in angle brackets,
            found as the compiler finds it: beside the file (quoted only),
            then in the include folders the build passes (read from
            compile_commands.json of the build folder). An include that
            names a folder of the project but no file in it fails too.
  symbols   every symbol a room's static library leaves undefined that
            the library of some room defines must be defined in the same
            room or one below (nm on the archives the build lists in
            rooms/libraries.txt): a call made without an include, through
            a declaration of its own, is caught here.

The build itself stops at a link that reaches up (cmake/BreloRooms.cmake).
Known cases are listed in ALLOWED below; any other use upward fails, and so
does an allowed one that is gone (the list only shrinks). Tests,
benchmarks and fuzz runs are not rooms and are not checked. --list prints
every upward use found, allowed or not.
"""
import json
import os
import re
import shlex
import subprocess
import sys

# Upward uses that are known and wait for their fix, each with its reason:
# ("include", file, included file) with paths under plastora/, or
# ("symbol", library target, symbol as c++filt prints it).
ALLOWED = set()

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">\n]+)[">]', re.M)
NOT_ROOMS = ("tests", "bench", "fuzz", "recordtests", "frametests", "screenshot")
SOURCES = (".cpp", ".h")
# Global definitions nm reports that bind a use; weak ones (an inline
# function or template each user carries) do not tie a user to the definer.
STRONG = set("TDBRSGCA")


class Rooms:
    """The rooms of plastora/rooms.txt: names from the bottom up and the
    folder of each under plastora/."""

    def __init__(self, source):
        self.order, self.folders = [], {}
        with open(os.path.join(source, "plastora", "rooms.txt"), encoding="utf-8") as fh:
            for line in fh:
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                name, folder = line.split()
                self.order.append(name)
                self.folders[name] = folder

    def of(self, rel):
        """The room of a path relative to plastora/ (None outside the
        rooms): the room whose folder is the longest one holding it."""
        best = None
        for name, folder in self.folders.items():
            if rel == folder or rel.startswith(folder + "/"):
                if best is None or len(folder) > len(self.folders[best]):
                    best = name
        return best

    def may_use(self, user, used):
        if self.order.index(used) > self.order.index(user):
            return False
        return not (user == "document" and used in ("shell", "program"))


def include_roots(source, build):
    """The include folders inside the source tree that the build passes,
    plastora/ first, then in the order the build names them."""
    source = os.path.realpath(source)
    roots = [os.path.join(source, "plastora")]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as fh:
        commands = json.load(fh)
    for entry in commands:
        args = entry.get("arguments") or shlex.split(entry.get("command", ""))
        base = entry.get("directory", build)
        for i, arg in enumerate(args):
            if arg in ("-I", "-isystem", "-iquote") and i + 1 < len(args):
                path = args[i + 1]
            elif arg.startswith("-I") and len(arg) > 2:
                path = arg[2:]
            else:
                continue
            path = os.path.realpath(os.path.join(base, path))
            if (path == source or path.startswith(source + os.sep)) and path not in roots:
                roots.append(path)
    return roots


def room_files(plastora, rooms):
    for folder, dirs, files in os.walk(plastora):
        rel_folder = os.path.relpath(folder, plastora)
        if any(p in NOT_ROOMS for p in rel_folder.split("/")):
            dirs[:] = []
            continue
        dirs.sort()
        for f in sorted(files):
            rel = os.path.normpath(os.path.join(rel_folder, f))
            if f.endswith(SOURCES) and rooms.of(rel):
                yield folder, rel


def scan_includes(source, roots, rooms):
    """Upward includes as (file, included file) and includes of the
    project that find no file, as (file, include as written)."""
    plastora = os.path.realpath(os.path.join(source, "plastora"))
    project_folders = {d for r in roots if os.path.isdir(r) for d in os.listdir(r) if os.path.isdir(os.path.join(r, d))}
    upward, unresolved = [], []
    for folder, src in room_files(plastora, rooms):
        with open(os.path.join(folder, os.path.basename(src)), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for kind, inc in INCLUDE.findall(text):
            inc = inc.strip()
            bases = ([os.path.realpath(folder)] if kind == '"' else []) + roots
            target = next((os.path.join(b, inc) for b in bases if os.path.isfile(os.path.join(b, inc))), None)
            if target is None:
                if kind == '"' or ("/" in inc and inc.split("/")[0] in project_folders):
                    unresolved.append((src, f"{kind}{inc}{'>' if kind == '<' else kind}"))
                continue
            target = os.path.realpath(target)
            if not target.startswith(plastora + os.sep):
                continue
            target = os.path.relpath(target, plastora)
            src_room, tgt_room = rooms.of(src), rooms.of(target)
            if tgt_room and not rooms.may_use(src_room, tgt_room):
                upward.append((src, target))
    return sorted(set(upward)), sorted(set(unresolved))


def read_archive(path):
    """(defined, undefined) global symbols of an archive; undefined ones
    map to the member that uses them."""
    out = subprocess.run(["nm", "-P", "-g", path], check=True, capture_output=True, text=True).stdout
    defined, undefined, member = set(), {}, ""
    for line in out.splitlines():
        if line.endswith(":") and "[" in line:
            member = line[line.index("[") + 1:-2]
            continue
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.setdefault(name, member)
        elif kind in STRONG:
            defined.add(name)
    for name in defined:
        undefined.pop(name, None)
    return defined, undefined


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names) + "\n", check=True, capture_output=True,
                         text=True).stdout.splitlines()
    return dict(zip(names, out))


def scan_symbols(build, rooms):
    """Upward uses of symbols as (library, its room, member, symbol,
    defining library, its room), and the listed archives that are not
    there."""
    libs, missing = [], []
    with open(os.path.join(build, "rooms", "libraries.txt"), encoding="utf-8") as fh:
        for line in fh:
            if line.strip():
                room, target, path = line.split(None, 2)
                path = path.strip()
                if os.path.exists(path):
                    libs.append((room, target, *read_archive(path)))
                else:
                    missing.append((target, path))
    definer = {}
    for room, target, defined, _ in libs:
        for name in defined:
            definer.setdefault(name, []).append((room, target))
    found = []
    for room, target, _, undefined in libs:
        for name, member in undefined.items():
            where = definer.get(name)
            if not where or any(rooms.may_use(room, r) for r, _ in where):
                continue
            r, t = min(where, key=lambda w: rooms.order.index(w[0]))
            found.append((target, room, member, name, t, r))
    names = demangle(sorted({f[3] for f in found}))
    found = sorted({(t, room, m, names[n], dt, dr) for t, room, m, n, dt, dr in found})
    return found, missing


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        print(__doc__)
        return 2
    source, build = args
    rooms = Rooms(source)
    upward, unresolved = scan_includes(source, include_roots(source, build), rooms)
    symbols, missing = scan_symbols(build, rooms)
    if "--list" in sys.argv:
        for s, t in upward:
            print(f"include {s} -> {t}")
        for t, room, m, name, dt, dr in symbols:
            print(f"symbol {t} ({room}, {m}) -> {dt} ({dr}): {name}")
        return 0
    found = {("include", s, t) for s, t in upward} | {("symbol", f[0], f[3]) for f in symbols}
    faults = []
    for s, t in upward:
        if ("include", s, t) not in ALLOWED:
            faults.append(f"{s} includes {t}, of the room {rooms.of(t)} that {rooms.of(s)} may not use")
    for s, inc in unresolved:
        faults.append(f"{s} includes {inc}, which names no file of the project")
    for t, room, m, name, dt, dr in symbols:
        if ("symbol", t, name) not in ALLOWED:
            faults.append(f"{t} (room {room}, {m}) uses {name}, defined in {dt} of the room {dr} above it")
    for target, path in missing:
        faults.append(f"{target}: no archive at {path} (build it first)")
    for kind, a, b in sorted(ALLOWED - found):
        faults.append(f"the allowed {kind} {a} -> {b} is gone: strike it from ALLOWED")
    for f in faults:
        print(f)
    print(f"{len(upward)} upward includes, {len(unresolved)} unresolved includes, {len(symbols)} upward symbols, "
          f"{len(found & ALLOWED)} allowed, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
