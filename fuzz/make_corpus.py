#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the example tender (whole files or pieces of them) and a few
small hand-made cases per target. Run it again after the example changes;
it replaces the seed files it writes and leaves others alone.
"""

import bz2
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EXAMPLES = os.path.join(ROOT, "examples")
CORPUS = os.path.join(HERE, "corpus")


def read(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def line(fields, length=None):
    """A record line from {column: bytes} (columns 1-based)."""
    out = bytearray(b" " * max(c + len(v) - 1 for c, v in fields.items()))
    for column, value in fields.items():
        out[column - 1:column - 1 + len(value)] = value
    if length is not None:
        out = out[:length] + b" " * max(0, length - len(out))
    return bytes(out)


def packed(parts, description=b"Prj-ID:\t1\nPrj-Bezeichnung:\tx\nDok-ID:\t000001\nSIA Version:\t12",
           version=1, count=None, lengths=None):
    if count is None:
        count = 1 + len(parts)
    if lengths is None:
        lengths = [len(p) for p in parts]
    header = b"SIA_BZ" + struct.pack("<III", version, count, len(description))
    header += b"".join(struct.pack("<I", n) for n in lengths)
    return header + description + bz2.compress(b"".join(parts), 9)


tender1 = read("Muster.01S")
tender2 = read("Muster.02S")
hierarchy_compressed = read("Muster.01E")
hierarchy = bz2.decompress(hierarchy_compressed)
garage = read(os.path.join("packed", "Garage.VSIA"))
lines1 = tender1.split(b"\r\n")

# A tender of a handful of lines: header, catalogue, one position with text
# and two quantity lines, end record.
small = b"\r\n".join([
    line({1: b"A", 8: b"001", 11: b"002", 44: b"A", 82: b"24031", 93: b"Kleines Los"}),
    line({1: b"B001", 36: b"BKP", 42: b"0", 93: b"Baukostenplan"}),
    line({1: b"B", 42: b"1", 82: b"21100", 93: b"Baumeisterarbeiten"}),
    line({1: b"G211", 6: b"12", 42: b"1", 93: b"Baumeisterarbeiten"}),
    line({1: b"G211", 8: b"111", 11: b"200", 42: b"2", 93: b"Mauerwerk"}),
    line({1: b"G211", 8: b"111", 11: b"200", 14: b"00", 42: b"3", 93: b"Backstein-"}),
    line({1: b"G211", 8: b"111", 11: b"200", 14: b"00", 42: b"3", 93: b"mauerwerk 15 cm, beidseitig"}),
    line({1: b"G211", 8: b"111", 11: b"200", 42: b"5", 59: b"m2"}),
    line({1: b"G211", 8: b"111", 11: b"200", 42: b"6", 44: b"A", 45: b"00000000012500",
          62: b"+000000008250", 82: b"21100"}),
    line({1: b"G211", 8: b"111", 11: b"200", 30: b"V01", 33: b"001", 42: b"6", 44: b"B",
          45: b"00000000001000", 62: b"+000000001000", 82: b"21100"}),
    line({1: b"Z", 62: b"-000000000001"}),
]) + b"\r\n"
small_hierarchy = b"\r\n".join([
    line({1: b"A", 8: b"001", 11: b"002", 44: b"E", 93: b"Hierarchie"}),
    line({1: b"B", 42: b"1", 82: b"21100", 93: b"Baumeisterarbeiten"}),
    line({1: b"B", 18: b"10", 42: b"2", 93: b"Haus Ost"}),
    line({1: b"B", 30: b"V01", 42: b"5", 93: b"Variante", 135: b"001"}),
    line({1: b"G211", 8: b"111", 11: b"300", 42: b"2", 93: b"Neue Position"}),
    line({1: b"G211", 8: b"111", 11: b"300", 14: b"01", 42: b"3", 93: b"Zusatztext"}),
]) + b"\r\n"

# --- record lines: one of each kind and line type, and odd ones.
seen = {}
for i, l in enumerate(lines1 + tender2.split(b"\r\n")):
    if l:
        seen.setdefault((l[:1], l[41:42]), l)
for n, ((kind, line_type), l) in enumerate(sorted(seen.items())):
    write("fuzz_record", "example-%s%s" % (kind.decode(), line_type.decode().strip() or "-"), l)
write("fuzz_record", "empty", b"")
write("fuzz_record", "kind-only", b"G")
write("fuzz_record", "too-long", b"G" + b"9" * 200)
write("fuzz_record", "negative-fields",
      line({1: b"G-11", 6: b"-1", 8: b"-99", 11: b"+12", 14: b"-1", 42: b"6", 44: b"A",
            45: b"-0000000012.50", 62: b"-.5", 135: b" 1 "}))
write("fuzz_record", "cp850-text", line({1: b"G", 42: b"3", 93: bytes(range(0x80, 0x9E)), 138: b"\xff\xfe\xb0"}))
write("fuzz_record", "z-record", line({1: b"Z", 62: b"-000000000001"}))
write("fuzz_record", "c-record", line({1: b"C003203", 16: b"02", 42: b"1", 44: b"%",
                                      62: b"+000000000000", 75: b"+000800",
                                      93: b"Mehrwertsteuer"}))

# --- loads: whole files, sets of files and pieces.
write("fuzz_load_tender", "muster-01S", tender1)
write("fuzz_load_tender", "muster-set", tender1 + b"\f" + tender2)
write("fuzz_load_tender", "muster-01S-head", b"\r\n".join(lines1[:60]) + b"\r\n")
write("fuzz_load_tender", "small", small)
write("fuzz_load_tender", "small-set", small + b"\f" + small.replace(b"Z" + b" " * 60 + b"-", b"Z" + b" " * 60 + b"+"))
write("fuzz_load_tender", "wrong-kind", small[:43] + b"Z" + small[44:])
write("fuzz_load_tender", "bkp-number-with-umlaut", small.replace(b"21100", b"21\x8400"))
write("fuzz_load_tender", "lf-and-ctrl-z", small.replace(b"\r\n", b"\n") + b"\x1a" + small)
# Condition records before the end record, as a real planner's tender has
# them: the head record, Rabatt, Skonto and Mehrwertsteuer, a lump sum, a
# percentage field that is not one and a record cut short.
conditions = [
    line({1: b"C000", 42: b"0", 45: b"+000000000000000"}),
    line({1: b"C001501", 16: b"00", 42: b"1", 44: b"%", 45: b"+000000000000000+",
          62: b"+000000000000", 75: b"+000000", 93: b"Rabatt"}),
    line({1: b"C002502", 16: b"01", 42: b"1", 44: b"%", 45: b"+000000000000000+",
          62: b"+000000000000", 75: b"+000000", 93: b"Skonto"}),
    line({1: b"C003203", 16: b"02", 42: b"1", 44: b"%", 45: b"+000000000000000+",
          62: b"+000000000000", 75: b"+000800", 93: b"Mehrwertsteuer"}),
    line({1: b"C004", 42: b"1", 44: b"P", 62: b"-000000050000", 75: b"+000000",
          93: b"Pauschalabzug"}),
    line({1: b"C005", 42: b"1", 44: b"%", 75: b"-00.050", 93: b"Baureinigung"}),
    line({1: b"C006", 42: b"1", 44: b"%", 75: b"-0003"}),
]
write("fuzz_load_tender", "conditions",
      small.replace(b"\r\nZ", b"\r\n" + b"\r\n".join(conditions) + b"\r\nZ"))

write("fuzz_load_hierarchy", "muster-hierarchy", hierarchy)
write("fuzz_load_hierarchy", "muster-01S-and-hierarchy", tender1 + b"\f" + hierarchy)
write("fuzz_load_hierarchy", "small-and-hierarchy", small + b"\f" + small_hierarchy)
write("fuzz_load_hierarchy", "small-hierarchy", small_hierarchy)

# --- texts of positions (first byte: length of the dash rule + 1).
def texts_of(data):
    texts, current, key = [], [], None
    for l in data.split(b"\r\n"):
        if l[:1] == b"G" and l[41:42] == b"3" and l[13:15] in (b"00", b"  "):
            k = l[:13]
            if k != key and current:
                texts.append(current)
                current = []
            key = k
            current.append(l[92:122].rstrip(b" ").decode("cp850").encode("utf-8"))
    if current:
        texts.append(current)
    return texts

example_texts = texts_of(tender1) + texts_of(tender2)
for n, text in enumerate(sorted(example_texts, key=len, reverse=True)[:6]):
    write("fuzz_textjoiner", "example-%d" % n, b"3" + b"\n".join(text))
for name, text in {
    "hyphen": "Backstein-\nmauerwerk 15 cm\nWand- und\nDeckenschalung",
    "elision": "Wand-\nund Decken-\nbzw. Boden",
    "dashes": "Vorbemerkung\n---------------\nText danach\n--- Ende",
    "numeric": "Stärke:\n- 12 cm\n 15 cm\n.5 cm",
    "crlf": "Erste Zeile\r\nzweite Zeile.\r\nDritte\r\n",
    "long-line": "Eine Zeile, die viel länger ist als dreissig Zeichen\nkurz",
    "umlauts": "Fenster, Aussentüren, Tore\naus Holz und Holz-Metall äöü",
    "blank-lines": "\n\n   \nText\n\n-\n",
    "blank-and-30": "\n " + "x" * 30,
}.items():
    write("fuzz_textjoiner", name, b"3" + text.encode("utf-8"))
write("fuzz_textjoiner", "no-rule", b"\x00Text\n---\nmehr")

# --- packed files.
write("fuzz_unpack", "garage", garage)
write("fuzz_unpack", "small-with-hierarchy", packed([small, small_hierarchy]))
write("fuzz_unpack", "small-without-hierarchy", packed([small]))
write("fuzz_unpack", "empty-parts", packed([b"", b""]))
write("fuzz_unpack", "wrong-version", packed([small], version=2))
write("fuzz_unpack", "lengths-too-short", packed([small, small_hierarchy], lengths=[len(small), 3]))
write("fuzz_unpack", "truncated", garage[: len(garage) - 40])
write("fuzz_unpack", "header-only", garage[:26])
write("fuzz_unpack", "not-packed", small[:200])

# --- compressed hierarchy files.
write("fuzz_hierarchyfile", "muster", hierarchy_compressed)
write("fuzz_hierarchyfile", "small", bz2.compress(small_hierarchy, 9))
write("fuzz_hierarchyfile", "empty-stream", bz2.compress(b"", 9))
write("fuzz_hierarchyfile", "two-streams", bz2.compress(b"a", 9) + bz2.compress(b"b", 9))
write("fuzz_hierarchyfile", "truncated", hierarchy_compressed[:-10])
write("fuzz_hierarchyfile", "plain-text", small_hierarchy[:300])

# --- numbers: a double, a kind selector, then a field.
for name, value, selector, field in [
    ("price", 82.5, 0, b"+000000008250"),
    ("thousands", -1234567.891, 2, b"  -1234.5"),
    ("half-cent", 0.005, 4 | 0x80, b".5"),
    ("per", 12.0, 7, b"12."),
    ("zero", 0.0, 3, b"0000000000000"),
    ("large", 9.99e14, 5, b"99999999999999"),
    ("huge", 1e300, 1, b"1" + b"0" * 320),
    ("tiny", 5e-324, 6, b"0." + b"0" * 330 + b"5"),
    ("nan", float("nan"), 0, b"nan"),
    ("infinity", float("-inf"), 8, b"-2147483648"),
    ("nines-round-up", 999999.5, 7, b"999999." + b"9" * 21 + b"3"),
]:
    write("fuzz_numberformat", name, struct.pack("<d", value) + bytes([selector]) + field)
write("fuzz_numberformat", "field-only", b"12'345.6")

# --- price import: a kind byte (0 CSV, 1 TSV, 2 XLSX, 3 earlier tender;
# the seed "own-export-xlsx" is our export of that tender, kept as it is;
# +4 only unpriced), then the source, against the two-file tender that
# fuzz_priceimport.cpp writes itself.
def fuzz_tender_offsets():
    """The price offsets of the lines of one file of that tender, by key."""
    def field(text, column, value):
        text = text.ljust(column - 1 + len(value))
        return text[: column - 1] + value + text[column - 1 + len(value):]
    offsets, at = {}, 0
    header = field(field(field(field(field("A", 8, "001"), 11, "002"), 44, "A"), 82, "12345"),
                   93, "Fuzz")
    at += len(header) + 2
    for key in [("211", "100", "100"), ("211", "100", "200"), ("214", "100", "100")]:
        def position(kind):
            return field(field(field(field("G", 2, key[0]), 8, key[1]), 11, key[2]), 42, kind)
        at += len(field(position("2"), 93, "Titel")) + 2
        at += len(field(position("5"), 59, "m3")) + 2
        for kind, quantity in (("A", "00000000012500"), ("B", "00000000002000")):
            line = field(field(field(position("6"), 44, kind), 45, quantity), 62, " " * 13)
            offsets.setdefault("%s %s.%s" % key, []).append(at + 61)
            at += len(line) + 2
    return offsets


fuzz_offsets = fuzz_tender_offsets()
heading = "NPK-Position;Art;Menge;Preis;tessaro-file;tessaro-offset\n"
rows = "".join("%s;A;12.500;%d;1;%d\n%s;;;7,5;;\n" % (key, 10 + i, offsets[0], key)
               for i, (key, offsets) in enumerate(fuzz_offsets.items()))
write("fuzz_priceimport", "sheet", b"\x00" + (heading + rows).encode())
write("fuzz_priceimport", "sheet-only-unpriced", b"\x04" + (heading + rows).encode())
write("fuzz_priceimport", "chapter-headed-preis",
      b"\x00NPK-Position;Preis;Preis;Betrag\n211 100.100;211;12;0\n211100200;214;1'250.50;0\n")
write("fuzz_priceimport", "price-list",
      b"\x01\n211 100.100\t,50\n211100200\t1:%d\t3\n211 100.200\t2:%d\t4\n214 100.100\t2:%d\t4\n999 999.999\t1\n"
      % (fuzz_offsets["211 100.200"][1], fuzz_offsets["211 100.200"][0],
         fuzz_offsets["214 100.100"][0]))
write("fuzz_priceimport", "earlier-tender",
      b"\x03A      001002" + b" " * 30 + b"A" + b" " * 37 + b"12345" + b" " * 6 + b"Alt\r\nG211   100100" + b" " * 28 + b"2" + b" " * 50
      + b"Titel\r\nG211   100100" + b" " * 28 + b"5" + b" " * 16 + b"m3\r\nG211   100100"
      + b" " * 28 + b"6 A00000000012500   +000000001250\r\nZ" + b" " * 60 + b"-000000000001\r\n")
