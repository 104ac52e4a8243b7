#!/usr/bin/python3
"""Writes the seeds of the workbook and text targets that other programs
write: openpyxl (.xlsx), xlwt (.xls), Python's csv module (text) and, where
it is installed, Gnumeric's ssconvert (all three). The seeds are written
once and kept in fuzz/corpus/ (a few KB each); run this again only to
renew them:
    /usr/bin/python3 fuzz/make-outside-seeds.py
"""
import csv
import datetime
import io
import os
import shutil
import subprocess
import tempfile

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


if __name__ == "__main__":
    write_xlsx()
    write_xls()
    write_text()
    write_with_gnumeric()
