#!/usr/bin/env python3
"""Writes the bundled example tender Muster.01S and Muster.02S, its hierarchy
file Muster.01E and the packed example packed/Garage.VSIA.

The tender is an invented one: the shell of a new two-family house
"ZFH Im Grütacker, 8610 Uster", tendered by the (equally invented) architects
Brändli + Sieber Architekten AG.  It has three chapters of the Swiss building
cost plan (BKP):

    211  Baumeisterarbeiten          file 1 (Muster.01S)
    214  Montagebau in Holz          file 2 (Muster.02S)
    221  Fenster, Aussentüren, Tore  file 2 (Muster.02S)

Every record is a fixed-column text line; record() below puts each named field
at its 1-based start column.  The files are encoded in code page 850 with CR LF
line ends, exactly as a planner's tendering software would deliver them.

The hierarchy file Muster.01E is a SIA 451 file of the same record format,
compressed as one bzip2 stream.  It brings catalogue titles, chapter headers,
one further position and further text lines; never units or quantity lines.

The packed example is a second, one-file tender "Garage.01S" (a prefab double
garage) with its own hierarchy file.  Both are written into a temporary
folder and packed there by the command-line tool of this repository; the
packed file is unpacked again (from a copy) and compared with what was
packed before it is copied to packed/Garage.VSIA.  Without a built
tessaro-cli this step is skipped and the old packed file is left as it is.

Run it from anywhere:  python3 examples/make_muster.py [--cli PATH]
PATH is the tessaro-cli binary; without --cli the variable TESSARO_CLI is
used, and without that build/src/cli/tessaro-cli of this repository.
It rewrites the files next to this script and prints the amount per
chapter, computed twice: once from the tables below and once by reading the
written files back.  The two must agree (and match the table in README.md).

Standard library only.
"""

import argparse
import bz2
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
DEFAULT_CLI = REPO / "build" / "src" / "cli" / "tessaro-cli"

# ---------------------------------------------------------------------------
# Column map: field name -> (first column, width, how the value is written).
#
#   num    non-negative integer, right-aligned with leading zeros
#   code   left-aligned, padded with blanks
#   text   left-aligned, padded with blanks (at most 30 characters)
#   raw    written exactly as given, must fill the width
#   qty    quantity as 14 digits with three implied decimals ("125.5")
#   price  price as 13 characters with two implied decimals; "+45.50" is
#          written "+000000004550", "45.50" as "0000000004550", "" as blanks
#   cont   unscaled signed integer over 13 characters (continuation number)
# ---------------------------------------------------------------------------
COLUMNS = {
    "chapter":          (2, 3, "num"),
    "year":             (6, 2, "num"),    # catalogue year, two digits
    "position":         (8, 3, "num"),
    "subposition":      (11, 3, "num"),
    "sia_major":        (8, 3, "num"),    # A record only
    "sia_minor":        (11, 3, "num"),   # A record only
    "block":            (14, 2, "num"),   # text block, 0 = full text
    "ogl":              (18, 6, "code"),
    "psl":              (24, 6, "code"),
    "varg":             (30, 3, "code"),
    "var":              (33, 3, "code"),
    "catalogue_kind":   (36, 6, "code"),
    "line_type":        (42, 1, "num"),
    "file_kind":        (44, 1, "code"),  # A record only
    "quantity_kind":    (44, 1, "code"),  # G line type 6
    "quantity":         (45, 14, "qty"),
    "unit":             (59, 2, "code"),
    "price":            (62, 13, "price"),
    "continuation":     (62, 13, "cont"),  # Z record only
    "lnr":              (75, 7, "code"),
    "catalogue_no":     (82, 5, "code"),
    "project_id":       (82, 5, "code"),  # A record only
    "ekg":              (87, 6, "code"),
    "text":             (93, 30, "text"),
    "et":               (129, 6, "code"),
    "selected_variant": (135, 3, "raw"),  # B line type 5: columns 135 + 136-137
    "text2":            (138, 30, "text"),
}

LAST_COLUMN = 167


