#!/usr/bin/python3
"""The interface check finds what it is there to find, on copies of built libraries.

usage: check_shared_libraries_test.py <program folder> <interfaces folder> <source folder>
                                      <platform archive> <c++ compiler>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "check-shared-libraries.py")
BIN, INTERFACES, SOURCE, PLATFORM_ARCHIVE, CXX = sys.argv[1:6]


class CheckSharedLibraries(unittest.TestCase):
    def run_check(self, lib, manifest):
        with tempfile.TemporaryDirectory() as tmp:
            folder, interfaces = os.path.join(tmp, "bin"), os.path.join(tmp, "interfaces")
            os.makedirs(folder)
            os.makedirs(interfaces)
            shutil.copy(os.path.join(BIN, lib), folder)
            if manifest is not None:
                with open(os.path.join(interfaces, os.path.basename(lib) + ".txt"), "w") as f:
                    f.write(manifest)
            r = subprocess.run([sys.executable, CHECK, folder, interfaces], capture_output=True, text=True)
            return r.returncode, r.stdout

    def declared(self, lib):
        with open(os.path.join(INTERFACES, lib + ".txt")) as f:
            return f.read()

    def test_declared_interface_passes(self):
        code, out = self.run_check("libcv.so", self.declared("libcv.so"))
        self.assertEqual(code, 0, out)

    def test_export_beyond_interface_fails(self):
        manifest = "".join(l for l in self.declared("libcv.so").splitlines(True) if "CVAutomation" not in l)
        code, out = self.run_check("libcv.so", manifest)
        self.assertEqual(code, 1, out)
        self.assertIn("exports 1 names beyond its interface", out)
        self.assertIn("CVAutomation", out)

    def build_fixture(self, tmp, link_platform):
        """A library with one C entry that calls the platform layer, linked
        the old way: the platform's copy exported, or left undefined."""
        src = os.path.join(tmp, "fixture.cpp")
        with open(src, "w") as f:
            f.write('#include "platform/Text.h"\n'
                    'extern "C" int FixtureEntry() { return static_cast<int>(brelo::U16ToInt(u"7")); }\n')
        out = os.path.join(tmp, "libfixture.so")
        cmd = [CXX, "-std=c++20", "-shared", "-fPIC", "-I", os.path.join(SOURCE, "platform", "include"), src, "-o", out]
        if link_platform:
            cmd += [PLATFORM_ARCHIVE, "-lpthread"]
        subprocess.run(cmd, check=True)
        return out

    def test_platform_layer_export_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            lib = self.build_fixture(tmp, True)
            code, out = self.run_check(lib, "c FixtureEntry\n")
        self.assertEqual(code, 1, out)
        self.assertIn("beyond its interface", out)
        self.assertIn("brelo::", out)

    def test_platform_left_undefined_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            lib = self.build_fixture(tmp, False)
            code, out = self.run_check(lib, "c FixtureEntry\n")
        self.assertEqual(code, 1, out)
        self.assertIn("leaves 1 names undefined", out)
        self.assertIn("brelo::U16ToInt", out)

    def test_undefined_not_left_to_host_fails(self):
        manifest = "".join(l for l in self.declared("libwatch.so").splitlines(True) if not l.startswith("undefined "))
        code, out = self.run_check("libwatch.so", manifest)
        self.assertEqual(code, 1, out)
        self.assertIn("leaves 2 names undefined", out)
        self.assertIn("brelo::PostMessage", out)

    def test_library_without_declared_interface_fails(self):
        code, out = self.run_check("libcv.so", None)
        self.assertEqual(code, 1, out)
        self.assertIn("no declared interface", out)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
