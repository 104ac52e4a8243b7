"""Writes the workbook fixtures into the folder given as the first argument.

cells.xlsx: openpyxl, then hand-written cells (inline and rich strings,
cached formula results) put into its XML. cells.xls: xlwt.
"""
import datetime
import os
import re
import sys
import zipfile

import openpyxl
import xlwt

out = sys.argv[1]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
# Data from B3 on: row 1, row 2 and column A stay blank.
ws["B3"] = "Name"
ws["C3"] = "Value"
ws["B4"] = "general"
ws["C4"] = 40982.5625
ws["B5"] = "grouped"
ws["C5"] = 1234.5
ws["C5"].number_format = "#,##0.00"
ws["B6"] = "percent"
ws["C6"] = 0.256
ws["C6"].number_format = "0.0%"
ws["B7"] = "datetime"
ws["C7"] = datetime.datetime(2012, 3, 14, 13, 30, 55)
ws["C7"].number_format = "yyyy-mm-dd hh:mm:ss"
ws["B8"] = "builtin14"
ws["C8"] = 40982
ws["C8"].number_format = "mm-dd-yy"
ws["B9"] = "literal"
ws["C9"] = 7
ws["C9"].number_format = '"No. "0'
ws["B10"] = "bool"
ws["C10"] = True
ws["B11"] = "error"
ws["C11"] = "#N/A"
ws["B12"] = "Ünïcödé 名前"
ws["C12"] = "カード"
ws["B13"] = "time"
ws["C13"] = 0.5625
ws["C13"].number_format = "h:mm AM/PM"
# Rows 14 and 15 get hand-written cells below; row 16 ends the used range.
ws["B16"] = "last"
ws2 = wb.create_sheet("Второй лист")
ws2["A1"] = "second"
wb.active = 1
path = os.path.join(out, "cells.xlsx")
wb.save(path)

# Hand-written cells: an inline string, a rich shared string and a cached
# formula result.
with zipfile.ZipFile(path) as z:
    parts = {n: z.read(n) for n in z.namelist()}
sheet = parts["xl/worksheets/sheet1.xml"].decode()
# openpyxl writes inline strings only: a shared-string part is added by hand,
# with a plain and a rich item (its phonetic run is not part of the text).
parts["xl/sharedStrings.xml"] = (
    '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
    '<si><t>shared</t></si>'
    '<si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r><rPh sb="0" eb="1"><t>x</t></rPh></si></sst>').encode()
rels = parts["xl/_rels/workbook.xml.rels"].decode().replace("</Relationships>",
    '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
    'Target="sharedStrings.xml" Id="rId9"/></Relationships>')
parts["xl/_rels/workbook.xml.rels"] = rels.encode()
ct = parts["[Content_Types].xml"].decode().replace("</Types>",
    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.'
    'spreadsheetml.sharedStrings+xml"/></Types>')
parts["[Content_Types].xml"] = ct.encode()
extra = ('<row r="14"><c r="B14" t="s"><v>0</v></c>'
         '<c r="C14" t="s"><v>1</v></c></row>'
         '<row r="15"><c r="B15" t="str"><f>B4&amp;"!"</f><v>general!</v></c>'
         '<c r="C15"><f>C4*2</f><v>81965.125</v></c></row>')
sheet = re.sub(r'(<row r="16")', extra + r"\1", sheet)
parts["xl/worksheets/sheet1.xml"] = sheet.encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for n, b in parts.items():
        z.writestr(n, b)

# The same workbook without a view element.
with zipfile.ZipFile(path) as z:
    parts = {n: z.read(n) for n in z.namelist()}
book = re.sub(r"<bookViews>.*?</bookViews>", "", parts["xl/workbook.xml"].decode(), flags=re.S)
parts["xl/workbook.xml"] = book.encode()
with zipfile.ZipFile(os.path.join(out, "noview.xlsx"), "w") as z:
    for n, b in parts.items():
        z.writestr(n, b)

xb = xlwt.Workbook(encoding="utf-8")
xs = xb.add_sheet("Karten")
xs.write(0, 0, "Name")
xs.write(0, 1, "Number")
xs.write(0, 2, "Date")
xs.write(1, 0, "Ärger 名前")
xs.write(1, 1, 12)
xs.write(1, 2, datetime.datetime(2012, 3, 14, 13, 30, 0), xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm"))
xs.write(2, 0, "second")
xs.write(2, 1, 20120314.0)
xs.write(2, 2, 2.5)
xb.add_sheet("Two")
xb.save(os.path.join(out, "cells.xls"))