def format_field(name, value):
    start, width, how = COLUMNS[name]
    if how == "num":
        s = "%0*d" % (width, int(value))
    elif how in ("code", "text"):
        s = str(value).ljust(width)
    elif how == "raw":
        s = str(value)
    elif how == "qty":
        thousandths = Decimal(value) * 1000
        assert thousandths == thousandths.to_integral_value(), value
        s = "%0*d" % (width, int(thousandths))
    elif how == "price":
        if value == "":
            s = " " * width
        else:
            sign = "+" if value.startswith("+") else ""
            cents = Decimal(value.lstrip("+")) * 100
            assert cents == cents.to_integral_value() and cents >= 0, value
            s = sign + "%0*d" % (width - len(sign), int(cents))
    elif how == "cont":
        n = int(value)
        s = ("-" if n < 0 else "") + "%0*d" % (width - (n < 0), abs(n))
    else:
        raise ValueError(how)
    if len(s) != width:
        raise ValueError("%s=%r does not fit %d columns" % (name, value, width))
    return start, s


def record(kind, **fields):
    """One record line: the kind letter in column 1, every field at its column."""
    line = [" "] * LAST_COLUMN
    line[0] = kind
    taken = {0: "kind"}
    for name, value in fields.items():
        if value is None:
            continue
        start, s = format_field(name, value)
        for i, ch in enumerate(s, start - 1):
            if i in taken:
                raise ValueError("%s overlaps %s" % (name, taken[i]))
            taken[i] = name
            line[i] = ch
    return "".join(line).rstrip(" ")


# ---------------------------------------------------------------------------
# The tender
# ---------------------------------------------------------------------------
PROJECT_ID = "24031"
PROJECT_NAME = "ZFH Im Grütacker, 8610 Uster"

# BKP catalogue number of each chapter; every quantity line carries it.
CATALOGUE_NO = {211: "21100", 214: "21400", 221: "22100"}

# Chapter headers (G line type 1): catalogue year, text, second text.
CHAPTERS = {
    211: ("12", "Baumeisterarbeiten", "Rohbau Haus Ost und Haus West"),
    214: ("98", "Montagebau in Holz", "Holzelementbau Obergeschoss"),
    221: ("05", "Fenster, Aussentüren, Tore", "Holz-Metall-Fenster"),
}

# Catalogue titles (B records).
CHAPTER_TITLES = [  # line type 1: catalogue number, text, second text
    ("21100", "Baumeisterarbeiten", ""),
    ("21400", "Montagebau in Holz", "Elementbau, Dach und Wände"),
    ("22100", "Fenster, Aussentüren, Tore", "aus Holz und Holz-Metall"),
]
OGL_PSL_TITLES = [  # line type 2: OGL, PSL, text
    ("10", "", "Haus Ost"),
    ("10", "10.1", "Haus Ost, Untergeschoss"),
    ("10", "10.2", "Haus Ost, Erdgeschoss"),
    ("20", "", "Haus West"),
    ("20", "20.1", "Haus West, Untergeschoss"),
    ("20", "20.2", "Haus West, Erdgeschoss"),
    ("30", "", "Gemeinsame Bauteile, Umgebung"),
]
# VARG V01 with its two variants; the line type 5 record selects "001".
VARIANT_GROUP = ("V01", "Perimeterdämmung Bodenplatte")
SELECTED_VARIANT = "001"
VARIANTS = [
    ("V01", "001", "Variante 001: XPS 120 mm"),
    ("V01", "002", "Variante 002: Schaumglas"),
]
EKG_TITLES = [  # line type 3: EKG code, text
    ("C01", "Bodenplatte, Fundament"),
    ("C02", "Wandkonstruktion"),
    ("C04", "Decke, Dachkonstruktion"),
    ("E03", "Einbauten in Aussenwand"),
]
ET_TITLES = [  # line type 4: ET code, text
    ("ET1", "Etappe 1: Rohbau"),
    ("ET2", "Etappe 2: Gebäudehülle"),
]


def Q(kind, quantity, price, **codes):
    """A quantity line: kind letter, quantity, price, hierarchy codes."""
    return dict(quantity_kind=kind, quantity=quantity, price=price, **codes)


def P(key, title, text, unit=None, lines=(), blocks=None):
    """A position: key "ccc ppp.sss", title, full text lines, unit,
    quantity lines and numbered text blocks {number: [lines]}."""
    chapter, rest = key.split(" ")
    position, subposition = rest.split(".")
    return dict(chapter=int(chapter), position=int(position),
                subposition=int(subposition), key=key, title=title,
                text=text, unit=unit, lines=list(lines), blocks=blocks or {})


