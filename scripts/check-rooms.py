#!/usr/bin/python3
"""Holds the includes of plastora/ to the order of its rooms.

usage: check-rooms.py <source folder> [--list]

A room includes only its own files and those of the rooms below it:
  core  model  database  shell  document  dataviews  properties  dataio  issuing  program
(program: plastora/shell/app, the main and the links that join the rooms).
The design document includes nothing of the shell (it reaches the frame
through the links it is given). Includes still waiting for their links are
listed in WAITING below; any other upward include fails, and so does a
waiting one that is gone (the list only shrinks). Tests, benchmarks and
fuzz runs are not rooms and are not checked. --list prints every upward
include found.
"""
import os
import re
import sys

ORDER = ["core", "model", "database", "shell", "document", "dataviews", "properties", "dataio", "issuing", "program"]

# Upward includes that wait for their links (file -> included file): none
# is left; the frame and the design view reach the rooms above them through
# the links the program fills in.
WAITING = set()

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
NOT_ROOMS = ("tests", "bench", "fuzz", "recordtests", "frametests", "screenshot")


def room(rel):
    """The room of a path relative to plastora/."""
    parts = rel.split("/")
    top = parts[0]
    if top == "shell" and len(parts) > 1 and parts[1] == "app":
        return "program"
    return top if top in ORDER else None


def scan(plastora):
    found = []
    for folder, dirs, files in os.walk(plastora):
        rel_folder = os.path.relpath(folder, plastora)
        if any(p in NOT_ROOMS for p in rel_folder.split("/")):
            dirs[:] = []
            continue
        for f in files:
            if not f.endswith((".cpp", ".h")):
                continue
            src = os.path.normpath(os.path.join(rel_folder, f))
            src_room = room(src)
            if src_room is None:
                continue
            with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as fh:
                text = fh.read()
            for inc in INCLUDE.findall(text):
                target = None
                for base in (plastora, folder):
                    if os.path.exists(os.path.join(base, inc)):
                        target = os.path.relpath(os.path.normpath(os.path.join(base, inc)), plastora)
                        break
                if target is None:
                    continue
                tgt_room = room(target)
                if tgt_room is None or tgt_room == src_room:
                    continue
                upward = ORDER.index(tgt_room) > ORDER.index(src_room)
                into_shell = src_room == "document" and tgt_room in ("shell", "program")
                if upward or into_shell:
                    found.append((src, target))
    return found


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    plastora = os.path.join(sys.argv[1], "plastora")
    found = scan(plastora)
    if "--list" in sys.argv:
        for s, t in sorted(found):
            print(f"{s} -> {t}")
        return 0
    faults = [f"{s} includes {t}, a room above it" for s, t in sorted(set(found)) if (s, t) not in WAITING]
    gone = sorted(WAITING - set(found))
    for s, t in gone:
        faults.append(f"{s} no longer includes {t}: strike it from the waiting list")
    for f in faults:
        print(f)
    print(f"{len(set(found))} upward includes, {len(set(found) & WAITING)} waiting for links, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
