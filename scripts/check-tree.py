#!/usr/bin/python3
"""What the work tree holds besides the sources.

usage: check-tree.py tracked ROOT
           the tree tracks no generated report: no sanitizer log (a name
           of a dot and a process id, or a sanitizer's name and one), and
           no fuzzer report (crash-, leak-, timeout-, oom-, slow-unit-)
           outside fuzz/regress/, where the inputs that once found a fault
           are kept
       check-tree.py stray ROOT
           the files outside the build folders that git does not track,
           ignored ones included, one a line
       check-tree.py left ROOT BEFORE
           the stray files that BEFORE (an earlier list of stray) lacks:
           what a run left behind

Each check prints what it finds and exits 1 when it finds anything.
"""
import os
import re
import subprocess
import sys

SANITIZER_LOG = re.compile(r"^(\.|(asan|lsan|ubsan|tsan|msan)[^/]*\.)\d+$")
FUZZER_REPORT = re.compile(r"^(crash|leak|timeout|oom|slow-unit)-")
KEPT_INPUTS = "fuzz/regress/"


def ls_files(root, *args):
    out = subprocess.run(["git", "-C", root, "ls-files", "-z", *args], check=True, capture_output=True).stdout
    return [p for p in out.decode("utf-8", "surrogateescape").split("\0") if p]


def generated_reports(paths):
    found = []
    for path in paths:
        name = os.path.basename(path)
        if SANITIZER_LOG.match(name) or (FUZZER_REPORT.match(name) and not path.startswith(KEPT_INPUTS)):
            found.append(path)
    return found


def in_build_folder(path):
    top = path.split("/", 1)[0]
    return top == "build" or top.startswith("build-")


def stray(root):
    outside_builds = ["--", ":(exclude)build/", ":(exclude,glob)build-*/**"]
    untracked = ls_files(root, "--others", "--exclude-standard", *outside_builds)
    ignored = ls_files(root, "--others", "--ignored", "--exclude-standard", *outside_builds)
    return sorted(p for p in set(untracked + ignored) if not in_build_folder(p))


def report(found, what):
    for path in found:
        print(path)
    if found:
        print(f"{len(found)} {what}", file=sys.stderr)
        return 1
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "tracked":
        return report(generated_reports(ls_files(argv[2])), "generated report(s) tracked by the tree")
    if len(argv) == 3 and argv[1] == "stray":
        return report(stray(argv[2]), "file(s) outside the build folders that git does not track")
    if len(argv) == 4 and argv[1] == "left":
        with open(argv[3], encoding="utf-8", errors="surrogateescape") as f:
            before = set(f.read().splitlines())
        return report([p for p in stray(argv[2]) if p not in before], "file(s) the run left outside the build folders")
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
