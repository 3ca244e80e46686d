#pragma once
// A firm with the journal module connected: the opening-balance kind "PS", the
// tracked period of 2026, columns PR and VY, kinds TR (PR, income), NA (VY,
// expense) and PS (PR, income) and a series "PD" of internal documents; its
// journal rows written as a document's rules write them or behind the module's
// back, and its totals read back and summed as a rebuild sums them. Shared by
// the journal's tests and those of the code lists its rows add into.

#include "ledger/codelists/CodeListsFixture.h"

#include "ledger/modules/TdmC.h"
#include "ledger/rules/DenikRules.h"
#include "ledger/rules/Totals.h"
#include "lib/sys/FSysUtils.h"

namespace orbela::test {

inline QDate Day(int d, int m, int y)
{
    return QDate(y, m, d);
}

class JournalFixture : public CodeListsFixture {
protected:
    // The firm of the type, its code lists and the journal module (its table
    // left closed).
    void Open(const QString& type = QStringLiteral("J"))
    {
        Connect(type, "DruhPS, SledovaneObdobiOd, SledovaneObdobiDo", {"PS", "2026-01-01", "2026-12-31"});
        Other("INSERT INTO %1.LSloupce(Sloupec, Nazev, Typ, Obrat, PS) VALUES ('PR', 'Příjmy', 'P', 0, 0),"
              " ('VY', 'Výdaje', 'V', 0, 0)");
        Other("INSERT INTO %1.Ldruhy(Druh, Nazev, Sloupec, SmerPlatby, Obrat) VALUES ('TR', 'Tržby', 'PR', 'P', 0),"
              " ('NA', 'Nákup', 'VY', 'V', 0), ('PS', 'Počáteční stav', 'PR', 'P', 0)");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, PS, Prijem, Vydej)"
              " VALUES ('PD', 'Deník', 'ID', '0001', 0, 0, 0)");
        dmC = data::CreateDataModule<ledger::TdmC>(*session);
        QString error;
        ASSERT_TRUE(dmC->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        dmC->SetConfirmFlags(false, false);
    }
    void DestroyModules() override
    {
        dmC.reset();
        CodeListsFixture::DestroyModules();
    }
    // The values of a journal row of the series "PD" as a document's rules give them.
    static ledger::TDenikRadek Row(const QString& cislo, qint64 klic, const QDate& datum, const QString& druh,
                                   const QString& smer, const QString& sloupec, double celkem)
    {
        ledger::TDenikRadek r;
        r.DoklRada = "PD";
        r.DoklCislo = cislo;
        r.Klic = klic;
        r.Doklad = "PD" + cislo;
        r.Datum = datum;
        r.Agenda = "P";
        r.Druh = druh;
        r.SmerPlatby = smer;
        r.Sloupec = sloupec;
        r.Celkem = celkem;
        return r;
    }
    // Such a row written as a document's rules write it.
    void WriteRow(const QString& cislo, const QDate& datum, const QString& druh, const QString& smer,
                  const QString& sloupec, double celkem)
    {
        dmC->WriteDenikRadek("PD", cislo, 0, Row(cislo, 0, datum, druh, smer, sloupec, celkem));
    }
    // A journal row written behind the module's back (its column need not
    // exist); the totals do not move.
    void RawRow(const QString& cislo, const QDate& datum, const QString& druh, const QString& smer,
                const QString& sloupec, double celkem)
    {
        session->ExecSQL(QStringLiteral("INSERT INTO %1(DoklRada, DoklCislo, Klic, Datum, Druh, SmerPlatby, Sloupec, "
                                        "Celkem) VALUES ('PD', ?, 0, ?, ?, ?, ?, ?)")
                             .arg(ledger::StoredTableName(dmC->taDenik())),
                         {cislo, datum.toString(Qt::ISODate), druh, smer, sloupec, celkem});
    }
    double Total(const char* table, const char* key, const QString& code, const char* field)
    {
        return Value(QStringLiteral("SELECT %2 FROM %1.%3 WHERE %4 = ?").arg("%1", field, table, key), {code})
            .toDouble();
    }
    // Every total as "PR.Obrat PR.PS VY.Obrat VY.PS | TR NA PS".
    QString Totals()
    {
        return QStringLiteral("%1 %2 %3 %4 | %5 %6 %7")
            .arg(Total("LSloupce", "Sloupec", "PR", "Obrat"))
            .arg(Total("LSloupce", "Sloupec", "PR", "PS"))
            .arg(Total("LSloupce", "Sloupec", "VY", "Obrat"))
            .arg(Total("LSloupce", "Sloupec", "VY", "PS"))
            .arg(Total("Ldruhy", "Druh", "TR", "Obrat"))
            .arg(Total("Ldruhy", "Druh", "NA", "Obrat"))
            .arg(Total("Ldruhy", "Druh", "PS", "Obrat"));
    }
    // What a rebuild sums for one total from the journal rows that carry the
    // code, with the firm values stored now.
    double Rebuilt(lib::TFTable& master, const QString& code, const QString& field)
    {
        const ledger::TFirmValues firm = ledger::TRulesBinding::ReadFirm();
        qint64 s = 0;
        for (const auto& feed : ledger::TRulesBinding::FeedsInto(master))
            if (feed.Detail == dmC->DenikRules() && feed.Cumulation->MasterField == field)
                s += ledger::TRulesBinding::SumOfDetails(feed, {code}, firm);
        return ledger::FromHundredths(s);
    }
    // Every total as a rebuild sums it, in the form of Totals().
    QString Rebuilt()
    {
        auto& sl = dmL->taSloupce();
        auto& dr = dmL->taDruhy();
        return QStringLiteral("%1 %2 %3 %4 | %5 %6 %7")
            .arg(Rebuilt(sl, "PR", "Obrat"))
            .arg(Rebuilt(sl, "PR", "PS"))
            .arg(Rebuilt(sl, "VY", "Obrat"))
            .arg(Rebuilt(sl, "VY", "PS"))
            .arg(Rebuilt(dr, "TR", "Obrat"))
            .arg(Rebuilt(dr, "NA", "Obrat"))
            .arg(Rebuilt(dr, "PS", "Obrat"));
    }
    // The journal's stored rows.
    int Rows()
    {
        db::TStmt st(*session,
                     QStringLiteral("SELECT count(*) FROM %1").arg(ledger::StoredTableName(dmC->taDenik())));
        return st.Step() ? int(st.Int64(0)) : -1;
    }

    std::unique_ptr<ledger::TdmC> dmC;
};

} // namespace orbela::test
