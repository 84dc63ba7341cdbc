#!/usr/bin/env python3
"""Writes the seed corpora of the sheet-reader targets into
fuzz/corpus/fuzz_sheetreader/ and fuzz/corpus/fuzz_xlsxparts/.

The seeds are small hand-made price sheets in the shape of our own export:
a heading row with the key and the price column, text, number, truth-value,
error and date cells, shared and inline strings. Run it again after
changing them; it replaces the seed files it writes and leaves others alone.
"""

import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


WORKBOOK = (b'<?xml version="1.0" encoding="UTF-8"?>'
            b'<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            b'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            b'<sheets><sheet name="Leistungsverzeichnis" sheetId="1" r:id="rId1"/></sheets>'
            b'</workbook>')
RELS = (b'<?xml version="1.0" encoding="UTF-8"?>'
        b'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        b'<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/>'
        b'</Relationships>')
SHARED = ('<?xml version="1.0" encoding="UTF-8"?>'
          '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" '
          'uniqueCount="4"><si><t>NPK-Position</t></si><si><t>Preis</t></si>'
          '<si><t>211 100.100</t></si>'
          '<si><r><rPr><b/></rPr><t>Aushub </t></r><r><t xml:space="preserve">Grube</t></r>'
          '<rPh><t>x</t></rPh></si></sst>').encode()
STYLES = (b'<?xml version="1.0" encoding="UTF-8"?>'
          b'<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          b'<numFmts count="2"><numFmt numFmtId="164" formatCode="DD.MM.YY"/>'
          b'<numFmt numFmtId="165" formatCode="#\'##0.00;[Red]-#\'##0.00"/></numFmts>'
          b'<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>'
          b'<xf numFmtId="165"/></cellXfs></styleSheet>')


def sheet(rows):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + ''.join(rows) + '</sheetData></worksheet>').encode()


PLAIN = sheet([
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>',
    '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" s="3"><v>12.5</v></c></row>',
])
KINDS = sheet([
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
    '<c r="C1" t="inlineStr"><is><t>Text</t></is></c></row>',
    '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="b"><v>1</v></c></row>',
    '<row r="3"><c r="A3" t="s"><v>2</v></c><c r="B3" t="e"><v>#DIV/0!</v></c></row>',
    '<row r="4"><c r="A4" t="s"><v>2</v></c><c r="B4" s="1"><v>45000</v></c></row>',
    '<row r="5"><c r="A5" t="s"><v>2</v></c><c r="B5" s="2"><v>45001.5</v></c></row>',
    '<row r="6"><c r="A6" t="s"><v>2</v></c><c r="B6" t="d"><v>2024-05-01</v></c></row>',
    '<row><c t="inlineStr"><is><t>211 100.100</t></is></c><c><v>1E+15</v></c>'
    '<c t="inlineStr"><is><r><t>a</t></r><r><t>b</t></r></is></c></row>',
    '<row r="9"><c r="A9" t="str"><f>A2</f><v>211 100.100</v></c>'
    '<c r="B9"><f>1/3</f><v>0.33333333333333331</v></c><c r="XFD9"><v>1</v></c></row>',
])


def xlsx(sheet_xml):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", b'<Types/>')
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", RELS)
        z.writestr("xl/sharedStrings.xml", SHARED)
        z.writestr("xl/styles.xml", STYLES)
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml)
    return buffer.getvalue()


CSV = "\ufeffNPK-Position;Preis;tessaro-file;tessaro-offset\n".encode() + (
    b'211 100.100;12.50;1;1234\r\n'
    b'"211 100.200";"1\'250.50";1;1401\n'
    b'"211 100.300";"quoted ""text""\nover two lines";;\n'
    b'214 100.100;;\n')
TSV = b"211 100.100\t12.50\n211 100.200\t1:1401\t3.20\n"

write("fuzz_sheetreader", "export-csv", b"\x00" + CSV)
write("fuzz_sheetreader", "price-list", b"\x00" + TSV)
write("fuzz_sheetreader", "plain-xlsx", b"\x01" + xlsx(PLAIN))
write("fuzz_sheetreader", "kinds-xlsx", b"\x01" + xlsx(KINDS))
write("fuzz_xlsxparts", "plain", PLAIN + b"\x00" + SHARED + b"\x00" + STYLES)
write("fuzz_xlsxparts", "kinds", KINDS + b"\x00" + SHARED + b"\x00" + STYLES + b"\x00" + WORKBOOK)
write("fuzz_xlsxparts", "sheet-only", sheet([
    '<row><c t="inlineStr"><is><t>NPK-Position</t></is></c>'
    '<c t="inlineStr"><is><t>Preis</t></is></c></row>',
    '<row><c t="inlineStr"><is><t>211 100.100</t></is></c><c><v>9.99E15</v></c></row>',
]))
