#!/usr/bin/python3
"""Builds the message database BRELO.db from the checked-in text sources.

  make_msgdb.py <msgstring.tsv> <resstring.tsv> <output BRELO.db>

Each source line is "key<TAB>English text"; '#' lines are comments. Every
language column gets the English text (no translations are kept yet), so a
lookup in any language gives a text. The database is written to a temp file
and renamed, so a failed run never leaves half a database behind.
"""
import os
import sqlite3
import sys

LANGS = ["eng", "kor", "chs", "cht", "fra", "esp", "per", "ptb", "rus", "jpn", "are"]


def read(path, numeric):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, sep, text = line.partition("\t")
            if not sep or not key or not text:
                sys.exit("%s:%d: expected key<TAB>text" % (path, n))
            if numeric:
                try:
                    key = int(key)
                except ValueError:
                    sys.exit("%s:%d: %r is not a number" % (path, n, key))
            if key in rows:
                sys.exit("%s:%d: %r appears twice" % (path, n, key))
            rows[key] = text
    return rows


def main():
    msg_path, res_path, out_path = sys.argv[1:4]
    messages = read(msg_path, False)
    resources = read(res_path, True)
    tmp = out_path + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    cols = ", ".join("msgstr_%s TEXT" % l for l in LANGS)
    db.execute("CREATE TABLE MsgString (msg_ID TEXT PRIMARY KEY, %s)" % cols)
    cols = ", ".join("str_%s TEXT" % l for l in LANGS)
    db.execute("CREATE TABLE ResourceString (str_ID INTEGER PRIMARY KEY, %s)" % cols)
    marks = ", ".join("?" * (len(LANGS) + 1))
    db.executemany("INSERT INTO MsgString VALUES (%s)" % marks,
                   [(k,) + (t,) * len(LANGS) for k, t in sorted(messages.items())])
    db.executemany("INSERT INTO ResourceString VALUES (%s)" % marks,
                   [(k,) + (t,) * len(LANGS) for k, t in sorted(resources.items())])
    db.commit()
    db.close()
    os.replace(tmp, out_path)


main()
