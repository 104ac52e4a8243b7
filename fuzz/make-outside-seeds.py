#!/usr/bin/python3
"""Writes the seeds that other programs write: openpyxl (.xlsx), xlwt
(.xls), Python's csv module (text), Python's sqlite3 (card databases), and,
where it is installed, Gnumeric's ssconvert (the three workbook and text
formats); then, from seeds the program wrote (its own seed writers and the
demo project), damaged copies (cut tails, flipped bytes) and variants of
the project file. Each is small and shows one thing: dates, formulas,
hidden sheets, shared strings, merged cells, code pages, page sizes, a
damaged tail. The seeds are written once and kept in fuzz/corpus/; run
this again only to renew them:
    /usr/bin/python3 fuzz/make-outside-seeds.py [<build folder with demo/>]
"""
import csv
import datetime
import io
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
import xlwt
from openpyxl.styles import Font

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

ROWS = [
    ["NAME", "NUMBER", "ISSUED", "PHOTO", "NOTE"],
    ["Jane Roe", 1001, datetime.date(2024, 3, 1), "jane.jpg", "plain"],
    ["\uae40\ubbfc\uc218", 1002.5, datetime.datetime(2023, 12, 31, 23, 59, 30), "", "quote \" and, comma"],
    ["Caf\u00e9 Noir", -3, datetime.date(1900, 3, 1), " ", "two\nlines"],
    ["", 0, None, "x.png", "=not a formula"],
]


def out(target, name):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def write_xlsx():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Cards"
    for row in ROWS:
        sheet.append(row)
    sheet["B7"] = "=SUM(B2:B4)"
    sheet["C2"].number_format = "yyyy-mm-dd"
    sheet["C3"].number_format = "dd/mm/yyyy hh:mm:ss"
    sheet["B3"].number_format = "#,##0.00"
    sheet["A1"].font = Font(bold=True)
    sheet.merge_cells("D6:E6")
    other = book.create_sheet("Zweite \u00dcbersicht")
    other["A1"] = True
    other["B2"] = 0.125
    other["B2"].number_format = "0.0%"
    other["C3"] = "\u0627\u0644\u0627\u0633\u0645"
    book.save(out("fuzz_xlsx", "openpyxl-two-sheets.xlsx"))

    one = openpyxl.Workbook()
    one.active["A1"] = "only"
    one.save(out("fuzz_xlsx", "openpyxl-one-cell.xlsx"))


def write_xls():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Cards")
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    stamp = xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm:ss")
    bold = xlwt.easyxf("font: bold on")
    for r, row in enumerate(ROWS):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.datetime):
                sheet.write(r, c, value, stamp)
            elif isinstance(value, datetime.date):
                sheet.write(r, c, value, date)
            else:
                sheet.write(r, c, value, bold if r == 0 else xlwt.Style.default_style)
    sheet.write(6, 1, xlwt.Formula("SUM(B2:B4)"))
    sheet.write_merge(5, 5, 3, 4, "merged")
    other = book.add_sheet("Zweite \u00dcbersicht")
    other.write(0, 0, True)
    other.write(1, 1, 0.125, xlwt.easyxf(num_format_str="0.0%"))
    other.write(2, 2, "\u0627\u0644\u0627\u0633\u0645")
    book.save(out("fuzz_xls", "xlwt-two-sheets.xls"))


def text_rows():
    return [["" if v is None else str(v) for v in row] for row in ROWS]


def write_text():
    # The target's first byte picks the reading mode (bit 0: the system
    # code page) and the code page (the bits above).
    def save(name, mode, data):
        with open(out("fuzz_textimport", name), "wb") as f:
            f.write(bytes([mode]) + data)

    s = io.StringIO()
    csv.writer(s, lineterminator="\r\n").writerows(text_rows())
    save("csv-module-bom-crlf.csv", 0x0A, s.getvalue().encode("utf-8-sig"))
    s = io.StringIO()
    csv.writer(s, delimiter=";", quoting=csv.QUOTE_ALL, lineterminator="\n").writerows(text_rows())
    save("csv-module-semicolon-quoted.csv", 0x0A, s.getvalue().encode("utf-8"))
    s = io.StringIO()
    csv.writer(s, delimiter="\t", lineterminator="\n").writerows(text_rows())
    save("csv-module-tabs-utf16.txt", 0x0A, s.getvalue().encode("utf-16"))
    save("csv-module-cp949.csv", 0x03, s.getvalue().replace("\u0627\u0644", "").encode("cp949", "replace"))