# Positions of file 1: chapter 211.
FILE1_POSITIONS = [
    P("211 111.200", "Regiearbeiten Maurer", [
        "Regiearbeiten nach Aufwand,",
        "Ansätze gemäss Regietarif",
        "des Baumeisterverbandes.",
    ], unit="h", lines=[
        Q("W", "0", "+82.50", et="ET1"),
    ]),
    P("211 113.000", "Baustelleneinrichtung", [
        "Installationsplatz auf dem",
        "Grundstück, Zufahrt nur über",
        "den Grütackerweg.",
    ]),
    P("211 113.100", "Baustelleneinrichtung pauschal", [
        "Einrichten, Vorhalten und",
        "Räumen der gesamten Baustel-",
        "leneinrichtung inkl. Kran,",
        "Unterkunft und WC-Anlage.",
    ], unit="gl", lines=[
        Q("A", "1", "+18500.00", ogl="30", lnr="1001", et="ET1"),
    ]),
    P("211 151.000", "Baugrube", [
        "Baugrube gemäss Plan 102.",
        "Bodenverhältnisse gemäss",
        "geologischem Bericht:",
        "Lehm, steinig, ab 2.40 m",
        "Molasse (Sandstein).",
    ]),
    P("211 151.100", "Humusabtrag", [
        "Oberboden abtragen, Stärke",
        "ca. 30 cm, seitlich lagern",
        "für die Wiederverwendung.",
    ], unit="m3", lines=[
        Q("A", "85.5", "18.40", ogl="30", et="ET1"),
    ]),
    P("211 151.200", "Aushub Baugrube maschinell", [
        "Aushub maschinell, Boden-",
        "klasse 3 bis 4, inkl. Ab-",
        "transport und Deponiegebühren.",
    ], unit="m3", lines=[
        Q("A", "420", "+24.80", ogl="30", et="ET1"),
    ]),
    P("211 151.300", "Aushub Fundamente von Hand", [
        "Aushub von Hand für Funda-",
        "mente und Leitungsgräben,",
        "Material seitlich lagern.",
    ], unit="m3", blocks={
        1: ["Haus West: erschwert wegen",
            "Hanglage, eigener Preis."],
    }, lines=[
        Q("A", "6.5", "+95.00", ogl="10", et="ET1"),
        Q("A", "4.25", "+108.00", ogl="20", et="ET1"),
    ]),
    P("211 161.100", "Pumpensumpf", [
        "Pumpensumpf erstellen und",
        "betreiben, nur bei Wasser-",
        "andrang auszuführen.",
    ], unit="st", lines=[
        Q("J", "2", "+650.00", ogl="30", et="ET1"),
    ]),
    P("211 241.100", "Sauberkeitsschicht", [
        "Magerbeton C8/10, Stärke",
        "5 cm, unter Bodenplatte.",
    ], unit="m2", lines=[
        Q("B", "156", "14.20", ekg="C01", et="ET1"),
    ]),
    P("211 241.200", "Bodenplatte Ortbeton", [
        "Beton C25/30, XC2, Dmax 32,",
        "Stärke 25 cm, Oberfläche",
        "abgerieben.",
        "---",
        "Schalung separat verrechnet.",
    ], unit="m3", lines=[
        Q("A", "23.1", "+245.00", ogl="10", ekg="C01", et="ET1"),
        Q("A", "21.8", "+245.00", ogl="20", ekg="C01", et="ET1"),
    ]),
    P("211 245.100", "Perimeterdämmung Bodenplatte", [
        "Wärmedämmung unter Bodenplat-",
        "te, Stärke 120 mm, gemäss",
        "gewählter Variante.",
    ], unit="m2", blocks={
        1: ["Variante 001: XPS-Platten,",
            "Druckfestigkeit 300 kPa."],
        2: ["Variante 002: Schaumglas."],
    }, lines=[
        Q("A", "156", "+38.50", varg="V01", var="001", ekg="C01", et="ET1"),
        Q("A", "156", "+72.00", varg="V01", var="002", ekg="C01", et="ET1"),
    ]),
    P("211 311.100", "Bewehrungsstahl B500B", [
        "Bewehrung liefern, schneiden,",
        "biegen und verlegen, Menge",
        "durch Unternehmer ermittelt.",
    ], unit="kg", lines=[
        Q("C", "4850", "2.35", lnr="1002", ekg="C01", et="ET1"),
    ]),
    P("211 412.100", "Mauerwerk Backstein 17.5 cm", [
        "Einsteinmauerwerk aus Back-",
        "stein, Stärke 17.5 cm, im",
        "Untergeschoss und Entrée.",
    ], unit="m2", lines=[
        Q("A", "105.25", "+98.00", ogl="10", psl="10.1", ekg="C02", et="ET1"),
        Q("A", "98.75", "+98.00", ogl="20", psl="20.1", ekg="C02", et="ET1"),
    ]),
    P("211 800.900", "Reserve Baumeisterarbeiten", [
        "Reserveposition für nicht",
        "beschriebene Leistungen.",
    ], unit="gl", lines=[
        Q("A", "1", ""),
    ]),
]

