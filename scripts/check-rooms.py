#!/usr/bin/python3
"""Holds plastora/ to the order of its rooms.

usage: check-rooms.py <source folder> <build folder> [--list]

The rooms and their order are those of plastora/rooms.txt (from the bottom
up). A room uses only its own room and the rooms below it, and the design
document uses nothing of the shell (it reaches the frame through the links
it is given). Two things are checked:

  includes  every include of a room's file as the preprocessor takes it
            (through a macro, after a comment, split over lines, inside
            an included .inl or header): read from the build's dependency
            records (ninja -t deps, written from the compiler's -MD
            output) of each object compiled, with the flags of
            compile_commands.json. A header is settled by any object
            whose dependencies all lie in rooms the header's room may use;
            a room's object with an upward dependency, a header no object
            settles and a room's file that no target compiles are run
            through the preprocessor (-H) to name the file that includes
            upward. An include that finds no file fails too, and so does a
            room's source that the build has not compiled.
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
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Upward uses that are known and wait for their fix, each with its reason:
# ("include", file, included file) with paths under plastora/, or
# ("symbol", library target, symbol as c++filt prints it).
ALLOWED = set()

NOT_ROOMS = ("tests", "bench", "fuzz", "recordtests", "frametests", "screenshot")
SOURCES = (".cpp", ".h", ".inl")
# The preprocessor's -H lines (dots for the depth, then the file) and its
# report of an include that finds no file.
TREE_LINE = re.compile(r"^(\.+) (.+)$")
NO_FILE = re.compile(r"^(.+?):(\d+)(?::\d+)?: fatal error: (.+?): No such file or directory$")
ERROR = re.compile(r"^(.+?):\d+(?::\d+)?: (?:fatal )?error: (.+)$")
INCLUDE_FORM = re.compile(r'#[ \t]*include[ \t]*([<"])')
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


class Compile:
    """One compile command of compile_commands.json: the source, the object
    (relative to the build folder), the arguments and the folder it runs
    in."""

    def __init__(self, entry, build):
        self.args = entry.get("arguments") or shlex.split(entry.get("command", ""))
        self.directory = entry.get("directory", build)
        self.source = os.path.realpath(os.path.join(self.directory, entry["file"]))
        output = entry.get("output")
        if output is None and "-o" in self.args[:-1]:
            output = self.args[self.args.index("-o") + 1]
        self.output = os.path.relpath(os.path.realpath(os.path.join(self.directory, output or "")),
                                      os.path.realpath(build))

    def preprocess(self, root):
        """The arguments that run the preprocessor on root with this
        command's flags, printing every file it opens (-H)."""
        args, skip = [self.args[0]], False
        for arg in self.args[1:]:
            if skip:
                skip = False
            elif arg in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
            elif arg in ("-c", "-MD", "-MMD") or arg.startswith("-Werror") or \
                    os.path.realpath(os.path.join(self.directory, arg)) == self.source:
                continue
            else:
                args.append(arg)
        return args + ["-w", "-E", "-H", "-o", os.devnull, "-x", "c++", root]