def write_with_gnumeric():
    ssconvert = shutil.which("ssconvert")
    if not ssconvert:
        print("ssconvert (gnumeric) not installed: its seeds are not renewed")
        return
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "cards.csv")
        with open(source, "w", newline="", encoding="utf-8") as f:
            csv.writer(f).writerows(text_rows())
        for exporter, target, name in [
            ("Gnumeric_Excel:xlsx2", "fuzz_xlsx", "gnumeric.xlsx"),
            ("Gnumeric_Excel:excel_biff8", "fuzz_xls", "gnumeric-biff8.xls"),
            ("Gnumeric_stf:stf_csv", "fuzz_textimport", None),
        ]:
            made = os.path.join(tmp, "out")
            subprocess.run([ssconvert, "--export-type=" + exporter, source, made], check=True,
                           capture_output=True, env=dict(os.environ, HOME=tmp))
            with open(made, "rb") as f:
                data = f.read()
            if name is None:
                with open(out(target, "gnumeric.csv"), "wb") as f:
                    f.write(b"\x0a" + data)
            else:
                with open(out(target, name), "wb") as f:
                    f.write(data)


def convert_with_gnumeric():
    """Workbooks other programs wrote, read and written again by Gnumeric
    in the other format (and the older BIFF of .xls)."""
    ssconvert = shutil.which("ssconvert")
    if not ssconvert:
        print("ssconvert (gnumeric) not installed: its conversions are not renewed")
        return
    with tempfile.TemporaryDirectory() as tmp:
        for source, exporter, target, name in [
            ("fuzz_xlsx/openpyxl-dates.xlsx", "Gnumeric_Excel:excel_biff8", "fuzz_xls", "gnumeric-dates.xls"),
            ("fuzz_xlsx/openpyxl-formulas.xlsx", "Gnumeric_Excel:excel_biff8", "fuzz_xls", "gnumeric-formulas.xls"),
            ("fuzz_xlsx/openpyxl-merged.xlsx", "Gnumeric_Excel:excel_biff8", "fuzz_xls", "gnumeric-merged.xls"),
            ("fuzz_xlsx/openpyxl-hidden-sheets.xlsx", "Gnumeric_Excel:excel_biff8", "fuzz_xls",
             "gnumeric-hidden-sheets.xls"),
            ("fuzz_xls/xlwt-two-sheets.xls", "Gnumeric_Excel:excel_biff7", "fuzz_xls", "gnumeric-biff7.xls"),
            ("fuzz_xls/xlwt-long-strings.xls", "Gnumeric_Excel:xlsx2", "fuzz_xlsx", "gnumeric-long-strings.xlsx"),
            ("fuzz_xls/xlwt-merged.xls", "Gnumeric_Excel:xlsx2", "fuzz_xlsx", "gnumeric-merged.xlsx"),
        ]:
            made = os.path.join(tmp, "out")
            subprocess.run([ssconvert, "--export-type=" + exporter, os.path.join(CORPUS, source), made], check=True,
                           capture_output=True, env=dict(os.environ, HOME=tmp))
            shutil.copyfile(made, out(target, name))


def cut(data, share):
    """The first `share` of the bytes: a file whose tail was lost."""
    return data[: max(1, int(len(data) * share))]


def flipped(data, at, mask=0x5A):
    """The bytes with the one at `at` (a share of the length) changed."""
    i = min(len(data) - 1, int(len(data) * at))
    return data[:i] + bytes([data[i] ^ mask]) + data[i + 1:]


def save_bytes(target, name, data):
    with open(out(target, name), "wb") as f:
        f.write(data)