# Positions of file 2: chapters 214 and 221.
FILE2_POSITIONS = [
    P("214 100.000", "Holzelementbau", [
        "Vorfabrizierte Holzelemente,",
        "Holzfeuchte max. 15 %.",
        "Werkstattpläne durch Unter-",
        "nehmer, Freigabe durch den",
        "Holzbauingenieur.",
    ]),
    P("214 111.100", "Aussenwandelemente", [
        "Holzrahmenelemente 280 mm,",
        "Beplankung OSB 15 mm, Däm-",
        "mung Mineralwolle, fertig",
        "montiert.",
    ], unit="m2", lines=[
        Q("A", "93.2", "+165.00", ogl="10", psl="10.2", ekg="C02", et="ET2"),
        Q("A", "93.2", "+165.00", ogl="20", psl="20.2", ekg="C02", et="ET2"),
    ]),
    P("214 112.100", "Innenwände tragend", [
        "Innenwandelemente 160 mm,",
        "beidseitig Gipsfaserplatte.",
    ], unit="m2", lines=[
        Q("A", "74", "118.50", ekg="C02", et="ET2"),
    ]),
    P("214 211.100", "Dachelemente", [
        "Kastenelemente Fichte/Tanne,",
        "Spannweite bis 6.50 m,",
        "Untersicht Sichtqualität,",
        "Farbton crème lasiert.",
    ], unit="m2", lines=[
        Q("C", "142", "+192.00", ekg="C04", et="ET2"),
    ]),
    P("214 311.100", "Brettschichtholz GL24h", [
        "Pfetten und Stützen aus",
        "Brettschichtholz, gehobelt.",
    ], unit="m3", lines=[
        Q("K", "3.6", "+1450.00", ekg="C04", et="ET2"),
    ]),
    P("214 411.100", "Autokran für Montage", [
        "Autokran 40 t mit Fahrer,",
        "Abrechnung nach Aufwand.",
    ], unit="h", lines=[
        Q("L", "8", "+185.00", lnr="2001", et="ET2"),
    ]),
    P("214 512.100", "Brandschutzbekleidung", [
        "Bekleidung EI 30 mit Gips-",
        "faserplatten, nur auf",
        "Anordnung der Bauleitung.",
    ], unit="m2", lines=[
        Q("R", "20", "+48.00", ekg="C02", et="ET2"),
    ]),
    P("221 100.000", "Fenster Holz-Metall", [
        "Allgemeine Bestimmungen:",
        "Fenster aus Fichte, aussen",
        "Aluminium pulverbeschichtet,",
        "Montage mit RAL-Anschluss.",
    ]),
    P("221 111.100", "Fenster 2-flügelig", [
        "Dreh-/Drehkippfenster",
        "2-flügelig, 1400 x 1500 mm.",
    ], unit="st", blocks={
        1: ["Verglasung: 3-fach IV,",
            "Ug = 0.6 W/m2K."],
        2: ["Farbe aussen: RAL 7016."],
    }, lines=[
        Q("A", "14", "+1820.00", ekg="E03", et="ET2"),
    ]),
    P("221 111.200", "Fenster 1-flügelig", [
        "Drehkippfenster 1-flügelig,",
        "800 x 1200 mm.",
    ], unit="st", lines=[
        Q("A", "8", "1240.00", ekg="E03", et="ET2"),
    ]),
    P("221 121.100", "Hebeschiebetür", [
        "Hebeschiebetür 2-teilig,",
        "3000 x 2300 mm, schwellenlos.",
    ], unit="st", lines=[
        Q("B", "2", "+6850.00", ekg="E03", et="ET2"),
    ]),
    P("221 311.100", "Hauseingangstür", [
        "Hauseingangstür mit Seiten-",
        "teil, Mehrfachverriegelung.",
    ], unit="st", lines=[
        Q("A", "2", "+0", ogl="10", ekg="E03", et="ET2"),
        Q("A", "1", "+0", ogl="20", ekg="E03", et="ET2"),
    ]),
    P("221 500.100", "Insektenschutzgitter", [
        "Insektenschutz-Drehrahmen",
        "zu den Fenstern, Alurahmen.",
    ], unit="st", lines=[
        Q("Q", "22", "+145.00", ekg="E03", et="ET2"),
    ]),
    P("221 600.100", "Lichtschachtabdeckung", [
        "Abdeckrost verzinkt, gegen",
        "Abheben gesichert.",
    ], unit="st", lines=[
        Q("S", "4", "+320.00", ogl="30", et="ET2"),
    ]),
]


