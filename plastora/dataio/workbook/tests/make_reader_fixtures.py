"""Workbooks for the reader tests, written by outside writers.

openpyxl writes the .xlsx files (and hand-built packages for the cases it
cannot write); Gnumeric's ssconvert turns them into .xls files with the
results of their formulas stored, and xlrd reads those back as the outside
answer. The ssconvert files are written only when ssconvert is installed.

    make_reader_fixtures.py <folder>

formulas.xlsx / formulas.xls   a hidden first sheet "Hidden", the active
                               sheet "Data" with formula cells of every
                               kind of result, a third sheet "Other"
formulas5.xls                  the same in the older BIFF5 format (Excel 95)
formulas.tsv                   xlrd's reading of formulas.xls, sheet Data:
                               row, column, kind, value (one cell a line)
sheets.tsv                     xlrd's reading of the sheets: name, hidden
long.xls                       one formula whose text result runs on
                               into a CONTINUE record
unread.xls                     formulas.xls with the text record after the
                               first text formula's record turned into an
                               unknown record: that result cannot be read
d1904.xlsx / d1904.xls         the 1904 date system: a date, a formula
                               date, a time and an ISO date cell (.xlsx)
active_hidden.xlsx             the view names the hidden first sheet
noview_hidden.xlsx             no view, the first sheet hidden
nosst.xlsx                     the relationships name a shared-strings part
                               that the package lacks
"""
import datetime
import os
import shutil
import subprocess
import sys
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

out = sys.argv[1]
path = lambda name: os.path.join(out, name)

# ---------------------------------------------------------------- formulas
wb = openpyxl.Workbook()
hidden = wb.active
hidden.title = 'Hidden'
hidden.sheet_state = 'hidden'
hidden.append(['Secret', 'Code'])
hidden.append(['not this', 'one'])
data = wb.create_sheet('Data')
data.append(['Name', 'Num', 'Born', 'Full', 'Twice', 'Next', 'Big', 'Ratio', 'Blank', 'Long'])
rows = [('Ann', 12, datetime.date(2001, 2, 3)), ('Bob', 3.5, datetime.date(1999, 12, 31))]
for i, (name, num, born) in enumerate(rows, start=2):
    data.append([name, num, born])
    data['C%d' % i].number_format = 'yyyy-mm-dd'
    data['D%d' % i] = '=A%d&" Lee"' % i
    data['E%d' % i] = '=B%d*2' % i
    data['F%d' % i] = '=C%d+1' % i
    data['F%d' % i].number_format = 'yyyy-mm-dd'
    data['G%d' % i] = '=B%d>10' % i
    data['H%d' % i] = '=1/(B%d-12)' % i  # #DIV/0! in row 2
    data['I%d' % i] = '=""'
    data['J%d' % i] = '=REPT("ab",2000)'
wb.create_sheet('Other').append(['Third'])
wb.active = 1
wb.save(path('formulas.xlsx'))
# A text result longer than one record holds: ssconvert continues it in a
# CONTINUE record without an option byte of its own (xlrd refuses that).
wb = openpyxl.Workbook()
wb.active.append(['Long'])
wb.active['A2'] = '=REPT("ab",5000)'
wb.save(path('long.xlsx'))

ssconvert = shutil.which('ssconvert')


