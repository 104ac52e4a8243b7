#!/usr/bin/python3
"""Every source file of the programs opens with a head comment.

usage: check-head-comments.py <source folder>

The source files are the .cpp and .h files under the folders of FOLDERS;
folders named tests (with their fixtures) are left out, and so are hidden
folders. A file's first line must be a comment: it starts, after blanks,
with // or /* (a UTF-8 byte-order mark before it is allowed). Prints each
file whose first line is not, one a line relative to the source folder,
and exits 1 if there is one.
"""
import os
import sys

FOLDERS = ("plastora", "tools", "plugins", "framework", "platform", "printlib", "components", "outside",
           "cups", "testing/src", "fuzz")
SOURCES = (".cpp", ".h")
SKIPPED = "tests"
BOM = b"\xef\xbb\xbf"


def opens_with_comment(path):
    with open(path, "rb") as fh:
        first = fh.readline()
    if first.startswith(BOM):
        first = first[len(BOM):]
    first = first.lstrip(b" \t")
    return first.startswith(b"//") or first.startswith(b"/*")


def sources(root):
    """The source files to check, relative to root, sorted."""
    found = []
    for folder in FOLDERS:
        top = os.path.join(root, folder)
        for here, dirs, files in os.walk(top):
            dirs[:] = [d for d in dirs if d != SKIPPED and not d.startswith(".")]
            for name in files:
                if name.endswith(SOURCES):
                    found.append(os.path.relpath(os.path.join(here, name), root))
    return sorted(found)


def without_head_comment(root):
    return [rel for rel in sources(root) if not opens_with_comment(os.path.join(root, rel))]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    missing = without_head_comment(argv[1])
    for rel in missing:
        print(f"{rel}: the first line is no comment saying what the file holds")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