# ---------------------------------------------------------------------------
# The hierarchy file Muster.01E
#
# What the merge does with it when Muster.01S is opened:
#   - catalogue titles: a key the tender lacks is added; a key the tender has
#     keeps the tender's text (the first title of a key wins);
#   - chapter headers: the catalogue year and the chapter text replace the
#     tender's;
#   - a position header with a new key adds a position, placed among the
#     tender's positions in key order; a header of a known key is ignored;
#   - full-text lines (block 0) are appended to the position's text;
#   - a numbered block is taken only when the position has no text in it
#     yet, and then only its first line.
# ---------------------------------------------------------------------------
HIERARCHY_CHAPTER_TITLES = [
    # the tender has 21100 as "Baumeisterarbeiten": that title stays
    ("21100", "Baumeister- und Betonarbeiten", ""),
]
HIERARCHY_OGL_PSL_TITLES = [
    ("30", "30.1", "Zufahrt und Vorplatz"),    # new
    ("30", "30.2", "Gartenanlage"),            # new
]
HIERARCHY_EKG_TITLES = [
    ("C03", "Stützen, Unterzüge"),            # new
]
HIERARCHY_ET_TITLES = [
    ("ET1", "Etappe 1: Baumeister"),          # the tender's "Rohbau" stays
    ("ET3", "Etappe 3: Umgebung"),            # new
]
# Chapter headers: the catalogue year of 211 is newer than the tender's "12".
HIERARCHY_CHAPTERS = {
    211: ("17", "Baumeisterarbeiten", "Rohbau Haus Ost und Haus West"),
    214: ("98", "Montagebau in Holz", "Holzelementbau Obergeschoss"),
    221: ("05", "Fenster, Aussentüren, Tore", "Holz-Metall-Fenster"),
}
HIERARCHY_POSITIONS = [
    # known position: the header is ignored, the text line is appended
    P("211 151.200", "Aushub Baugrube maschinell", [
        "Sohle vom Geologen abnehmen.",
    ]),
    # new position between 211 151.200 and 211 151.300, without quantities
    P("211 151.250", "Aushub zwischenlagern", [
        "Aushubmaterial für die Hin-",
        "terfüllung auf dem Grundstück",
        "zwischenlagern und abdecken.",
    ], blocks={
        1: ["Lagerfläche gemäss Plan 101."],
    }),
    # known position whose block 1 has text: this line is dropped
    P("211 151.300", "Aushub Fundamente von Hand", [], blocks={
        1: ["Zuschlag Hanglage separat."],
    }),
]


# ---------------------------------------------------------------------------
# The packed example: a one-file tender with its own hierarchy file
# ---------------------------------------------------------------------------
GARAGE_ID = "24058"
GARAGE_NAME = "Doppelgarage Rebhaldenweg 9"
GARAGE_CATALOGUE_NO = {212: "21200"}
GARAGE_CHAPTERS = {
    212: ("15", "Montagebau in Beton", "Fertiggarage"),
}
GARAGE_CHAPTER_TITLES = [
    ("21200", "Montagebau in Beton", "Vorfabrizierte Elemente"),
]
GARAGE_POSITIONS = [
    P("212 100.000", "Fertiggarage Beton", [
        "Doppelgarage aus Betonfertig-",
        "teilen, Innenmass 5.80 x",
        "6.00 m, Flachdach.",
    ]),
    P("212 111.100", "Fundamentplatte Ortbeton", [
        "Beton C25/30, Stärke 20 cm,",
        "inkl. Schalung.",
    ], unit="m3", lines=[
        Q("A", "6.8", "+265.00", ogl="10", ekg="C01", et="ET1"),
    ]),
    P("212 121.100", "Garagenzelle Fertigteil", [
        "Raumzelle aus Stahlbeton,",
        "versetzt auf Fundamentplatte.",
    ], unit="st", lines=[
        Q("A", "1", "+28900.00", ogl="10", ekg="C02", et="ET1"),
    ]),
    P("212 131.100", "Sektionaltor elektrisch", [
        "Sektionaltor 2500 x 2125 mm,",
        "mit Handsender.",
    ], unit="st", lines=[
        Q("A", "2", "2480.00", ogl="10", ekg="E01", et="ET1"),
    ]),
    P("212 141.100", "Dachentwässerung", [
        "Speier und Fallrohr Kupfer.",
    ], unit="gl", lines=[
        Q("A", "1", "", ogl="10", et="ET1"),
    ]),
    P("212 151.100", "Transport und Autokran", [
        "Anlieferung ab Werk, Versetzen",
        "mit Autokran.",
    ], unit="gl", lines=[
        Q("A", "1", "", ogl="10", et="ET1"),
    ]),
]
GARAGE_OGL_TITLES = [("10", "", "Garage")]
GARAGE_EKG_TITLES = [
    ("C01", "Fundament"),
    ("C02", "Tragkonstruktion"),
    ("E01", "Tore"),
]
GARAGE_ET_TITLES = [("ET1", "Etappe 1: Garage")]