def write_more_xlsx():
    def book(name, fill):
        wb = openpyxl.Workbook()
        fill(wb)
        wb.save(out("fuzz_xlsx", name))

    def dates(wb):
        ws = wb.active
        ws.append(["DAY", "STAMP", "TIME"])
        for d in range(4):
            ws.append([datetime.date(2020, 2, 28 + d if d < 2 else d - 1), datetime.datetime(1999, 12, 31, 23, 59),
                       datetime.time(12, 30 + d)])
        for row in ws.iter_rows(min_row=2):
            row[0].number_format = ["d-mmm-yy", "mm/dd/yyyy", "yyyy\\-mm\\-dd", "[$-409]dddd, mmmm dd, yyyy"][row[0].row % 4]
    book("openpyxl-dates.xlsx", dates)

    def epoch_1904(wb):
        from openpyxl.utils.datetime import CALENDAR_MAC_1904
        wb.epoch = CALENDAR_MAC_1904
        wb.active["A1"] = datetime.date(2001, 1, 1)
        wb.active["A1"].number_format = "yyyy-mm-dd"
        wb.active["B1"] = 0
        wb.active["B1"].number_format = "yyyy-mm-dd"
    book("openpyxl-1904-dates.xlsx", epoch_1904)

    def formulas(wb):
        ws = wb.active
        ws.append([1, 2, "=A1+B1", "=SUM(A1:B1)*2", '=CONCATENATE("a";"b")'])
        ws.append(["=1/0", "=NA()", "=IF(A1>0,\"pos\",\"neg\")", "=A1&\"x\"", "=Other!A1"])
        wb.create_sheet("Other")["A1"] = "far"
    book("openpyxl-formulas.xlsx", formulas)

    def hidden(wb):
        wb.active["A1"] = "shown"
        h = wb.create_sheet("Hidden")
        h["A1"] = "hidden"
        h.sheet_state = "hidden"
        v = wb.create_sheet("VeryHidden")
        v["B2"] = 2
        v.sheet_state = "veryHidden"
        wb.active = 0
    book("openpyxl-hidden-sheets.xlsx", hidden)

    def shared(wb):
        ws = wb.active
        for r in range(1, 30):
            ws.cell(r, 1, "same text")
            ws.cell(r, 2, "text %d" % (r % 3))
            ws.cell(r, 3, "\u00e9\u00e8 " * (r % 4))
    book("openpyxl-shared-strings.xlsx", shared)

    def merged(wb):
        ws = wb.active
        ws["A1"] = "title over three"
        ws.merge_cells("A1:C1")
        ws["A2"] = "tall"
        ws.merge_cells("A2:A5")
        ws.merge_cells("B3:D4")
        ws["B3"] = 7
    book("openpyxl-merged.xlsx", merged)

    def sparse(wb):
        ws = wb.active
        ws["A1"] = "corner"
        ws["Z200"] = "far"
        ws["XFD3"] = "last column"
        ws.column_dimensions["B"].hidden = True
        ws.row_dimensions[2].hidden = True
    book("openpyxl-sparse.xlsx", sparse)

    def kinds(wb):
        ws = wb.active
        ws.append([True, False, 0, -0.0, 1e308, -1e-308, 2 ** 53 + 1, "", " ", "0012"])
        for i, f in enumerate(["0", "0.00", "#,##0", "0%", "0.00E+00", "# ?/?", "@", "[Red]-0.0", "General",
                               '"pre"0"post"']):
            ws.cell(2, i + 1, 1234.5678).number_format = f
    book("openpyxl-value-kinds.xlsx", kinds)

    def many_sheets(wb):
        wb.active.title = "S0"
        for i in range(1, 12):
            wb.create_sheet("S%d" % i)["A1"] = i
        wb.active = 5
    book("openpyxl-many-sheets.xlsx", many_sheets)

    book("openpyxl-empty.xlsx", lambda wb: None)

    def unicode_names(wb):
        wb.active.title = "\u540d\u7c3f"
        wb.active["A1"] = "\U0001F600 \u0627\u0644\u0627\u0633\u0645 \uae40"
        wb.create_sheet("a'b & <c>")["A1"] = "<tag>&amp;"
    book("openpyxl-unicode-names.xlsx", unicode_names)

    # Damaged: cut tails and a changed byte of a workbook other programs read.
    with open(out("fuzz_xlsx", "openpyxl-two-sheets.xlsx"), "rb") as f:
        whole = f.read()
    save_bytes("fuzz_xlsx", "damaged-cut-half.xlsx", cut(whole, 0.5))
    save_bytes("fuzz_xlsx", "damaged-cut-tail.xlsx", cut(whole, 0.97))
    save_bytes("fuzz_xlsx", "damaged-flipped.xlsx", flipped(whole, 0.3))
    # A zip holding parts that do not fit: a sheet the workbook does not name
    # and a shared-string table that points nowhere.
    z = io.BytesIO()
    with zipfile.ZipFile(out("fuzz_xlsx", "openpyxl-one-cell.xlsx")) as src, zipfile.ZipFile(z, "w") as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                data = data.replace(b"<v>", b"<v>99").replace(b't="s"', b't="s" s="999"')
            dst.writestr(item, data)
        dst.writestr("xl/sharedStrings.xml", b'<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/'
                     b'spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>only</t></si></sst>')
    save_bytes("fuzz_xlsx", "mismatched-parts.xlsx", z.getvalue())


