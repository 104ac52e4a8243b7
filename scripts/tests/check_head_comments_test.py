#!/usr/bin/python3
"""The head comment check finds the source files that open without one, on
a small planted tree in a temp folder, and leaves alone what it does not
check.

usage: check_head_comments_test.py <source folder>
"""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
CHECK = os.path.join(SOURCE, "scripts", "check-head-comments.py")

HEAD = "// What the file holds and its role.\n#pragma once\n"

# Files that pass: a head comment of either form, indented or after a mark.
GOOD = {
    "plastora/shell/Frame.h": HEAD,
    "plastora/shell/Frame.cpp": "/* The frame's window. */\n#include \"Frame.h\"\n",
    "tools/lumark/Main.cpp": "  // Lumark's start.\nint main() { return 0; }\n",
    "outside/printer/src/Bom.cpp": "\ufeff// A file saved with a byte-order mark.\n",
    "fuzz/targets/Target.cpp": "// One fuzz target.\n",
}

# Files without one, each a way to miss it.
BAD = {
    "plastora/document/view/View.cpp": '#include "View.h"\n// The view.\n',
    "platform/src/Blank.cpp": "\n// A head comment one line too low.\n",
    "components/dobrin/include/dobrin/Reader.h": "#pragma once\n",
    "testing/src/Empty.cpp": "",
    "cups/toskel/Filter.cpp": "int x; // a comment behind code is no head comment\n",
}

# Files the check leaves alone: tests and their fixtures, other folders,
# other kinds of file, hidden folders.
IGNORED = {
    "plastora/shell/tests/FrameTest.cpp": "#include <QTest>\n",
    "tools/travik/tests/fixtures/Stub.h": "#pragma once\n",
    "testing/tools/Helper.cpp": "int helper();\n",
    "samples/Sample.cpp": "int sample();\n",
    "plastora/shell/CMakeLists.txt": "add_library(x)\n",
    "plastora/shell/Notes.py": "print(1)\n",
    "plastora/.cache/Generated.cpp": "int generated();\n",
}


class CheckHeadComments(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def plant(self, files):
        for rel, text in files.items():
            full = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as fh:
                fh.write(text)

    def check(self):
        r = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True)
        listed = sorted(line.split(":", 1)[0] for line in r.stdout.splitlines())
        return r.returncode, listed, r.stdout + r.stderr

    def test_files_with_a_head_comment_pass(self):
        self.plant(GOOD)
        self.plant(IGNORED)
        code, listed, out = self.check()
        self.assertEqual((code, listed), (0, []), out)

    def test_each_file_without_one_is_listed(self):
        self.plant(GOOD)
        self.plant(BAD)
        self.plant(IGNORED)
        code, listed, out = self.check()
        self.assertEqual(code, 1, out)
        self.assertEqual(listed, sorted(BAD), out)

    def test_a_planted_file_fails_a_clean_tree(self):
        self.plant(GOOD)
        self.assertEqual(self.check()[0], 0)
        self.plant({"plastora/model/New.cpp": '#include "model/New.h"\n'})
        code, listed, out = self.check()
        self.assertEqual((code, listed), (1, ["plastora/model/New.cpp"]), out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