# ---------------------------------------------------------------------------
# Records
# ---------------------------------------------------------------------------
def header_record(project_id=PROJECT_ID, name=PROJECT_NAME):
    return record("A", sia_major=1, sia_minor=2, file_kind="A",
                  project_id=project_id, text=name)


def catalogue_kind_record():
    # line type 0 of chapter 1 names the catalogue the chapter numbers follow
    return record("B", chapter=1, catalogue_kind="BKP", line_type=0,
                  text="Baukostenplan")


def chapter_title_records(numbers, titles=CHAPTER_TITLES):
    return [record("B", line_type=1, catalogue_no=no, text=text,
                   text2=text2 or None)
            for no, text, text2 in titles if no in numbers]


def title_records(ogl_psl=(), ekg=(), et=()):
    return ([record("B", line_type=2, ogl=o, psl=p, text=text)
             for o, p, text in ogl_psl]
            + [record("B", line_type=3, ekg=code, text=text)
               for code, text in ekg]
            + [record("B", line_type=4, et=code, text=text)
               for code, text in et])


def hierarchy_title_records():
    out = title_records(ogl_psl=OGL_PSL_TITLES)
    varg, text = VARIANT_GROUP
    out.append(record("B", line_type=5, varg=varg, text=text,
                      selected_variant=SELECTED_VARIANT))
    for varg, var, text in VARIANTS:
        out.append(record("B", line_type=6, varg=varg, var=var, text=text))
    return out + title_records(ekg=EKG_TITLES, et=ET_TITLES)


def chapter_header_record(chapter, chapters=CHAPTERS):
    year, text, text2 = chapters[chapter]
    return record("G", chapter=chapter, year=year, line_type=1,
                  text=text, text2=text2)


def position_records(p, catalogue_no=CATALOGUE_NO):
    key = dict(chapter=p["chapter"], position=p["position"],
               subposition=p["subposition"])
    out = [record("G", line_type=2, text=p["title"], **key)]
    for line in p["text"]:
        out.append(record("G", block=0, line_type=3, text=line, **key))
    for number, lines in sorted(p["blocks"].items()):
        for line in lines:
            out.append(record("G", block=number, line_type=3, text=line, **key))
    if p["unit"]:
        out.append(record("G", line_type=5, unit=p["unit"], **key))
    for q in p["lines"]:
        out.append(record("G", line_type=6,
                          catalogue_no=catalogue_no[p["chapter"]], **q, **key))
    return out


def g_records(positions, chapters=CHAPTERS, catalogue_no=CATALOGUE_NO):
    out, chapter = [], None
    for p in positions:
        if p["chapter"] != chapter:
            chapter = p["chapter"]
            out.append(chapter_header_record(chapter, chapters))
        out.extend(position_records(p, catalogue_no))
    return out


def file1_records():
    return ([header_record(), catalogue_kind_record()]
            + chapter_title_records({"21100", "21400", "22100"})
            + hierarchy_title_records()
            + g_records(FILE1_POSITIONS)
            + [record("Z", continuation=1)])      # another file follows


def file2_records():
    # the catalogue kind holds for one file only, so file 2 names it again
    return ([header_record(), catalogue_kind_record()]
            + chapter_title_records({"21400", "22100"})
            + g_records(FILE2_POSITIONS)
            + [record("Z", continuation=-1)])     # last file of the set