def convert(src, dst, *options):
    subprocess.run([ssconvert, *options, path(src), path(dst)], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


if ssconvert:
    import xlrd
    convert('formulas.xlsx', 'formulas.xls')
    convert('formulas.xlsx', 'formulas5.xls', '-T', 'Gnumeric_Excel:excel_biff7')
    convert('long.xlsx', 'long.xls')
    book = xlrd.open_workbook(path('formulas.xls'))
    with open(path('sheets.tsv'), 'w', encoding='utf-8') as f:
        for s in book.sheets():
            f.write('%s\t%d\n' % (s.name, 1 if s.visibility else 0))
    kinds = {xlrd.XL_CELL_EMPTY: 'empty', xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number',
             xlrd.XL_CELL_DATE: 'number', xlrd.XL_CELL_BOOLEAN: 'bool', xlrd.XL_CELL_ERROR: 'error'}
    with open(path('formulas.tsv'), 'w', encoding='utf-8') as f:
        s = book.sheet_by_name('Data')
        for r in range(s.nrows):
            for c in range(s.ncols):
                cell = s.cell(r, c)
                kind = kinds[cell.ctype]
                if kind == 'number':
                    value = repr(float(cell.value))
                elif kind == 'bool':
                    value = str(int(cell.value))
                elif kind == 'error':
                    value = xlrd.error_text_from_code[cell.value]
                else:
                    value = str(cell.value)
                f.write('%d\t%d\t%s\t%s\n' % (r, c, kind, value))
    # The text record of "Ann Lee" (D2) becomes a record nobody knows.
    raw = bytearray(open(path('formulas.xls'), 'rb').read())
    text = b'Ann Lee'
    at = raw.find(b'\x07\x02' + (len(text) + 3).to_bytes(2, 'little') + len(text).to_bytes(2, 'little') + b'\x00' + text)
    assert at > 0, 'no text record of the first formula'
    raw[at:at + 2] = b'\x34\x12'
    open(path('unread.xls'), 'wb').write(bytes(raw))

# ---------------------------------------------------------------- 1904
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.append(['Name', 'Born', 'Next', 'At'])
ws.append(['Ann', datetime.date(2001, 2, 3), '=B2+1', datetime.time(13, 30)])
ws['B2'].number_format = 'yyyy-mm-dd'
ws['C2'].number_format = 'yyyy-mm-dd'
ws['D2'].number_format = 'h:mm'
wb.save(path('d1904.xlsx'))
if ssconvert:
    convert('d1904.xlsx', 'd1904.xls')
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
wb.iso_dates = True
ws = wb.active
ws.append(['Name', 'Born', 'At'])
ws.append(['Ann', datetime.datetime(2001, 2, 3, 13, 30), datetime.time(13, 30)])
ws['B2'].number_format = 'yyyy-mm-dd hh:mm'
ws['C2'].number_format = 'h:mm'
wb.save(path('iso1904.xlsx'))

# ---------------------------------------------------------------- hand-built packages
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' \
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
PKG = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'


def package(name, view, sheets, sheet_xml, shared=None, name_shared=False):
    """sheets: (title, state); every sheet gets sheet_xml with its title for {title}."""
    entries = ''.join('<sheet name="%s" sheetId="%d" r:id="rId%d"%s/>' %
                      (t, i + 1, i + 1, ' state="%s"' % st if st else '') for i, (t, st) in enumerate(sheets))
    rels = ''.join('<Relationship Id="rId%d" Type="%sworksheet" Target="worksheets/sheet%d.xml"/>' %
                   (i + 1, REL, i + 1) for i in range(len(sheets)))
    if shared is not None or name_shared:
        rels += '<Relationship Id="rIdS" Type="%ssharedStrings" Target="sharedStrings.xml"/>' % REL
    with zipfile.ZipFile(path(name), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('_rels/.rels', '<Relationships %s><Relationship Id="r1" Type="%sofficeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL))
        z.writestr('xl/workbook.xml', '<workbook %s>%s<sheets>%s</sheets></workbook>' % (NS, view, entries))
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships %s>%s</Relationships>' % (PKG, rels))
        for i in range(len(sheets)):
            z.writestr('xl/worksheets/sheet%d.xml' % (i + 1), sheet_xml.replace('{title}', sheets[i][0]))
        if shared is not None:
            z.writestr('xl/sharedStrings.xml', shared)


CELL = '<worksheet %s><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>{title}</t></is></c></row>' \
       '</sheetData></worksheet>' % NS
SHARED_CELL = '<worksheet %s><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>' % NS
three = [('First', 'hidden'), ('Second', 'visible'), ('Third', None)]
package('active_hidden.xlsx', '<bookViews><workbookView activeTab="0"/></bookViews>', three, CELL)
package('noview_hidden.xlsx', '', three, CELL)
package('nosst.xlsx', '<bookViews><workbookView/></bookViews>', [('Sheet1', None)], SHARED_CELL, name_shared=True)