def write_more_xls():
    def book(name, fill):
        wb = xlwt.Workbook(encoding="utf-8")
        fill(wb)
        wb.save(out("fuzz_xls", name))

    def dates(wb):
        ws = wb.add_sheet("Dates")
        for r, f in enumerate(["yyyy-mm-dd", "d-mmm-yy", "dd/mm/yyyy hh:mm", "hh:mm:ss", "mmmm d, yyyy"]):
            ws.write(r, 0, datetime.datetime(2000 + r, 1 + r, 1 + r, r, r), xlwt.easyxf(num_format_str=f))
            ws.write(r, 1, datetime.date(1900, 1, 1 + r), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
    book("xlwt-dates.xls", dates)

    def formulas(wb):
        ws = wb.add_sheet("F")
        ws.write(0, 0, 3)
        ws.write(0, 1, 4)
        for c, f in enumerate(["A1+B1", "SUM(A1:B1)", 'IF(A1>2;"big";"small")', "A1/0", 'CONCATENATE("x";"y")',
                               "ROUND(PI();3)"]):
            ws.write(1, c, xlwt.Formula(f))
    book("xlwt-formulas.xls", formulas)

    def hidden(wb):
        wb.add_sheet("Shown").write(0, 0, "shown")
        h = wb.add_sheet("Hidden")
        h.write(0, 0, "hidden")
        h.visibility = 1
        wb.add_sheet("Last").write(3, 3, 3.5)
        wb.set_active_sheet(2)
    book("xlwt-hidden-sheet.xls", hidden)

    def merged(wb):
        ws = wb.add_sheet("M")
        ws.write_merge(0, 0, 0, 3, "across")
        ws.write_merge(1, 4, 0, 0, "down")
        ws.write_merge(2, 3, 2, 3, 42)
    book("xlwt-merged.xls", merged)

    def shared(wb):
        ws = wb.add_sheet("SST")
        for r in range(40):
            ws.write(r, 0, "same")
            ws.write(r, 1, "row %d" % (r % 5))
    book("xlwt-shared-strings.xls", shared)

    def long_text(wb):
        # A string longer than one record: it goes on in CONTINUE records.
        ws = wb.add_sheet("Long")
        ws.write(0, 0, "x" * 9000)
        ws.write(1, 0, "\uae40" * 4200)
    book("xlwt-long-strings.xls", long_text)

    def kinds(wb):
        ws = wb.add_sheet("Kinds")
        for c, v in enumerate([True, False, 0, -1, 1e300, -2.5e-300, 2 ** 31, "", "0012"]):
            ws.write(0, c, v)
        for c, f in enumerate(["0.00", "#,##0", "0%", "0.00E+00", "@", "General"]):
            ws.write(1, c, 1234.5678, xlwt.easyxf(num_format_str=f))
        ws.write(70000 % 65536, 255, "far corner")
    book("xlwt-value-kinds.xls", kinds)

    book("xlwt-empty-sheet.xls", lambda wb: wb.add_sheet("Empty"))

    def many(wb):
        for i in range(10):
            wb.add_sheet("S%d" % i).write(i, i, "sheet %d" % i)
    book("xlwt-many-sheets.xls", many)

    def unicode_names(wb):
        wb.add_sheet("\u540d\u7c3f").write(0, 0, "\u0627\u0644\u0627\u0633\u0645 \uae40\ubbfc")
        wb.add_sheet("a'b (c)").write(0, 0, "\u00e9")
    book("xlwt-unicode-names.xls", unicode_names)

    with open(out("fuzz_xls", "xlwt-two-sheets.xls"), "rb") as f:
        whole = f.read()
    save_bytes("fuzz_xls", "damaged-cut-half.xls", cut(whole, 0.5))
    save_bytes("fuzz_xls", "damaged-cut-tail.xls", cut(whole, 0.95))
    save_bytes("fuzz_xls", "damaged-flipped-header.xls", flipped(whole, 0.01))
    save_bytes("fuzz_xls", "damaged-flipped-stream.xls", flipped(whole, 0.2))


def write_more_text():
    def save(name, mode, data):
        with open(out("fuzz_textimport", name), "wb") as f:
            f.write(bytes([mode]) + data)

    rows = text_rows()

    def written(**kw):
        s = io.StringIO()
        csv.writer(s, **kw).writerows(rows)
        return s.getvalue()

    # The mode byte: bit 0 reads in the system code page, the bits above pick
    # it (0 WINDOWS-1252, 1 CP949, 2 SHIFT_JIS, 3 GB18030, 4 WINDOWS-1256, 5 UTF-8).
    save("csv-module-pipe-lf.csv", 0x0A, written(delimiter="|", lineterminator="\n").encode("utf-8"))
    save("csv-module-cr-only.csv", 0x0A, written(lineterminator="\r").encode("utf-8"))
    save("csv-module-nonnumeric.csv", 0x0A, written(quoting=csv.QUOTE_NONNUMERIC, lineterminator="\r\n").encode())
    save("csv-module-escaped.csv", 0x0A,
         written(quoting=csv.QUOTE_NONE, escapechar="\\", lineterminator="\n").encode("utf-8"))
    save("csv-module-utf16be.txt", 0x0A, written(delimiter="\t").encode("utf-16-be"))
    save("csv-module-shift-jis.csv", 0x05,
         "NAME,DEPT\r\n\u5c71\u7530,\u55b6\u696d\r\n\uff71\uff72,\u3000x\r\n".encode("shift_jis"))
    save("csv-module-gb18030.csv", 0x07, "NAME,DEPT\r\n\u738b\u5c0f\u660e,\u9500\u552e\r\n".encode("gb18030"))
    save("csv-module-cp1256.csv", 0x09, "NAME,DEPT\r\n\u0627\u0644\u0627\u0633\u0645,\u0642\u0633\u0645\r\n"
         .encode("cp1256"))
    save("csv-module-cp1252-as-utf8.csv", 0x0A, written().replace("\u0627\u0644\u0627\u0633\u0645", "")
         .replace("\uae40\ubbfc\uc218", "").encode("cp1252"))
    ragged = "A,B,C\r\n1\r\n1,2,3,4,5\r\n,,\r\n\r\n\"open quote,x\r\n"
    save("ragged-rows.csv", 0x0A, ragged.encode())
    save("header-only.csv", 0x0A, b"ONLY,TITLES\r\n")
    save("one-column-no-newline.csv", 0x0A, b"NAME\nx\ny")
    save("empty.csv", 0x0A, b"")
    save("bom-only.csv", 0x0A, b"\xef\xbb\xbf")
    save("quoted-newlines.csv", 0x0A, b'"A\r\nB","C""D"\r\n"1\n2","3\r4"\r\n')
    save("damaged-cut-in-quote.csv", 0x0A, cut(written(quoting=csv.QUOTE_ALL).encode(), 0.6))
    save("invalid-utf8.csv", 0x0A, b"NAME,X\r\n\xc3\x28,\xa0\xa1\r\n\xf0\x28\x8c\x28,\xed\xa0\x80\r\n")


def write_card_databases():
    """Card tables as another program writes them: the table the target
    opens (Staff_tbl) in many shapes, other tables, damaged files."""
    def db(name, sql, pragmas=(), rows=()):
        path = out("fuzz_carddb", name)
        if os.path.exists(path):
            os.remove(path)
        con = sqlite3.connect(path)
        for p in pragmas:
            con.execute(p)
        con.executescript(sql)
        for stmt, values in rows:
            con.execute(stmt, values)
        con.commit()
        con.execute("PRAGMA journal_mode=DELETE")
        con.close()
        with open(path, "rb") as f:
            return f.read()

    table = ('CREATE TABLE "Staff_tbl" (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, '
             '"Name" TEXT, "Number" INTEGER, "Photo" BLOB, "Issued" DATE, "Score" REAL);')
    insert = 'INSERT INTO "Staff_tbl" (PRTMARK, Name, Number, Photo, Issued, Score) VALUES (?, ?, ?, ?, ?, ?)'
    people = [(insert, ("*" if i % 3 == 0 else None, "name %d \u00e9\uae40" % i, 1000 + i,
                        bytes(range(i % 7 * 10)), "2024-0%d-1%d" % (1 + i % 9, i % 10), i / 7)) for i in range(12)]
    whole = db("sqlite3-typed-columns.db", table, rows=people)
    db("sqlite3-page-512.db", table, pragmas=["PRAGMA page_size=512"], rows=people)
    db("sqlite3-page-16384.db", table, pragmas=["PRAGMA page_size=16384"], rows=people[:2])
    db("sqlite3-auto-vacuum.db", table, pragmas=["PRAGMA auto_vacuum=FULL"], rows=people)
    db("sqlite3-utf16.db", table, pragmas=["PRAGMA encoding='UTF-16le'"], rows=people[:4])
    db("sqlite3-empty-table.db", table)
    db("sqlite3-no-table.db", "CREATE TABLE other (a);")
    db("sqlite3-empty-file.db", "")
    db("sqlite3-untyped-columns.db", 'CREATE TABLE "Staff_tbl" (INDEX_, PRTMARK, "Name", "Number");',
       rows=[('INSERT INTO "Staff_tbl" VALUES (?, ?, ?, ?)', (1, 3.5, b"\x00\x01", "text in a number"))])
    db("sqlite3-without-index-column.db", 'CREATE TABLE "Staff_tbl" ("Name" TEXT, "Number" INTEGER);',
       rows=[('INSERT INTO "Staff_tbl" VALUES (?, ?)', ("a", 1))])
    db("sqlite3-index-trigger-view.db", table + 'CREATE INDEX byname ON "Staff_tbl"(Name);'
       'CREATE VIEW v AS SELECT Name FROM "Staff_tbl";'
       'CREATE TRIGGER t AFTER INSERT ON "Staff_tbl" BEGIN UPDATE "Staff_tbl" SET Score = 1 WHERE INDEX_ = new.INDEX_; END;',
       rows=people[:5])
    db("sqlite3-odd-column-names.db", 'CREATE TABLE "Staff_tbl" (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, '
       '"a b" TEXT, "quote""d" TEXT, "\u540d\u524d" TEXT, "select" INTEGER);',
       rows=[('INSERT INTO "Staff_tbl" VALUES (NULL, NULL, ?, ?, ?, ?)', ("x", "y", "z", 1))])
    db("sqlite3-many-rows.db", table, rows=[(insert, (None, "n%d" % i, i, None, None, None)) for i in range(400)])
    db("sqlite3-gaps-in-index.db", table, rows=[('INSERT INTO "Staff_tbl" (INDEX_, Name) VALUES (?, ?)', (i, str(i)))
                                                for i in (1, 5, 2 ** 31, 2 ** 62)])
    save_bytes("fuzz_carddb", "damaged-cut-half.db", cut(whole, 0.5))
    save_bytes("fuzz_carddb", "damaged-cut-last-page.db", whole[: len(whole) - 1024 + 100])
    save_bytes("fuzz_carddb", "damaged-header.db", flipped(whole, 0.0, 0x20))
    save_bytes("fuzz_carddb", "damaged-page-count.db", whole[:28] + b"\x00\x00\xff\xff" + whole[32:])
    save_bytes("fuzz_carddb", "damaged-second-page.db", whole[:4096] + flipped(whole[4096:8192], 0.01) +
               whole[8192:])
    save_bytes("fuzz_carddb", "not-a-database.db", b"SQLite format 2\x00" + b"\x00" * 84)


def write_from_the_program(build):
    """Damaged copies and variants of what the program wrote: its own seeds
    (fuzz/corpus) and the demo project the build writes (<build>/demo)."""
    demo = os.path.join(build, "demo") if build else ""

    def read(*parts):
        with open(os.path.join(*parts), "rb") as f:
            return f.read()

    design = read(CORPUS, "fuzz_designfile", "elements.cbd")
    for share in (0.02, 0.1, 0.5, 0.9, 0.999):
        save_bytes("fuzz_designfile", "damaged-cut-%g.cbd" % share, cut(design, share))
    for at in (0.0005, 0.3, 0.6, 0.95):
        save_bytes("fuzz_designfile", "damaged-flipped-%g.cbd" % at, flipped(design, at))
    empty = read(CORPUS, "fuzz_designfile", "new.cbd")
    save_bytes("fuzz_designfile", "new-cut-half.cbd", cut(empty, 0.5))
    save_bytes("fuzz_designfile", "new-flipped.cbd", flipped(empty, 0.7))
    # The version bytes of the header: a build from before and after any the
    # reader knows.
    for build_no in (0, 1, 250):
        save_bytes("fuzz_designfile", "elements-build%d.cbd" % build_no, design[:19] + bytes([build_no]) + design[20:])
    if demo and os.path.exists(os.path.join(demo, "Demo.cbd")):
        save_bytes("fuzz_designfile", "demo.cbd", read(demo, "Demo.cbd"))
        save_bytes("fuzz_designfile", "demo-cut-tail.cbd", cut(read(demo, "Demo.cbd"), 0.8))
        cards = read(demo, "Demo.db")
        path = out("fuzz_carddb", "demo-renamed-table.db")
        save_bytes("fuzz_carddb", "demo-renamed-table.db", cards)
        con = sqlite3.connect(path)
        name = con.execute("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '%_tbl'").fetchone()
        if name:
            con.execute('ALTER TABLE "%s" RENAME TO "Staff_tbl"' % name[0].replace('"', '""'))
        con.commit()
        con.close()
        save_bytes("fuzz_project", "demo.cbp", read(demo, "Demo.cbp"))

    # The project file: an INI in UTF-16LE with its mark, as the program
    # writes it, in variants of its sections and keys.
    staff = read(CORPUS, "fuzz_project", "staff.cbp").decode("utf-16")

    def project(name, text, encoding="utf-16-le", mark=b"\xff\xfe"):
        save_bytes("fuzz_project", name, (mark if encoding == "utf-16-le" else b"") + text.encode(encoding))

    project("utf8-no-mark.cbp", staff, "utf-8")
    project("lf-lines.cbp", staff.replace("\r\n", "\n"))
    project("no-bind-section.cbp", staff.split("[BIND]")[0])
    project("many-fields.cbp", staff.replace("Name|Photo|Number", "|".join("F%d" % i for i in range(60))))
    project("uneven-fields.cbp", staff.replace("TBL_Fields=Name|Photo|Number", "TBL_Fields=Name||||Extra")
            .replace("Col_Widths=120|80|60", "Col_Widths=x|-5|99999999999|"))
    project("ic-fields-odd.cbp", staff.replace("a|b|100#c|d|100", "a|b#|#c|d|x|y|z##"))
    project("keys-in-other-case.cbp", staff.lower())
    project("duplicate-sections.cbp", staff + staff.replace("Staff", "Other"))
    project("long-values.cbp", staff.replace("Name|Photo|Number", "N" * 3000))
    project("unicode-names.cbp", staff.replace("Staff", "\uc9c1\uc6d0 \u00e9"))
    project("empty-values.cbp", "\r\n".join(line.split("=")[0] + "=" if "=" in line else line
                                            for line in staff.split("\r\n")))
    raw = read(CORPUS, "fuzz_project", "staff.cbp")
    save_bytes("fuzz_project", "damaged-cut-half.cbp", cut(raw, 0.5))
    save_bytes("fuzz_project", "damaged-odd-length.cbp", raw[:-1])
    save_bytes("fuzz_project", "damaged-flipped.cbp", flipped(raw, 0.4))
    save_bytes("fuzz_project", "mark-only.cbp", b"\xff\xfe")
    project("utf16be.cbp", staff, "utf-16-be")
    project("comments-and-blanks.cbp", "; a comment\r\n\r\n" + staff.replace("\r\n[", "\r\n\r\n  [") + "\r\n=\r\n[]\r\n")
    project("sections-only.cbp", "\r\n".join(line for line in staff.split("\r\n") if line.startswith("[")))


if __name__ == "__main__":
    write_xlsx()
    write_xls()
    write_text()
    write_with_gnumeric()
    write_more_xlsx()
    write_more_xls()
    write_more_text()
    write_card_databases()
    write_from_the_program(sys.argv[1] if len(sys.argv) > 1 else "")
    convert_with_gnumeric()