def muster_hierarchy_records():
    # The chapter headers come first, then the positions; a hierarchy file
    # holds G records of line types 1 to 3 only.
    return ([header_record(), catalogue_kind_record()]
            + chapter_title_records({"21100"}, HIERARCHY_CHAPTER_TITLES)
            + title_records(HIERARCHY_OGL_PSL_TITLES, HIERARCHY_EKG_TITLES,
                            HIERARCHY_ET_TITLES)
            + [chapter_header_record(c, HIERARCHY_CHAPTERS)
               for c in sorted(HIERARCHY_CHAPTERS)]
            + [r for p in HIERARCHY_POSITIONS for r in position_records(p)]
            + [record("Z", continuation=-1)])


def garage_records():
    return ([header_record(GARAGE_ID, GARAGE_NAME), catalogue_kind_record()]
            + chapter_title_records({"21200"}, GARAGE_CHAPTER_TITLES)
            + g_records(GARAGE_POSITIONS, GARAGE_CHAPTERS, GARAGE_CATALOGUE_NO)
            + [record("Z", continuation=-1)])


def garage_hierarchy_records():
    return ([header_record(GARAGE_ID, GARAGE_NAME), catalogue_kind_record()]
            + title_records(GARAGE_OGL_TITLES, GARAGE_EKG_TITLES,
                            GARAGE_ET_TITLES)
            + [record("Z", continuation=-1)])


def encode(lines):
    for line in lines:
        assert len(line) <= LAST_COLUMN, line
    return "".join(l + "\r\n" for l in lines).encode("cp850")


def write(path, lines):
    path.write_bytes(encode(lines))


def compress(data):
    """One bzip2 stream, nothing before or after it."""
    packed = bz2.compress(data, 9)
    check = bz2.BZ2Decompressor()
    assert check.decompress(packed) == data and check.eof
    assert check.unused_data == b""
    return packed


def write_hierarchy(path, lines):
    for line in lines:
        # never a unit or quantity line (G line types 4 to 6)
        assert line[:1] != "G" or line[41:42] in "123", line
    data = encode(lines)
    path.write_bytes(compress(data))
    return data


# ---------------------------------------------------------------------------
# Amounts per chapter label, computed twice
# ---------------------------------------------------------------------------
COUNTED_KINDS = set("ABCJKL")    # Q, R, S and W are not added up


def chapter_label(catalogue_no):
    # BKP numbers are shown with a point after the third digit
    return catalogue_no[:3] + "." + catalogue_no[3:]


def totals_from_tables(positions, catalogue_no):
    totals = {}
    for p in positions:
        for q in p["lines"]:
            if q["quantity_kind"] not in COUNTED_KINDS:
                continue
            if q.get("varg") and q.get("var", "") != SELECTED_VARIANT:
                continue
            label = chapter_label(catalogue_no[p["chapter"]])
            price = Decimal(q["price"].lstrip("+") or "0")
            totals[label] = totals.get(label, 0) + Decimal(q["quantity"]) * price
    return totals


def totals_from_files(contents):
    """Reads the written files (their bytes, uncompressed) back and adds up
    the quantity lines."""
    def cut(line, first, last):
        return line[first - 1:last]

    def number(s):
        s = s.strip()
        return Decimal(s) if s else Decimal(0)

    lines = []
    for data in contents:
        lines += data.decode("cp850").split("\r\n")
    selected = {}
    for line in lines:
        if line[:1] == "B" and cut(line, 42, 42) == "5":
            selected[cut(line, 30, 32).rstrip()] = cut(line, 135, 137)
    totals = {}
    for line in lines:
        if line[:1] != "G" or cut(line, 42, 42) != "6":
            continue
        kind = cut(line, 44, 44)
        varg, var = cut(line, 30, 32).rstrip(), cut(line, 33, 35).rstrip()
        if kind in "QRSW" or (varg and var != selected.get(varg, "")):
            continue
        label = chapter_label(cut(line, 82, 86).rstrip())
        amount = number(cut(line, 45, 58)) / 1000 * number(cut(line, 62, 74)) / 100
        totals[label] = totals.get(label, 0) + amount
    return totals


def compare_totals(title, a, b):
    print("\n%s\n%-8s %14s %14s" % (title, "chapter", "from tables", "from files"))
    for label in sorted(set(a) | set(b)):
        print("%-8s %14.2f %14.2f" % (label, a.get(label, 0), b.get(label, 0)))
    print("%-8s %14.2f %14.2f" % ("total", sum(a.values()), sum(b.values())))
    if a != b:
        raise SystemExit("the two computations disagree")


# ---------------------------------------------------------------------------
# The packed example, made and checked with the command-line tool
# ---------------------------------------------------------------------------
def find_cli(argument):
    if argument:
        return Path(argument)
    if os.environ.get("TESSARO_CLI"):
        return Path(os.environ["TESSARO_CLI"])
    return DEFAULT_CLI


