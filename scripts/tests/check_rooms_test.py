#!/usr/bin/python3
"""The room checks find each kind of upward use, on small planted trees.

usage: check_rooms_test.py <source folder> <cmake> <c++ compiler> <ar> <ninja>

Each case plants a tree of rooms in a temp folder (the real room order and
the real CMake module), adds one fault and runs the check on it: the
include and symbol check of scripts/check-rooms.py after a ninja build of
the planted tree (so the check reads the compiler's dependency records),
the link check of cmake/BreloRooms.cmake through a configuration of the
planted tree.
"""
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import types
import unittest
from contextlib import redirect_stdout

SOURCE, CMAKE, CXX, AR, NINJA = sys.argv[1:6]
CHECK = os.path.join(SOURCE, "scripts", "check-rooms.py")

# The clean tree: each room's file includes only its own room and the ones
# below; the program room sits on top.
CLEAN = {
    "core/Core.h": "int CoreValue();\n",
    "core/Core.cpp": '#include "Core.h"\n#include <vector>\nint CoreValue() { return 1; }\n',
    "shell/Frame.h": '#include "core/Core.h"\n#include <string>\n',
    "shell/MainFrame.h": '#include "Frame.h"\n',
    "app/Links.h": '#include "shell/MainFrame.h"\n#include <properties/Page.h>\n',
    "document/Doc.h": '#include <core/Core.h>\n',
    "document/view/View.cpp": '#include "document/Doc.h"\n#include "../Doc.h"\n',
    "properties/Page.h": '#include "shell/Frame.h"\n#include "document/Doc.h"\n',
    "properties/tests/PageTest.cpp": '#include "app/Links.h"\n#include "Missing.h"\n',
}

# One upward include each: (files written, the fault reported). The
# include is found however the preprocessor reaches it.
PAGE = "of the room properties that shell may not use"
INCLUDES = [
    ({"shell/Up.cpp": '#include "properties/Page.h"\n'}, f"shell/Up.cpp includes properties/Page.h, {PAGE}"),
    ({"shell/Up.cpp": "#include <properties/Page.h>\n"}, f"shell/Up.cpp includes properties/Page.h, {PAGE}"),
    ({"shell/Up.h": '  #  include   "properties/Page.h"\n'}, f"shell/Up.h includes properties/Page.h, {PAGE}"),
    ({"document/view/Up.cpp": '#include "app/Links.h"\n'},
     "document/view/Up.cpp includes app/Links.h, of the room program that document may not use"),
    ({"shell/Up.cpp": "#include <app/Links.h>\n"},
     "shell/Up.cpp includes app/Links.h, of the room program that shell may not use"),
    ({"document/view/Up.cpp": '#include "shell/MainFrame.h"\n'},
     "document/view/Up.cpp includes shell/MainFrame.h, of the room shell that document may not use"),
    # Through a macro, after a comment, split over lines.
    ({"shell/Up.cpp": '#define PAGE_OF(x) #x\n#include PAGE_OF(properties/Page.h)\n'},
     f"shell/Up.cpp includes properties/Page.h, {PAGE}"),
    ({"shell/Up.cpp": '/* the page */ #include "properties/Page.h"\n'},
     f"shell/Up.cpp includes properties/Page.h, {PAGE}"),
    ({"shell/Up.cpp": '#include \\\n  "properties/Page.h"\n'}, f"shell/Up.cpp includes properties/Page.h, {PAGE}"),
    ({"shell/Up.cpp": "#inc\\\nlude <properties/Page.h>\n"}, f"shell/Up.cpp includes properties/Page.h, {PAGE}"),
    # Inside an included .inl and header: the file that includes is named.
    ({"shell/Up.cpp": '#include "Up.inl"\n', "shell/Up.inl": '#include "properties/Page.h"\n'},
     f"shell/Up.inl includes properties/Page.h, {PAGE}"),
    ({"shell/Up.cpp": '#include "shell/Up.h"\n', "shell/Up.h": '#include "Up.inl"\n',
      "shell/Up.inl": "#define UP <properties/Page.h>\n#include UP\n"},
     f"shell/Up.inl includes properties/Page.h, {PAGE}"),
    # A header of the shell that only a room above includes.
    ({"properties/Uses.cpp": '#include "shell/Up.h"\n', "shell/Up.h": '#include "properties/Page.h"\n'},
     f"shell/Up.h includes properties/Page.h, {PAGE}"),
    # Through a file outside the rooms: the room's file answers for it.
    ({"shell/Up.cpp": '#include "outside/Bridge.h"\n'}, f"shell/Up.cpp includes properties/Page.h, {PAGE}"),
    # A source no target compiles is read as well.
    ({"shell/Loose.cpp": '#include "properties/Page.h"\n'}, f"shell/Loose.cpp includes properties/Page.h, {PAGE}"),
    ({"model/Up.h": '#include "Nowhere.h"\n'}, 'model/Up.h includes "Nowhere.h", which names no file of the project'),
    ({"model/Up.h": "#include <shell/Nowhere.h>\n"},
     "model/Up.h includes <shell/Nowhere.h>, which names no file of the project"),
    ({"model/Up.cpp": '#include "Nowhere.h"\n'},
     "model/Up.cpp: no dependency record of obj/model/Up.cpp.o in the build (build it first)"),
]
# Files outside the rooms that the planted build includes.
OUTSIDE = {"outside/Bridge.h": '#include "properties/Page.h"\n'}
# Sources the planted build leaves out, as a target would.
NOT_BUILT = ("shell/Loose.cpp",)