def compile_commands(build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as fh:
        return [Compile(entry, build) for entry in json.load(fh)]


def ninja_program(build):
    """The ninja of the build (CMAKE_MAKE_PROGRAM of its cache), else the
    one on the path."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as fh:
            for line in fh:
                if line.startswith("CMAKE_MAKE_PROGRAM:"):
                    path = line.split("=", 1)[1].strip()
                    if os.path.basename(path).startswith("ninja") and os.path.exists(path):
                        return path
    except OSError:
        pass
    return shutil.which("ninja") or "ninja"


def dependency_records(build):
    """The dependencies the build recorded for each object (ninja -t deps):
    object relative to the build folder -> real paths, the source first."""
    out = subprocess.run([ninja_program(build), "-C", build, "-t", "deps"], check=True, capture_output=True,
                         text=True).stdout
    build = os.path.realpath(build)
    records, current, real = {}, None, {}
    for line in out.splitlines():
        if not line.strip():
            continue
        if line[0].isspace():
            if current is not None:
                dep = line.strip()
                if dep not in real:
                    real[dep] = os.path.realpath(os.path.join(build, dep))
                current.append(real[dep])
        else:
            current = records.setdefault(os.path.normpath(line.split(": #deps")[0]), [])
    return records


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
                yield rel


def include_tree(command, root):
    """What the preprocessor opens from root with a command's flags: the
    includes as (includer, included) real paths, the includes that find no
    file as (includer, line, name) and the other errors it stops at."""
    r = subprocess.run(command.preprocess(root), cwd=command.directory, capture_output=True, text=True)
    stack, edges, no_file, errors = [os.path.realpath(root)], [], [], []
    for line in r.stderr.splitlines():
        m = TREE_LINE.match(line)
        if m:
            depth = len(m.group(1))
            path = os.path.realpath(os.path.join(command.directory, m.group(2)))
            del stack[depth:]
            edges.append((stack[-1], path))
            stack.append(path)
            continue
        m = NO_FILE.match(line)
        if m:
            no_file.append((os.path.realpath(os.path.join(command.directory, m.group(1))), int(m.group(2)),
                            m.group(3)))
            continue
        m = ERROR.match(line)
        if m:
            errors.append(m.group(2))
    if r.returncode != 0 and not no_file and not errors:
        errors.append(f"exit code {r.returncode}")
    return edges, no_file, errors


def include_as_written(path, line, name):
    """An include that finds no file as its line writes it: "name" or
    <name>, the bare name when a macro spells it."""
    try:
        with open(path, encoding="utf-8", errors="replace") as fh:
            text = fh.read().splitlines()[line - 1]
    except (OSError, IndexError):
        return name
    m = INCLUDE_FORM.search(text)
    if not m:
        return name
    return f'"{name}"' if m.group(1) == '"' else f"<{name}>"


def scan_includes(source, build, rooms):
    """Upward includes as (file, included file), includes that find no
    file as (file, include as written) and other faults as texts."""
    plastora = os.path.realpath(os.path.join(source, "plastora"))

    def rel_of(path):
        if not path.startswith(plastora + os.sep):
            return None
        return os.path.relpath(path, plastora)

    files = set(room_files(plastora, rooms))
    commands = compile_commands(build)
    faults = []
    try:
        records = dependency_records(build)
    except (OSError, subprocess.CalledProcessError) as e:
        records = {}
        faults.append(f"the build's dependency records cannot be read ({e})")

    settled, context, looks, unbuilt = set(), {}, [], set()
    for command in commands:
        src = rel_of(command.source)
        deps = records.get(command.output)
        if deps is None:
            if src in files:
                faults.append(f"{src}: no dependency record of {command.output} in the build (build it first)")
                unbuilt.add(src)
            continue
        rels = [r for r in (rel_of(d) for d in [command.source] + deps) if r and rooms.of(r)]
        used = {rooms.of(r) for r in rels}
        settles = {room for room in rooms.order if all(rooms.may_use(room, u) for u in used)}
        for r in rels:
            context.setdefault(r, command)
            if rooms.of(r) in settles:
                settled.add(r)
        if src in files and rooms.of(src) not in settles:
            looks.append((command, src))
    # Room files that no object settles are read with the flags of an
    # object that includes them, else of one in the same folder or room.
    by_folder, by_room = {}, {}
    for command in commands:
        src = rel_of(command.source)
        if src and rooms.of(src):
            by_folder.setdefault(os.path.dirname(src), command)
            by_room.setdefault(rooms.of(src), command)
    looked = {src for _, src in looks} | unbuilt
    for rel in sorted(files - settled):
        if rel in looked:
            continue
        command = context.get(rel) or by_folder.get(os.path.dirname(rel)) or by_room.get(rooms.of(rel)) or \
            next(iter(by_room.values()), None)
        if command is None:
            faults.append(f"{rel}: no compile command of a room to read it with")
        else:
            looks.append((command, rel))

    upward, unresolved = set(), set()
    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        trees = pool.map(lambda look: include_tree(look[0], os.path.join(plastora, look[1])), looks)
        for (command, root), (edges, no_file, errors) in zip(looks, trees):
            found = False
            for a, b in edges:
                ra, rb = rel_of(a), rel_of(b)
                if ra in files and rb and rooms.of(rb) and not rooms.may_use(rooms.of(ra), rooms.of(rb)):
                    upward.add((ra, rb))
                    found = True
            if not found:
                # Through a file outside the rooms: the root answers for
                # the room files that such a file includes.
                for a, b in edges:
                    rb = rel_of(b)
                    if rel_of(a) not in files and rb and rooms.of(rb) and \
                            not rooms.may_use(rooms.of(root), rooms.of(rb)):
                        upward.add((root, rb))
            for path, line, name in no_file:
                includer = rel_of(path)
                unresolved.add((includer if includer in files else root, include_as_written(path, line, name)))
            for text in errors:
                faults.append(f"{root}: the preprocessor stops: {text}")
    return sorted(upward), sorted(unresolved), faults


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
    upward, unresolved, read_faults = scan_includes(source, build, rooms)
    symbols, missing = scan_symbols(build, rooms)
    if "--list" in sys.argv:
        for s, t in upward:
            print(f"include {s} -> {t}")
        for t, room, m, name, dt, dr in symbols:
            print(f"symbol {t} ({room}, {m}) -> {dt} ({dr}): {name}")
        return 0
    found = {("include", s, t) for s, t in upward} | {("symbol", f[0], f[3]) for f in symbols}
    faults = list(read_faults)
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