def run_cli(cli, args, env):
    # German labels in the packed file's description, whatever the locale.
    result = subprocess.run([str(cli), "--lang", "de", *args],
                            capture_output=True, env=env)
    if result.returncode != 0:
        raise SystemExit("tessaro-cli %s failed with exit status %d:\n%s" % (
            " ".join(args), result.returncode,
            result.stderr.decode("utf-8", "replace")))


def check_packed_header(data, sia_length, hierarchy_length):
    assert data[:6] == b"SIA_BZ", data[:6]
    version, count, description, length1, length2 = struct.unpack_from(
        "<5I", data, 6)
    assert (version, count) == (1, 3), (version, count)
    assert (length1, length2) == (sia_length, hierarchy_length), (
        length1, length2)
    return data[26:26 + description].decode("cp850")


def write_packed_example(cli):
    target = HERE / "packed" / "Garage.VSIA"
    if not (cli.is_file() and os.access(cli, os.X_OK)):
        print("\npacked example skipped: no tessaro-cli at %s\n"
              "  build it first (ninja -C build), or name it with --cli PATH"
              " or TESSARO_CLI;\n  %s is left as it is" % (cli, target),
              file=sys.stderr)
        return

    with tempfile.TemporaryDirectory(prefix="tessaro-example-") as scratch:
        scratch = Path(scratch)
        work, check, tmp = scratch / "work", scratch / "check", scratch / "tmp"
        for folder in (work, check, tmp):
            folder.mkdir()
        # The tool's private temporary folder goes into the scratch folder.
        env = dict(os.environ, TMPDIR=str(tmp))

        sia = encode(garage_records())
        (work / "Garage.01S").write_bytes(sia)
        hierarchy = write_hierarchy(work / "Garage.01E",
                                    garage_hierarchy_records())
        packed = work / "Garage.VSIA"
        run_cli(cli, ["pack", str(work / "Garage.01S"), str(packed)], env)
        description = check_packed_header(packed.read_bytes(), len(sia),
                                          len(hierarchy))

        # Unpacking deletes the packed file: unpack a copy.
        shutil.copyfile(packed, check / "Garage.VSIA")
        run_cli(cli, ["unpack", str(check / "Garage.VSIA")], env)
        names = sorted(p.name for p in check.iterdir())
        if names != ["Garage.01E", "Garage.01S"]:
            raise SystemExit("unpacking gave %s" % names)
        if (check / "Garage.01S").read_bytes() != sia:
            raise SystemExit("the unpacked Garage.01S differs from the packed")
        if bz2.decompress((check / "Garage.01E").read_bytes()) != hierarchy:
            raise SystemExit("the unpacked Garage.01E differs from the packed")

        target.parent.mkdir(exist_ok=True)
        shutil.copyfile(packed, target)

    print("\nwrote", target)
    print("  " + description.replace("\n", "\n  "))
    compare_totals("Garage", totals_from_tables(GARAGE_POSITIONS,
                                                GARAGE_CATALOGUE_NO),
                   totals_from_files([sia]))
    # Opening the packed file unpacks it next to itself, which fails when
    # the tender file is already there.
    strays = sorted(p.name for p in target.parent.iterdir() if p != target)
    if strays:
        print("warning: %s holds more than Garage.VSIA: %s; remove them, or"
              " opening the packed file will refuse to unpack"
              % (target.parent, ", ".join(strays)), file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(
        description="Writes the example tenders of this folder.")
    parser.add_argument("--cli", help="the tessaro-cli binary (default: "
                        "$TESSARO_CLI, else build/src/cli/tessaro-cli)")
    args = parser.parse_args()

    paths = [HERE / "Muster.01S", HERE / "Muster.02S"]
    write(paths[0], file1_records())
    write(paths[1], file2_records())
    hierarchy = write_hierarchy(HERE / "Muster.01E", muster_hierarchy_records())
    for path in paths + [HERE / "Muster.01E"]:
        print("wrote", path)

    # The hierarchy file is read back with the tender: it adds no amounts.
    compare_totals("Muster",
                   totals_from_tables(FILE1_POSITIONS + FILE2_POSITIONS,
                                      CATALOGUE_NO),
                   totals_from_files([p.read_bytes() for p in paths]
                                     + [hierarchy]))

    write_packed_example(find_cli(args.cli))


if __name__ == "__main__":
    main()