# Archives of the planted rooms: (room, target, file, source).
CLEAN_LIBRARIES = [
    ("core", "plastora_core", "core/Core.cpp", "int CoreValue() { return 1; }\n"),
    ("properties", "plastora_properties", "properties/Page.cpp",
     "int CoreValue();\nint PageRun(int n) { return n + CoreValue(); }\n"),
    ("document", "plastora_designview", "document/view/Commands.cpp",
     "int CoreValue();\nint ViewRun() { return CoreValue(); }\n"),
]

# One upward call each, made without an include: (room, target, file,
# source, the fault reported).
SYMBOLS = [
    ("document", "plastora_designview", "document/view/Up.cpp",
     "int PageRun(int);\nint ViewUp() { return PageRun(2); }\n",
     "plastora_designview (room document, Up.cpp.o) uses PageRun(int), "
     "defined in plastora_properties of the room properties above it"),
    ("core", "plastora_core", "core/Up.cpp",
     "namespace brelo { struct Page { static int count; }; }\nint CoreUp() { return brelo::Page::count; }\n",
     "plastora_core (room core, Up.cpp.o) uses brelo::Page::count, "
     "defined in plastora_properties of the room properties above it"),
]
PAGE_COUNT = "namespace brelo { struct Page { static int count; }; int Page::count = 3; }\n"


def load_check():
    # The script's file name has a dash, so it is loaded by path.
    module = types.ModuleType("check_rooms")
    module.__file__ = str(CHECK)
    sys.modules["check_rooms"] = module
    with open(CHECK, encoding="utf-8") as source:
        exec(compile(source.read(), str(CHECK), "exec"), module.__dict__)
    return module


