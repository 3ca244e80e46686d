#!/usr/bin/env python3
"""Writes the delivered import catalog (data/delivered/Import): the rows of
"GZieTbls.DB" and "GZieFlds.DB" as text tables (".TXT" with its ".SCH", code
page 1250, CR LF) that orbela-setup loads into a data root's program data.

The layouts are the program's own: every field that the import reads, one
after another behind the deletion byte. A real older installation needs its
true layouts: replace the rows here (or the files in a data root's program
folder) and run orbela-setup again; no code change is needed.
"""
import os
import sys

# (type letter, field name, width of an "A", L1, L2)
A = lambda name, size: ("A", name, size, 0, 0)
B = lambda name: ("B", name, 0, 0, 0)
D = lambda name: ("D", name, 0, 0, 0)
F = lambda name, l1, l2: ("F", name, 0, l1, l2)
N = lambda name, digits: ("N", name, 0, digits, 0)

F_BYTES = [0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8]


def width(field):
    typ, _, size, l1, l2 = field
    return {"A": size, "B": 1, "D": 6, "F": F_BYTES[l1 + l2] if typ == "F" else 0,
            "N": (l1 + 1) // 2, "R": 6, "M": 4}[typ]


ORBELA = {
    # The firm's parameters: the transfer reads the server path from them.
    "GPAR": [A("CestaNaServer", 40)],
    "GSHRPAR": [A("Firma", 40), A("Oddělení", 30), A("Ulice", 20), A("PSČ", 6), A("Místo", 30),
                A("Telefon", 20), A("Fax", 20), A("IČO", 10), A("DIČ", 14), A("Účet", 24), A("SpecSym", 10),
                B("PlátceDPH"), A("TypOrg", 1), B("S"), B("V"), B("Z"), A("Měna", 3), B("ZaokDPH"),
                A("PrefVarSym", 4), A("PrefKonSym", 4), A("ČísOrgOSSZ", 12)],
    "GUCTTR": [A("Třída", 1), A("Název", 30), A("TypÚčtu", 1)],
    "GROZVRH": [A("Účet", 6), A("Název", 70), A("TypÚčtu", 1), F("PS_MD", 16, 2), F("PS_D", 16, 2),
                F("Celkem_MD", 16, 2), F("Celkem_D", 16, 2), B("Sald"), B("Daň")],
    # Read by no routine: a row each, so that the table is only skipped.
    "UVYKR": [A("Kód", 5)], "UVYKV": [A("Kód", 5)], "UVYKC": [A("Kód", 5)], "UVYKD": [A("Kód", 5)],
    "GADRESY": [A("ZkrFy", 5), A("Firma", 50), A("Oddělení", 30), A("Jméno", 40), A("Ulice", 20), A("PSČ", 6),
                A("Místo", 30), A("Stát", 4), A("Telefon", 20), A("Fax", 20), A("IČO", 10), A("DIČ", 14),
                B("Plát_DPH"), A("Účet", 24), A("Spec_Sym", 10), A("Kód", 10), A("TypSlevy", 5),
                F("Splatnost", 3, 0), A("Poznámka", 40)],
    "GADRUCT": [A("ZkrFy", 5), A("Název", 30), A("Účet", 24), A("Spec_Sym", 10)],
}

ROFA = {
    "ADRESY": [A("Cislo", 5), A("Firma", 30), A("Oddeleni", 30), A("Jmeno", 30), A("Ulice", 20), A("PSC", 5),
               A("Misto", 30), A("Stat", 4), A("Tlf", 20), A("Fax", 20), A("Ico10", 10), A("Dic", 14),
               B("PlatDPH"), A("Banka", 20), A("Ucet", 24), A("SpecSym", 10), A("Kod", 10)],
    "CISDRUH": [A("Druh", 5), A("NazevDruhu", 30), A("Sloupec", 2), B("DPH")],
    "CISDOKL": [A("Doklad", 4), A("NazevDokladu", 30), A("Cislo", 11), A("Plat", 1)],
    "CISVYKON": [A("Vykon", 5), A("NazevVykonu", 30)],
    "POHLZAV": [D("DatumVyst"), D("DatumSpl"), D("Datum"), A("Doklad", 30), A("Text", 30), A("Druh", 5),
                A("Firma", 5), A("Vykon", 5), F("Celkem", 10, 2), D("DatumDPH"), F("BezDaneZ", 10, 2),
                F("DphZ", 10, 2), F("BezDaneS", 10, 2), F("DphS", 10, 2), F("BezDane0", 10, 2)],
    "DENIK": [D("Datum"), A("Doklad", 30), A("Text", 30), A("Druh", 5), A("Firma", 5), A("Vykon", 5),
              A("Plat", 1), F("Celkem", 10, 2), D("DatumDPH"), F("BezDaneZ", 10, 2), F("DphZ", 10, 2),
              F("BezDaneS", 10, 2), F("DphS", 10, 2), F("BezDane0", 10, 2)],
}

PROGRAMS = [("Orbela5", ORBELA), ("Orbela6", ORBELA), ("Rofa98", ROFA), ("Rofa99", ROFA)]


def quote(text):
    return '"' + text.replace('"', '""') + '"'


def write(folder, name, fields, rows):
    eol = "\r\n"
    sch = ["[%s]" % name, "Filetype=VARYING", 'Delimiter="', "Separator=,", "CharSet=anczechw"]
    offset = 0
    for i, (fname, ftype, fwidth) in enumerate(fields, 1):
        sch.append("Field%d=%s,%s,%d,0,%d" % (i, fname, ftype, fwidth, offset))
        offset += fwidth
    with open(os.path.join(folder, name + ".SCH"), "wb") as f:
        f.write((eol.join(sch) + eol).encode("cp1250"))
    with open(os.path.join(folder, name + ".TXT"), "wb") as f:
        f.write("".join(",".join(row) + eol for row in rows).encode("cp1250"))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    tables, fields = [], []
    for program, layouts in PROGRAMS:
        for table, layout in layouts.items():
            tables.append([quote(program), quote(table), "T"])
            offset = 1
            for field in layout:
                typ, name, size, l1, l2 = field
                fields.append([quote(program), quote(table), str(offset), quote(typ), quote(name), str(size),
                               str(l1), str(l2), quote(""), "F"])
                offset += width(field)
    write(folder, "GZieTbls", [("Program", "CHAR", 8), ("LTable", "CHAR", 8), ("Indexed", "BOOL", 1)], tables)
    write(folder, "GZieFlds", [("Program", "CHAR", 8), ("LTable", "CHAR", 8), ("Offset", "LONGINT", 11),
                               ("Typ", "CHAR", 1), ("Field", "CHAR", 32), ("Size", "LONGINT", 11),
                               ("L1", "LONGINT", 11), ("L2", "LONGINT", 11), ("Mask", "CHAR", 64),
                               ("Coded", "BOOL", 1)], fields)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "delivered", "Import"))
