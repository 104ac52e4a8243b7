#!/usr/bin/python3
"""The checks of the integration run find what they are there to find:
check-tree.py on a scratch repository, fuzz.sh on a copy of itself in a
scratch tree whose fuzz target is a stand-in that plants faults, the
fuzz targets' dictionaries, and check-format.sh on a scratch repository
with the tree's .clang-format.

usage: ci_scripts_test.py <source folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
CHECK_TREE = os.path.join(SOURCE, "scripts", "check-tree.py")
FUZZ_SH = os.path.join(SOURCE, "scripts", "fuzz.sh")
CHECK_FORMAT = os.path.join(SOURCE, "scripts", "check-format.sh")

# The stand-in target: what FAKE_ACTION says, with the arguments fuzz.sh gives.
FAKE_TARGET = textwrap.dedent("""\
    #!/usr/bin/env bash
    prefix=
    for a in "$@"; do case $a in -artifact_prefix=*) prefix=${a#-artifact_prefix=};; esac; done
    echo "#10	DONE   cov: 1 ft: 1 corp: 1/1b exec/s: 10 rss: 1Mb" >&2
    echo "stat::number_of_executed_units: 10" >&2
    case $FAKE_ACTION in
      clean) ;;
      fault) echo "==1==ERROR: AddressSanitizer: SEGV" >&2; exit 1;;
      report-in-artifacts) : >"$prefix$FAKE_NAME";;
      report-in-working-folder) : >"$FAKE_NAME";;
      arguments) printf '%s\n' "$@" >"$FAKE_NAME";;
    esac
    exit 0
    """)


def git(root, *args):
    subprocess.run(["git", "-C", root, *args], check=True, capture_output=True)


class CheckTree(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.tmp.name, "repo")
        os.makedirs(self.root)
        git(self.root, "init", "-q")
        self.write("src/main.cpp")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, path):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("x\n")

    def check(self, *args):
        r = subprocess.run([sys.executable, CHECK_TREE, args[0], self.root, *args[1:]], capture_output=True, text=True)
        return r.returncode, r.stdout.split()

    def test_generated_reports_in_the_index_fail(self):
        cases = [
            (".10364", True), ("plastora/.31277", True), ("asan.log.4711", True), ("ubsan.99", True),
            ("crash-941317a9", True), ("build-tools/leak-1a2b", True), ("timeout-00", True), ("oom-ff", True),
            ("slow-unit-12", True),
            ("fuzz/regress/fuzz_xls/crash-kept-on-purpose", False), ("fuzz/regress/fuzz_xls/damaged.xls", False),
            (".gitattributes", False), ("libfoo.so.1", False), ("docs/crash-course.md", True),
            ("src/crashes.cpp", False), ("v1.2", False),
        ]
        for path, fails in cases:
            with self.subTest(path=path):
                self.write(path)
                git(self.root, "add", "-f", "--", path)
                code, found = self.check("tracked")
                self.assertEqual((code, found), (1, [path]) if fails else (0, []))
                git(self.root, "rm", "-q", "--cached", "--", path)

    def test_a_run_leaving_files_outside_the_build_folders_fails(self):
        with open(os.path.join(self.root, ".gitignore"), "w") as f:
            f.write("/build/\n/build-*/\n*.swp\n")
        git(self.root, "add", ".")
        self.write("notes.txt")  # there before the run: not the run's
        before = os.path.join(self.tmp.name, "before")
        with open(before, "w") as f:
            subprocess.run([sys.executable, CHECK_TREE, "stray", self.root], stdout=f, check=False)
        self.assertEqual(self.check("left", before), (0, []))
        # Inside the build folders anything goes; elsewhere, ignored or not, it fails.
        self.write("build/tests/out.txt")
        self.write("build-fuzz/fuzz-artifacts/crash-1")
        self.assertEqual(self.check("left", before), (0, []))
        self.write(".4242")
        self.write("plastora/edit.swp")
        self.write("results/picture.png")
        self.assertEqual(self.check("left", before), (1, [".4242", "plastora/edit.swp", "results/picture.png"]))


class FuzzScript(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        tree = os.path.join(self.tmp.name, "tree")
        os.makedirs(os.path.join(tree, "scripts"))
        os.makedirs(os.path.join(tree, "fuzz", "corpus", "fuzz_fake"))
        shutil.copy(FUZZ_SH, os.path.join(tree, "scripts"))
        open(os.path.join(tree, "fuzz", "lsan.supp"), "w").close()
        self.build = os.path.join(self.tmp.name, "build-fuzz")
        os.makedirs(os.path.join(self.build, "fuzz"))
        target = os.path.join(self.build, "fuzz", "fuzz_fake")
        with open(target, "w") as f:
            f.write(FAKE_TARGET)
        os.chmod(target, 0o755)
        self.tree = tree
        self.artifacts = os.path.join(self.build, "fuzz-artifacts", "fuzz_fake")

    def tearDown(self):
        self.tmp.cleanup()

    def run_fuzz(self, action, name=""):
        env = dict(os.environ, BRELO_FUZZ_BUILD=self.build, BRELO_FUZZ_NO_BUILD="1", FAKE_ACTION=action,
                   FAKE_NAME=name, TMPDIR=self.tmp.name)
        r = subprocess.run(["bash", os.path.join(self.tree, "scripts", "fuzz.sh"), "fuzz_fake", "1"], env=env,
                           capture_output=True, text=True)
        return r.returncode, r.stderr

    def test_a_clean_run_passes(self):
        code, err = self.run_fuzz("clean")
        self.assertEqual(code, 0, err)

    def test_a_fault_the_fuzzer_reports_fails(self):
        code, err = self.run_fuzz("fault")
        self.assertNotEqual(code, 0)
        self.assertIn("SEGV", err)

    def test_a_report_left_by_a_run_that_came_through_fails(self):
        for where in ("report-in-artifacts", "report-in-working-folder"):
            for name in ("crash-5e1f", "leak-77", "timeout-0a", "oom-3"):
                with self.subTest(where=where, name=name):
                    code, err = self.run_fuzz(where, name)
                    self.assertNotEqual(code, 0, err)
                    self.assertIn(name, err)
                    folder = self.artifacts if where == "report-in-artifacts" else self.tree
                    os.remove(os.path.join(folder, name))

    def test_the_dictionary_of_the_target_is_passed_where_there_is_one(self):
        given = os.path.join(self.tmp.name, "arguments")
        for have in (False, True):
            with self.subTest(dictionary=have):
                if have:
                    os.makedirs(os.path.join(self.tree, "fuzz", "dict"))
                    open(os.path.join(self.tree, "fuzz", "dict", "fuzz_fake.dict"), "w").close()
                code, err = self.run_fuzz("arguments", given)
                self.assertEqual(code, 0, err)
                with open(given) as f:
                    dicts = [a for a in f.read().split("\n") if a.startswith("-dict=")]
                self.assertEqual(dicts, ["-dict=fuzz/dict/fuzz_fake.dict"] if have else [])

    def test_every_dictionary_belongs_to_a_target_and_reads(self):
        folder = os.path.join(SOURCE, "fuzz", "dict")
        targets = set(os.listdir(os.path.join(SOURCE, "fuzz", "corpus")))
        for name in sorted(os.listdir(folder)):
            with self.subTest(dictionary=name):
                self.assertTrue(name.endswith(".dict") and name[: -len(".dict")] in targets)
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    for line in f.read().splitlines():
                        entry = line.strip()
                        self.assertTrue(not entry or entry.startswith("#") or
                                        (len(entry) > 2 and entry[0] == '"' and entry[-1] == '"'), line)

    def test_a_report_of_an_earlier_run_does_not_fail_the_next(self):
        os.makedirs(self.artifacts)
        stale = os.path.join(self.artifacts, "crash-earlier")
        open(stale, "w").close()
        os.utime(stale, (1, 1))
        code, err = self.run_fuzz("clean")
        self.assertEqual(code, 0, err)


class CheckFormat(unittest.TestCase):
    """The style check judges only what the commits since the recorded base
    add or touch, from the commits themselves."""

    # Laid out as .clang-format has it, and the same code laid out badly.
    GOOD = "int Sum(int a, int b) { return a + b; }\n"
    BAD = "int Sum( int a,int b ){return a+b;}\n"

    def setUp(self):
        if not shutil.which("clang-format-14") and not shutil.which("clang-format"):
            self.skipTest("no clang-format")
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.tmp.name, "repo")
        os.makedirs(os.path.join(self.root, "scripts"))
        shutil.copy(CHECK_FORMAT, os.path.join(self.root, "scripts"))
        shutil.copy(os.path.join(SOURCE, ".clang-format"), self.root)
        git(self.root, "init", "-q")
        git(self.root, "config", "user.email", "dev@example.invalid")
        git(self.root, "config", "user.name", "dev")
        # Code from before the base, badly laid out: it stays as it is.
        self.write("old.cpp", self.BAD)
        self.base = self.commit("the base")
        self.write("scripts/format-base", "# the base\n" + self.base + "\n")
        self.commit("the base recorded")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, path, text):
        with open(os.path.join(self.root, path), "w") as f:
            f.write(text)

    def commit(self, message):
        git(self.root, "add", "-A")
        git(self.root, "commit", "-q", "-m", message)
        return subprocess.run(["git", "-C", self.root, "rev-parse", "HEAD"], check=True, capture_output=True,
                              text=True).stdout.strip()

    def check(self, *args):
        r = subprocess.run(["bash", os.path.join(self.root, "scripts", "check-format.sh"), *args],
                           capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr

    def test_untouched_lines_and_well_laid_out_changes_pass(self):
        self.write("new.cpp", self.GOOD)
        self.write("old.cpp", self.BAD + "\n" + self.GOOD)
        self.commit("a change laid out well")
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_a_badly_laid_out_line_fails_in_a_new_file_and_in_an_old_one(self):
        for path, text in (("new.cpp", self.BAD), ("old.cpp", self.BAD + "\n" + self.BAD.replace("Sum", "Twice"))):
            with self.subTest(path=path):
                self.write(path, text)
                self.commit("a bad line in " + path)
                code, out = self.check()
                self.assertEqual(code, 1, out)
                self.assertIn(path, out)
                git(self.root, "reset", "-q", "--hard", "HEAD~1")

    def test_the_verdict_comes_from_the_commits_not_the_working_files(self):
        self.write("new.cpp", self.GOOD)
        self.commit("a good change")
        self.write("new.cpp", self.BAD)  # not committed
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_other_files_are_left_alone(self):
        self.write("notes.json", '{ "a":1,\n"b" :2}\n')
        self.write("run.sh", "echo  x\n")
        self.commit("no C++")
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_a_base_the_clone_lacks_is_an_error_not_a_pass(self):
        code, out = self.check("0123456789abcdef0123456789abcdef01234567")
        self.assertEqual(code, 2, out)
        self.assertIn("not in this clone", out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
