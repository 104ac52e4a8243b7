#!/usr/bin/python3
"""Writes the C++ source holding a program's version block.

Input: a description with one item per line:
  FILE_VERSION a.b.c.d | PRODUCT_VERSION a.b.c.d | TRANSLATION llll cccc |
  TABLE kkkkkkkk | VALUE Name=text
Output: a C++ file that puts the encoded block into the section
".brelo_version" (see platform/VersionBlock.h for the encoding).
"""
import struct
import sys


STANDARD_NAMES = ["Comments", "CompanyName", "FileDescription", "FileVersion", "InternalName",
                  "LegalCopyright", "TradeMark", "OriginalFilename", "PrivateBuild", "ProductName",
                  "ProductVersion", "SpecialBuild"]


def fail(msg):
    sys.stderr.write("version block: %s\n" % msg)
    sys.exit(1)


def version_words(text):
    parts = text.replace(",", ".").split(".")
    try:
        nums = [int(p.strip()) for p in parts if p.strip() != ""]
    except ValueError:
        fail("bad version %r" % text)
    nums = (nums + [0, 0, 0, 0])[:4]
    if any(n < 0 or n > 0xFFFF for n in nums):
        fail("version part out of range in %r" % text)
    return (nums[0] << 16) | nums[1], (nums[2] << 16) | nums[3], nums


def text(t):
    units = t.encode("utf-16-le")
    n = len(units) // 2
    if n > 0xFFFF:
        fail("text too long")
    return struct.pack("<H", n) + units


def main():
    desc_path, out_path = sys.argv[1], sys.argv[2]
    file_version = product_version = "0.0.0.0"
    translations = []
    tables = []
    with open(desc_path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line:
                continue
            kw, _, rest = line.partition(" ")
            if kw == "FILE_VERSION":
                file_version = rest
            elif kw == "PRODUCT_VERSION":
                product_version = rest
            elif kw == "TRANSLATION":
                lang, cp = rest.split()
                translations.append((int(lang, 16), int(cp, 16)))
            elif kw == "TABLE":
                if len(rest) != 8:
                    fail("table key %r is not eight hexadecimal digits" % rest)
                int(rest, 16)
                tables.append((rest.lower(), []))
            elif kw == "VALUE":
                name, sep, value = rest.partition("=")
                if not sep or not name:
                    fail("value %r is not Name=text" % rest)
                if not tables:  # values before any TABLE: the English table
                    tables.append(("040904b0", []))
                tables[-1][1].append((name, value))
            else:
                fail("unknown item %r" % kw)
    fms, fls, fnums = version_words(file_version)
    pms, pls, pnums = version_words(product_version)
    if not tables:
        tables.append(("040904b0", []))
    # The first table carries all twelve standard values: the version texts
    # default to the numbers, the others to empty texts.
    first = tables[0][1]
    names = {n.lower() for n, _ in first}
    defaults = {"FileVersion": ".".join(str(n) for n in fnums),
                "ProductVersion": ".".join(str(n) for n in pnums)}
    for name in STANDARD_NAMES:
        if name.lower() not in names:
            first.append((name, defaults.get(name, "")))
    if not translations:
        translations = [(int(k[:4], 16), int(k[4:], 16)) for k, _ in tables]

    body = struct.pack("<IIII", fms, fls, pms, pls)
    body += struct.pack("<H", len(translations))
    for lang, cp in translations:
        body += struct.pack("<HH", lang, cp)
    body += struct.pack("<H", len(tables))
    for key, values in tables:
        body += text(key) + struct.pack("<H", len(values))
        for name, value in values:
            body += text(name) + text(value)
    total = 12 + len(body)
    block = b"BRVB" + struct.pack("<HHI", 1, 0, total) + body

    rows = []
    for i in range(0, len(block), 16):
        rows.append("    " + ", ".join("0x%02x" % b for b in block[i:i + 16]) + ",")
    src = ("// Generated at build time: the version block of this program.\n"
           "__attribute__((section(\".brelo_version\"), used, aligned(4)))\n"
           "extern const unsigned char brelo_version_block[] = {\n" + "\n".join(rows) + "\n};\n")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(src)


main()
