/*
 * Turns column lists into byte offsets, writes records at those offsets into .DAT files beside a
 * catalog naming them, and runs the ledger imports over the result. PrepareOrbelaFirm writes both
 * catalog and files, while PrepareRofaFirm writes the catalog alone and needs WriteRofaSources
 * besides. Both set the fixture's `tables` callback, which fills `announced`, so a Prepare method
 * has to run before its Import method. The two firms can stand in one installation, but the
 * callback is then that of the Prepare method called last.
 */
#pragma once
// The firms of both older programs that the agenda import tests read: the
// layouts of their tables (those of the delivered catalog, which the fixture
// loads), the installations' catalogs and their files.
#include "ImportAgendaFixture.h"

#include "ledger/modules/TdmL.h"

#include <map>

namespace orbela::test {

namespace importfirms {

struct Col {
    const char* typ;
    const char* name;
    // Bytes taken in the record; for an F column this is not its number of digits.
    int size;
};

// A layout of the columns one after another behind the deletion byte.
struct SeqLayout {
    std::vector<CatalogField> fields;
    // Offsets by name. A name listed twice would keep only its later offset here, while `fields`
    // would hold both.
    std::map<QString, int> at;
    // Starts at 1 because byte 0 is the deletion byte; after the constructor it is the length of
    // the whole record.
    int length = 1;
    SeqLayout(std::initializer_list<Col> cols)
    {
        for (const Col& c : cols) {
            // `length` is not advanced yet, so it is this column's offset: in kShrpar Firma gets
            // 1, Oddělení 1 + 40 = 41 and Ulice 41 + 30 = 71.
            CatalogField f{c.typ, QString::fromUtf8(c.name), length};
            if (QString(c.typ) == "A")
                f.Size = c.size;
            if (QString(c.typ) == "F")
                f.L1 = 3;
            fields.push_back(f);
            at[f.Name] = length;
            length += c.size;
        }
    }
    // An unknown name throws std::out_of_range, so a misspelt column stops the test instead of
    // writing at a wrong offset.
    int operator[](const char* name) const { return at.at(QString::fromUtf8(name)); }
};

// Order and widths are the record format: a column inserted or resized moves every one behind it.
// The widths add up to 253, so a record has 254 bytes.
const SeqLayout kShrpar{{"A", "Firma", 40},     {"A", "Oddělení", 30},  {"A", "Ulice", 20},     {"A", "PSČ", 6},
                        {"A", "Místo", 30},     {"A", "Telefon", 20},   {"A", "Fax", 20},       {"A", "IČO", 10},
                        {"A", "DIČ", 14},       {"A", "Účet", 24},      {"A", "SpecSym", 10},   {"B", "PlátceDPH", 1},
                        {"A", "TypOrg", 1},     {"B", "S", 1},          {"B", "V", 1},          {"B", "Z", 1},
                        {"A", "Měna", 3},       {"B", "ZaokDPH", 1},    {"A", "PrefVarSym", 4}, {"A", "PrefKonSym", 4},
                        {"A", "ČísOrgOSSZ", 12}};
// Names are matched exactly and differ from those above: Spec_Sym and Plát_DPH here, SpecSym and
// PlátceDPH there.
const SeqLayout kAdresy{{"A", "ZkrFy", 5},     {"A", "Firma", 50},     {"A", "Oddělení", 30}, {"A", "Jméno", 40},
                        {"A", "Ulice", 20},    {"A", "PSČ", 6},        {"A", "Místo", 30},    {"A", "Stát", 4},
                        {"A", "Telefon", 20},  {"A", "Fax", 20},       {"A", "IČO", 10},      {"A", "DIČ", 14},
                        {"B", "Plát_DPH", 1},  {"A", "Účet", 24},      {"A", "Spec_Sym", 10}, {"A", "Kód", 10},
                        {"A", "TypSlevy", 5},  {"F", "Splatnost", 2},  {"A", "Poznámka", 40}};

} // namespace importfirms

using namespace importfirms;

inline void ImportAgenda::PrepareOrbelaFirm()
{
    {
        std::vector<CatalogEntry> entries;
        // The positions match the numbers the tests expect in the announcements: GSHRPAR 1/9,
        // GUCTTR 2/9, GADRESY 8/9.
        for (const char* t : {"GSHRPAR", "GUCTTR", "GROZVRH", "UVYKR", "UVYKV", "UVYKC", "UVYKD", "GADRESY", "GADRUCT"})
            entries.push_back({t, "05", QStringLiteral("C:\\UCTO\\FIRMA1\\%1.DAT").arg(t)});
        // Goes to the path where SetUp wrote a catalog of two tables, which names neither GSHRPAR
        // nor GADRESY.
        WriteCatalogFile(install + "/S.CAT", entries);
        // UVYKR … GADRUCT have no file here: skipped with a log line.

        BrixFileWriter shrpar(kShrpar.length);
        // The blanks behind the name and around 4711 must be gone after the import. The firm's
        // account stays whole as 19-123/0800, unlike an address's.
        shrpar.Add().A(kShrpar["Firma"], "Beta s.r.o.   ", 40).A(kShrpar["Ulice"], "Dlouhá 5", 20)
            .A(kShrpar["IČO"], "12345678", 10).A(kShrpar["Účet"], "19-123/0800", 24).B(kShrpar["PlátceDPH"], 1)
            .A(kShrpar["TypOrg"], "R", 1).B(kShrpar["V"], 1).A(kShrpar["Měna"], "Kč", 3)
            .A(kShrpar["ČísOrgOSSZ"], "  4711 ", 12);
        shrpar.Save(firm + "/GSHRPAR.DAT");
        // Class 0 against the template's class 9: TridyRows shows by it whether the table was
        // replaced or left alone.
        WriteTridy({{"0", "Dlouhodobý majetek", "A"}});
        BrixFileWriter adresy(kAdresy.length);
        // The account arrives split into 123456789 and 0800, and the note cut to 30 characters,
        // ending in "než t".
        adresy.Add().A(kAdresy["ZkrFy"], "AB", 5).A(kAdresy["Firma"], "Alfa a.s.", 50)
            .A(kAdresy["Jméno"], "Ing.Jan Novák, CSc.", 40).A(kAdresy["Účet"], "123456789/0800", 24)
            .F(kAdresy["Splatnost"], 14, 2).A(kAdresy["Poznámka"], "Poznámka, která je delší než třicet znaků", 40);
        // 45 characters fit the source's 50 but not the target, so CD is the one record the
        // import's box reports as not transferred.
        adresy.Add().A(kAdresy["ZkrFy"], "CD", 5).A(kAdresy["Firma"], QString(45, u'n'), 50);
        adresy.Save(firm + "/GADRESY.DAT");
        tables = [this](int i, int n, const QString& text) {
            announced << QStringLiteral("%1/%2 %3").arg(i).arg(n).arg(QFileInfo(text).fileName());
            // Read at each call, so a test may set stopAfter after this method. With 1, tables 0
            // and 1 go on and table 2 gets false; a negative value never stops.
            return stopAfter < 0 || i <= stopAfter;
        };
    }
}

inline void ImportAgenda::ImportOrbela()
{
    ledger::ImportOrbelaAgenda(*dmL, install, 5, install, firm, tmp.file("server"), 1, tables, records);
}

namespace importfirms {


// Columns one after another behind the deletion byte.
struct Layout {
    std::vector<CatalogField> fields;
    std::map<QString, int> at;
    int length = 1;
    Layout(std::initializer_list<Col> cols)
    {
        for (const Col& c : cols) {
            CatalogField f{c.typ, QString::fromUtf8(c.name), length};
            if (QString(c.typ) == "A")
                f.Size = c.size;
            if (QString(c.typ) == "F") {
                // Amounts are written in hundredths: 121000 in Celkem is read back as 1210.
                f.L1 = 10;
                f.L2 = 2;
            }
            fields.push_back(f);
            at[f.Name] = length;
            length += c.size;
        }
    }
    int operator[](const char* name) const { return at.at(QString::fromUtf8(name)); }
};

// "F" of 9.2 digits: 6 bytes.
const Layout kRofaAdresy{{"A", "Cislo", 5},  {"A", "Firma", 30},  {"A", "Oddeleni", 30}, {"A", "Jmeno", 30},
                     {"A", "Ulice", 20}, {"A", "PSC", 5},     {"A", "Misto", 30},    {"A", "Stat", 4},
                     {"A", "Tlf", 20},   {"A", "Fax", 20},    {"A", "Ico10", 10},    {"A", "Dic", 14},
                     {"B", "PlatDPH", 1}, {"A", "Banka", 20}, {"A", "Ucet", 24},     {"A", "SpecSym", 10},
                     {"A", "Kod", 10}};
// WriteRofaSources fills this table and the next two by plain numbers, here 1, 6, 36 and 38, so a
// changed width must be carried over there.
const Layout kDruhy{{"A", "Druh", 5}, {"A", "NazevDruhu", 30}, {"A", "Sloupec", 2}, {"B", "DPH", 1}};
const Layout kDoklady{{"A", "Doklad", 4}, {"A", "NazevDokladu", 30}, {"A", "Cislo", 11}, {"A", "Plat", 1}};
const Layout kVykony{{"A", "Vykon", 5}, {"A", "NazevVykonu", 30}};
const Layout kPz{{"D", "DatumVyst", 6}, {"D", "DatumSpl", 6}, {"D", "Datum", 6},    {"A", "Doklad", 30},
                 {"A", "Text", 30},     {"A", "Druh", 5},     {"A", "Firma", 5},    {"A", "Vykon", 5},
                 {"F", "Celkem", 6},    {"D", "DatumDPH", 6}, {"F", "BezDaneZ", 6}, {"F", "DphZ", 6},
                 {"F", "BezDaneS", 6},  {"F", "DphS", 6},     {"F", "BezDane0", 6}};

// The day number of a date (day 1 = 1 January of year 1).
inline double Day(int y, int m, int d) { return QDate(1, 1, 1).daysTo(QDate(y, m, d)) + 1; }

} // namespace importfirms

inline void ImportAgenda::PrepareRofaFirm()
{
    {
        std::vector<CatalogEntry> entries;
        for (const char* table : {"ADRESY", "CISDRUH", "CISDOKL", "CISVYKON", "POHLZAV"})
            entries.push_back({table, "03", QStringLiteral("C:\\ROFA99\\%1.DAT").arg(table)});
        WriteCatalogFile(install + "/ROFA99.CAT", entries);
        tables = [this](int i, int n, const QString& text) {
            announced << QStringLiteral("%1/%2 %3").arg(i).arg(n).arg(QFileInfo(text).fileName());
            // stopAfter has no effect on this firm.
            return true;
        };
    }
}

inline void ImportAgenda::WriteRofaSources()
{
    {
        BrixFileWriter adresy(kRofaAdresy.length);
        // The import drops the leading zeros of Ico10 and the "Paní" before the surname, and takes
        // the bank code 0800 from Ucet, not from Banka.
        adresy.Add().A(kRofaAdresy["Cislo"], "AB", 5).A(kRofaAdresy["Firma"], "Alfa a.s.", 30)
            .A(kRofaAdresy["Jmeno"], "Paní Nováková", 30).A(kRofaAdresy["Ulice"], "Dlouhá 5", 20)
            .A(kRofaAdresy["Misto"], "Brno", 30).A(kRofaAdresy["Ico10"], "0012345678", 10).A(kRofaAdresy["Dic"], "CZ12345678", 14)
            .B(kRofaAdresy["PlatDPH"], 1).A(kRofaAdresy["Banka"], "KB", 20).A(kRofaAdresy["Ucet"], "19-123/0800", 24)
            .A(kRofaAdresy["SpecSym"], "77", 10);
        // Number 00000 stands for no partner and is skipped. The log counts it with the repeated
        // AB below as 2 not transferred, but the box reports only the failed AB, as 1.
        adresy.Add().A(kRofaAdresy["Cislo"], "00000", 5).A(kRofaAdresy["Firma"], "Nikdo", 30);
        adresy.Add().A(kRofaAdresy["Cislo"], "AB", 5).A(kRofaAdresy["Firma"], "Alfa podruhé", 30); // the key again
        adresy.Save(install + "/ADRESY.DAT");

        BrixFileWriter druhy(kDruhy.length);
        // Column 10 makes TR income and 15 makes NA an expense. OS with 05 is neither, so its
        // payment direction and VAT type stay empty although DPH is set.
        druhy.Add().A(1, "TR", 5).A(6, "Tržby", 30).A(36, "10", 2).B(38, 1);
        druhy.Add().A(1, "NA", 5).A(6, "Nákup", 30).A(36, "15", 2).B(38, 1);
        druhy.Add().A(1, "OS", 5).A(6, "Ostatní", 30).A(36, "05", 2).B(38, 1);
        // A blank code is skipped: 3 transferred, 1 not.
        druhy.Add().A(1, "   ", 5).A(6, "Bez druhu", 30);
        druhy.Save(install + "/CISDRUH.DAT");

        BrixFileWriter doklady(kDoklady.length);
        // The first element is spelled as std::pair to give the braced ones their type. Plat B, H
        // and C become the agendas B, P and ID, Z gives none, and the series without a code is
        // skipped.
        for (const auto& [rada, plat] : {std::pair{"FA", "B"}, {"P", "H"}, {"ID", "C"}, {"X", "Z"}, {"", "B"}})
            doklady.Add().A(1, rada, 4).A(5, QStringLiteral("Řada %1").arg(rada), 30).A(35, "0001", 11).A(46, plat, 1);
        doklady.Save(install + "/CISDOKL.DAT");

        BrixFileWriter vykony(kVykony.length);
        vykony.Add().A(1, "V1", 5).A(6, "Montáž", 30);
        vykony.Add().A(1, "", 5).A(6, "Nic", 30);
        vykony.Save(install + "/CISVYKON.DAT");

        BrixFileWriter pz(kPz.length);
        // The number splits into series FA/, number 123, VarSym 456 and KonSym 0308. The partner's
        // name, street and account are filled in from address AB, so ADRESY has to be imported
        // before this table.
        pz.Add().R(kPz["DatumVyst"], Day(2026, 3, 1)).R(kPz["DatumSpl"], Day(2026, 3, 15))
            .A(kPz["Doklad"], "FA/123,v/456,k/0308", 30).A(kPz["Text"], "Faktura", 30).A(kPz["Druh"], "TR", 5)
            .A(kPz["Firma"], "AB", 5).A(kPz["Vykon"], "V1", 5).F(kPz["Celkem"], 121000, 6)
            .R(kPz["DatumDPH"], Day(2026, 3, 1)).F(kPz["BezDaneZ"], 100000, 6).F(kPz["DphZ"], 21000, 6);
        // No partner, no tax date, no due date: no VAT values, the number as VarSym.
        pz.Add().R(kPz["DatumVyst"], Day(2026, 4, 2)).A(kPz["Doklad"], "FA/7", 30).A(kPz["Text"], "Nákup", 30)
            .A(kPz["Druh"], "NA", 5).A(kPz["Firma"], "00000", 5).F(kPz["Celkem"], 5000, 6)
            .F(kPz["BezDaneZ"], 4000, 6).F(kPz["DphZ"], 1000, 6);
        // The same designation again: refused by the key, counted and logged.
        pz.Add().R(kPz["DatumVyst"], Day(2026, 4, 3)).A(kPz["Doklad"], "FA/7", 30).A(kPz["Text"], "Znovu", 30);
        pz.Save(install + "/POHLZAV.DAT");
    }
}

// All three folders are `install`, because WriteRofaSources saves there and not in `firm`.
inline void ImportAgenda::ImportRofa() { dmL->ImportRofa(install, 99, install, install, QString(), 1, tables, records); }


} // namespace orbela::test
