#!/usr/bin/env python3
"""Writes the .xlsx class lists the roster tests read, as a spreadsheet program saves them: a zip
package with the content types, the relationships, a workbook whose first sheet is not named
sheet1.xml, shared strings with a phonetic run (the reading Japanese spreadsheets keep beside a
name), numeric cells, and a second file whose strings are all inline. Run it from this folder;
the files it writes are committed, so the tests need no office suite."""
import zipfile

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/{sheet}" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet9.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>{shared_type}</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="名簿" sheetId="1" r:id="rId3"/><sheet name="メモ" sheetId="2" r:id="rId2"/></sheets></workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet9.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/{sheet}"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>"""
SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:D5"/><sheetData>{rows}</sheetData></worksheet>"""
# The second sheet must never be read: it holds no class.
MEMO = SHEET.format(rows='<row r="1"><c r="A1" t="inlineStr"><is><t>メモ</t></is></c></row>')

# Title, header, two students, an empty row left by the spreadsheet; the numbers are numeric
# cells, the sex column is coded (JIS X 0303: 1 male, 2 female).
SHARED = ["1年A組 名簿", "出席番号", "氏名", "ふりがな", "性別", "青木　陽菜", "あおき　ひな", "石田 蓮", "いしだ れん"]


def shared_strings():
    items = []
    for text in SHARED:
        if text == "青木　陽菜":
            # As the spreadsheet keeps a typed reading: the phonetic run is no part of the name.
            items.append('<si><t>青木　陽菜</t><rPh sb="0" eb="2"><t>アオキ</t></rPh><phoneticPr fontId="1"/></si>')
        else:
            items.append("<si><t>%s</t></si>" % text)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="http://schemas.openxmlformats.org/'
            'spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>' % (len(items), len(items), "".join(items)))


def cell(ref, value, inline):
    if isinstance(value, int):
        return '<c r="%s"><v>%d</v></c>' % (ref, value)
    if inline:
        return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, value)
    return '<c r="%s" t="s"><v>%d</v></c>' % (ref, SHARED.index(value))


def rows(inline):
    table = [
        ["1年A組 名簿"],
        ["出席番号", "氏名", "ふりがな", "性別"],
        [1, "青木　陽菜", "あおき　ひな", 2],
        [2, "石田 蓮", "いしだ れん", 1],
    ]
    out = []
    for r, row in enumerate(table, start=1):
        cells = "".join(cell("%s%d" % ("ABCD"[c], r), v, inline) for c, v in enumerate(row))
        out.append('<row r="%d">%s</row>' % (r, cells))
    out.append('<row r="5"><c r="A5" s="1"/></row>')  # formatted but empty
    return "".join(out)


def write(path, inline):
    sheet = "roster.xml"
    shared_type = "" if inline else ('<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                                     'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES.format(sheet=sheet, shared_type=shared_type))
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS.format(sheet=sheet))
        if not inline:
            z.writestr("xl/sharedStrings.xml", shared_strings())
        z.writestr("xl/worksheets/" + sheet, SHEET.format(rows=rows(inline)))
        z.writestr("xl/worksheets/sheet9.xml", MEMO)


write("sheet_shared.xlsx", inline=False)
write("sheet_inline.xlsx", inline=True)
# Damaged: the package cut off halfway, as an interrupted copy leaves it.
with open("sheet_shared.xlsx", "rb") as f:
    whole = f.read()
with open("sheet_damaged.xlsx", "wb") as f:
    f.write(whole[: len(whole) // 2])