class Tree:
    """A planted source folder and build folder in a temp folder."""

    def __init__(self, tmp):
        self.src, self.build = os.path.join(tmp, "src"), os.path.join(tmp, "build")
        self.plastora = os.path.join(self.src, "plastora")
        os.makedirs(self.plastora)
        os.makedirs(os.path.join(self.build, "rooms"))
        shutil.copy(os.path.join(SOURCE, "plastora", "rooms.txt"), self.plastora)
        self.libraries = {}
        for rel, text in CLEAN.items():
            self.write(rel, text)
        for rel, text in OUTSIDE.items():
            path = os.path.join(self.src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        with open(os.path.join(self.build, "CMakeCache.txt"), "w") as f:
            f.write(f"CMAKE_MAKE_PROGRAM:FILEPATH={NINJA}\n")
        for lib in CLEAN_LIBRARIES:
            self.add_library(*lib)

    def write(self, rel, text):
        path = os.path.join(self.plastora, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def add_library(self, room, target, rel, text):
        """Adds a source to a room's archive and rebuilds it."""
        self.write(rel, text)
        obj_dir = os.path.join(self.build, target)
        os.makedirs(obj_dir, exist_ok=True)
        obj = os.path.join(obj_dir, os.path.basename(rel) + ".o")
        subprocess.run([CXX, "-c", os.path.join(self.plastora, rel), "-o", obj], check=True)
        archive = os.path.join(self.build, "lib", f"lib{target}.a")
        os.makedirs(os.path.dirname(archive), exist_ok=True)
        subprocess.run([AR, "rcs", archive, obj], check=True)
        self.libraries[target] = (room, archive)
        with open(os.path.join(self.build, "rooms", "libraries.txt"), "w") as f:
            for t, (r, a) in sorted(self.libraries.items()):
                f.write(f"{r} {t} {a}\n")

    def build_objects(self):
        """Compiles every source of the planted tree (NOT_BUILT aside) with
        ninja, the compiler writing its dependencies (-MD) for ninja's
        records, and writes the compile commands; a source that does not
        compile leaves no record."""
        flags = f"-I{self.plastora} -I {os.path.join(self.plastora, 'shell')} -iquote {self.src}"
        commands = []
        lines = ["rule cxx", f"  command = {CXX} -MD -MF $out.d {flags} -o $out -c $in", "  depfile = $out.d",
                 "  deps = gcc", ""]
        for folder, _, files in os.walk(self.plastora):
            for f in sorted(files):
                rel = os.path.relpath(os.path.join(folder, f), self.plastora)
                if not f.endswith(".cpp") or rel in NOT_BUILT:
                    continue
                src, obj = os.path.join(self.plastora, rel), f"obj/{rel}.o"
                lines.append(f"build {obj}: cxx {src}")
                commands.append({"directory": self.build, "file": src,
                                 "command": f"{CXX} {flags} -o {obj} -c {src}"})
        with open(os.path.join(self.build, "build.ninja"), "w") as f:
            f.write("\n".join(lines) + "\n")
        with open(os.path.join(self.build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        subprocess.run([NINJA, "-C", self.build, "-k", "0"], capture_output=True, text=True)

    def check(self, *extra):
        self.build_objects()
        r = subprocess.run([sys.executable, CHECK, self.src, self.build, *extra], capture_output=True, text=True)
        lines = r.stdout.splitlines()
        return r.returncode, lines[:-1], r.stdout

class IncludesAndSymbols(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as tmp:
            code, faults, out = Tree(tmp).check()
        self.assertEqual((code, faults), (0, []), out)

    def test_each_upward_include_fails(self):
        for files, fault in INCLUDES:
            with self.subTest(files=files), tempfile.TemporaryDirectory() as tmp:
                tree = Tree(tmp)
                for rel, text in files.items():
                    tree.write(rel, text)
                code, faults, out = tree.check()
                self.assertEqual((code, faults), (1, [fault]), out)

    def test_each_upward_symbol_fails(self):
        for room, target, rel, text, fault in SYMBOLS:
            with self.subTest(fault=fault), tempfile.TemporaryDirectory() as tmp:
                tree = Tree(tmp)
                tree.add_library("properties", "plastora_properties", "properties/Count.cpp", PAGE_COUNT)
                tree.add_library(room, target, rel, text)
                code, faults, out = tree.check()
                self.assertEqual((code, faults), (1, [fault]), out)

    def test_missing_archive_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = Tree(tmp)
            os.remove(tree.libraries["plastora_core"][1])
            code, faults, out = tree.check()
        self.assertEqual(code, 1, out)
        self.assertEqual(len(faults), 1, out)
        self.assertIn("plastora_core: no archive at", faults[0])

    def test_list_prints_each_upward_use(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = Tree(tmp)
            tree.write(*next(iter(INCLUDES[0][0].items())))
            tree.add_library(*SYMBOLS[0][:4])
            code, lines, out = tree.check("--list")
        self.assertEqual(code, 0, out)
        self.assertEqual(out.splitlines(), [
            "include shell/Up.cpp -> properties/Page.h",
            "symbol plastora_designview (document, Up.cpp.o) -> plastora_properties (properties): PageRun(int)"])

    def run_allowed(self, tree, allowed):
        tree.build_objects()
        check = load_check()
        check.ALLOWED = allowed
        out = io.StringIO()
        saved = sys.argv
        sys.argv = [CHECK, tree.src, tree.build]
        try:
            with redirect_stdout(out):
                code = check.main()
        finally:
            sys.argv = saved
        return code, out.getvalue().splitlines()[:-1]

    def test_allowed_cases_pass_and_gone_ones_fail(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = Tree(tmp)
            tree.write(*next(iter(INCLUDES[0][0].items())))
            tree.add_library(*SYMBOLS[0][:4])
            known = {("include", "shell/Up.cpp", "properties/Page.h"),
                     ("symbol", "plastora_designview", "PageRun(int)")}
            self.assertEqual(self.run_allowed(tree, known), (0, []))
            gone = ("include", "shell/Gone.cpp", "properties/Page.h")
            self.assertEqual(self.run_allowed(tree, known | {gone}),
                             (1, ["the allowed include shell/Gone.cpp -> properties/Page.h is gone: "
                                  "strike it from ALLOWED"]))


# The link check: the forms in which the shell's library names a library
# of a room above it: (link line in the shell's folder, target linked).
LINKS = [
    ("target_link_libraries(plastora_shell PUBLIC props_plain)", "props_plain"),
    ("target_link_libraries(plastora_shell PRIVATE props_private)", "props_private"),
    ("target_link_libraries(plastora_shell INTERFACE props_interface)", "props_interface"),
    ("target_link_libraries(plastora_shell PUBLIC $<TARGET_NAME_IF_EXISTS:props_if_exists>)", "props_if_exists"),
    ("target_link_libraries(plastora_shell PUBLIC $<$<CONFIG:Release>:props_config>)", "props_config"),
    ("target_link_libraries(plastora_shell PUBLIC $<BUILD_INTERFACE:$<LINK_ONLY:props_nested>>)", "props_nested"),
    ("target_link_libraries(plastora_shell PUBLIC Room::props_alias)", "props_alias"),
    ("target_link_libraries(plastora_shell PUBLIC plastora_program)", "plastora_program"),
]
UPPER = [t for _, t in LINKS if t != "plastora_program"]


class Links(unittest.TestCase):
    def configure(self, shell_links):
        """Configures a planted tree whose shell links as given; returns the
        exit code and cmake's output."""
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            os.makedirs(os.path.join(src, "cmake"))
            shutil.copy(os.path.join(SOURCE, "cmake", "BreloRooms.cmake"), os.path.join(src, "cmake"))
            files = {
                "CMakeLists.txt": "cmake_minimum_required(VERSION 3.25)\nproject(rooms LANGUAGES CXX)\n"
                                  "include(cmake/BreloRooms.cmake)\nforeach(dir ${BRELO_ROOM_DIRS})\n"
                                  "  if(EXISTS ${CMAKE_SOURCE_DIR}/plastora/${dir}/CMakeLists.txt)\n"
                                  "    add_subdirectory(plastora/${dir})\n  endif()\nendforeach()\n"
                                  "add_library(outside STATIC x.cpp)\nbrelo_check_room_links()\n",
                "x.cpp": "",
                "plastora/core/CMakeLists.txt": "add_library(plastora_core STATIC ../../x.cpp)\n"
                                                "target_link_libraries(plastora_core PUBLIC outside)\n",
                "plastora/shell/CMakeLists.txt": "add_library(plastora_shell STATIC ../../x.cpp)\n"
                                                 "target_link_libraries(plastora_shell PUBLIC plastora_core)\n"
                                                 + "".join(line + "\n" for line in shell_links),
                "plastora/app/CMakeLists.txt": "add_library(plastora_program STATIC ../../x.cpp)\n"
                                               "target_link_libraries(plastora_program PUBLIC plastora_shell"
                                               " props_plain)\n",
                "plastora/properties/CMakeLists.txt":
                    "".join(f"add_library({t} STATIC ../../x.cpp)\n"
                            f"target_link_libraries({t} PUBLIC plastora_shell plastora_core)\n" for t in UPPER)
                    + "add_library(Room::props_alias ALIAS props_alias)\n",
            }
            os.makedirs(os.path.join(src, "plastora"))
            shutil.copy(os.path.join(SOURCE, "plastora", "rooms.txt"), os.path.join(src, "plastora"))
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
                with open(os.path.join(src, rel), "w") as f:
                    f.write(text)
            r = subprocess.run([CMAKE, "-S", src, "-B", os.path.join(tmp, "build"), "-G", "Ninja",
                                f"-DCMAKE_CXX_COMPILER={CXX}", "-DCMAKE_BUILD_TYPE=Release"],
                               capture_output=True, text=True)
            listed = ""
            libraries = os.path.join(tmp, "build", "rooms", "libraries.txt")
            if os.path.exists(libraries):
                with open(libraries) as f:
                    listed = f.read()
            return r.returncode, r.stdout + r.stderr, listed

    def test_downward_links_pass_and_list_the_archives(self):
        code, out, listed = self.configure([])
        self.assertEqual(code, 0, out)
        rooms = sorted(line.split()[:2] for line in listed.splitlines())
        self.assertEqual(rooms, sorted([["core", "plastora_core"], ["shell", "plastora_shell"],
                                        ["program", "plastora_program"]] + [["properties", t] for t in UPPER]))

    def test_each_form_of_upward_link_fails(self):
        code, out, _ = self.configure([line for line, _ in LINKS])
        self.assertNotEqual(code, 0, out)
        for line, target in LINKS:
            room = "program" if target == "plastora_program" else "properties"
            self.assertIn(f"plastora_shell (room shell) links {target} of the room {room} above it", out, line)
        self.assertEqual(out.count("links "), len(LINKS), out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
