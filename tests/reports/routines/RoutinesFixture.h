#pragma once
// The firm "ALFA" with its ledger, journal and office modules and a small
// book of every kind the document, journal, receivables and office reports
// read, written behind the modules' back; fake agenda windows that publish the
// node chosen in their trees; a report's work queries read back as text.
//
// The book (the period of the cash tests is 1.4.2026 to 30.6.2026):
//   cash  P  (Pokladna)  03-10 P 1000, 03-20 V 300 | 04-05 P 500, 04-15 V 200
//         PE (Valuty)    02-01 P 100, 02-02 V 40   | 05-01 P 60
//         R  (Drobné)    01-10 P 0.10, 01-11 P 0.20, 01-12 P -0.30 | 04-20 V 5
//   bank  B: 04-01 an opening balance alone; 04-10 +500 and -200; 04-12 -50
//   internal documents ID, payment orders PP (and one of a series not listed)
//   journal PD/PK over 2023 and 2024: rows without kind or column, one without a date
//   receivables FV and payables FP in CZK and EUR, paid by relative additions (0.10 + 0.20 against 0.30)
//   readings of EL and VODA, trips of AUTO1 and AUTO2 (one private)

#include "reports/prepare/PrepareFixture.h"

#include "ledger/modules/TdmC.h"
#include "lib/utils/DateUtils.h"
#include "office/modules/TdmK.h"
#include "platform/db/Query.h"
#include "platform/report/RpPage.h"
#include "reports/prepare/ReportConditions.h"
#include "reports/routines/RoutineTable.h"

namespace orbela::test {

// The page margins every routine test prepares its report with.
inline const QMarginsF kMargins(10, 10, 10, 10);

class RoutinesFixture : public PrepareFixture {
protected:
    void SetUp() override
    {
        PrepareFixture::SetUp();
        dmC = data::CreateDataModule<ledger::TdmC>(*session);
        dmK = data::CreateDataModule<office::TdmK>(*session);
        QString error;
        ASSERT_TRUE(dmC->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        ASSERT_TRUE(dmK->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        dmC->SetConfirmFlags(false, false);
        dmK->SetConfirmFlags(false, false);
        if (withDocuments)
            Book();
        else
            CodeLists();
        for (lib::TFTable* t : {&dmL->taPokladna(), &dmL->taBanka(), &dmL->taPZ(), &Denik()})
            t->Refresh();
    }
    void TearDown() override
    {
        windows.clear();
        PrepareFixture::TearDown();
    }
    void DestroyModules() override
    {
        dmK.reset();
        dmC.reset();
        PrepareFixture::DestroyModules();
    }

    lib::TFTable& Denik() const { return dmC->TableByName("taCdenik"); }

    bool withDocuments = true;   // false: the code lists only (set in a test's constructor)

    // Program SQL on the firm's tables (":ORBELALS:LPokl" …).
    void Exec(const QString& sql, const QVariantList& params = {})
    {
        db::TQuery q(*session);
        q.SetSQL(sql);
        q.Params = params;
        q.ExecSQL();
    }
    static QDate D(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

    void Cash(const char* rada, const char* cislo, const char* datum, const char* smer, double castka)
    {
        Exec("INSERT INTO :ORBELALS:LPokl(DoklRada, DoklCislo, Doklad, Datum, SmerPlatby, CastkaVlastni, Text)"
             " VALUES (?, ?, ?, ?, ?, ?, ?)",
             {rada, cislo, QString(rada) + cislo, D(datum), smer, castka, QString("Doklad ") + rada + cislo});
    }
    void Journal(const char* rada, const char* cislo, const char* datum, const char* druh, const char* sloupec,
                 const char* smer, double celkem)
    {
        Exec("INSERT INTO :ORBELACS:Cdenik(DoklRada, DoklCislo, Klic, Doklad, Datum, Druh, Sloupec, SmerPlatby,"
             " Celkem) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)",
             {rada, cislo, QString(rada) + cislo, *datum ? QVariant(D(datum)) : QVariant(), druh, sloupec, smer,
              celkem});
    }

    // The series, the journal's columns and the kinds: all of the book but its documents.
    void CodeLists()
    {
        Exec("INSERT INTO :ORBELALS:Ldoklady(Rada, Nazev, Agenda) VALUES ('P', 'Pokladna', 'P'),"
             " ('PE', 'Valuty', 'P'), ('R', 'Drobné', 'P'), ('B', 'Banka', 'B'), ('ID', 'Interní', 'ID'),"
             " ('PP', 'Příkazy', 'PP'), ('PD', 'Deník', 'ID'), ('PK', 'Kniha', 'ID'), ('FV', 'Vydané', 'FV'),"
             " ('FP', 'Přijaté', 'FP')");
        Exec("INSERT INTO :ORBELALS:LSloupce(Sloupec, Nazev, Typ) VALUES ('PR', 'Příjmy', 'P'), ('VY', 'Výdaje', 'V'),"
             " ('CH', 'Chalupa', 'V')");
        Exec("INSERT INTO :ORBELALS:Ldruhy(Druh, Nazev, Sloupec, SmerPlatby) VALUES ('TR', 'Tržby', 'PR', 'P'),"
             " ('NA', 'Nákup', 'VY', 'V')");
    }

    void Book()
    {
        CodeLists();
        // Inserted by date, so that no stored order follows the key.
        Cash("R", "0001", "2026-01-10", "P", 0.10);
        Cash("R", "0002", "2026-01-11", "P", 0.20);
        Cash("R", "0003", "2026-01-12", "P", -0.30);
        Cash("PE", "0001", "2026-02-01", "P", 100);
        Cash("PE", "0002", "2026-02-02", "V", 40);
        Cash("P", "0001", "2026-03-10", "P", 1000);
        Cash("P", "0002", "2026-03-20", "V", 300);
        Cash("P", "0003", "2026-04-05", "P", 500);
        Cash("P", "0004", "2026-04-15", "V", 200);
        Cash("R", "0004", "2026-04-20", "V", 5);
        Cash("PE", "0003", "2026-05-01", "P", 60);

        Exec("INSERT INTO :ORBELALS:LBanka(DoklRada, DoklCislo, Datum, ZaznamPS, CelkemKredit, CelkemDebet) VALUES"
             " ('B', '0001', '1.4.2026', 1, 10000, 0), ('B', '0002', '10.4.2026', 0, 500, 0),"
             " ('B', '0003', '10.4.2026', 0, 0, 200), ('B', '0004', '12.4.2026', 0, 0, 50)");
        Exec("INSERT INTO :ORBELALS:LIntdokl(DoklRada, DoklCislo, Datum, Text) VALUES"
             " ('ID', '0002', '3.4.2026', 'Odpisy'), ('ID', '0001', '2.4.2026', 'Mzdy')");
        Exec("INSERT INTO :ORBELALS:LPrePr(DoklRada, DoklCislo, Datum, Celkem) VALUES"
             " ('PP', '0002', '6.4.2026', 20), ('PP', '0001', '5.4.2026', 10), ('XX', '0001', '7.4.2026', 30)");

        Journal("PD", "0001", "2023-01-15", "TR", "PR", "P", 100);
        Journal("PD", "0002", "2023-02-10", "NA", "VY", "V", 40);
        Journal("PD", "0003", "2024-01-20", "TR", "PR", "P", 200);
        Journal("PD", "0004", "2024-03-15", "NA", "VY", "V", 100);
        Journal("PK", "0001", "2024-01-05", "TR", "PR", "P", 50);
        Journal("PD", "0005", "2024-03-20", "", "", "V", 30);
        Journal("PD", "0006", "", "TR", "PR", "P", 999);
        Journal("PD", "0007", "2024-02-01", "NA", "", "V", 10);
        Journal("PK", "0002", "2024-02-05", "NA", "CH", "V", 25);

        // Receivables (FV, income) and payables (FP, expense) in CZK and in EUR.
        Exec("INSERT INTO :ORBELALS:Lpz(DoklSRada, DoklSCislo, DokladS, Datum, DatumSpl, Firma, Mena, SmerPlatby, Celkem,"
             " CelkemVlastni, Uhrazeno, UhrazVlastni, UhrazenoVse) VALUES"
             " ('FV', '001', 'FV001', '1.4.2026', '14.5.2026', 'BETA', 'CZK', 'P', 100, 100, 0, 0, 0),"
             " ('FV', '002', 'FV002', '2.4.2026', '15.5.2026', 'ALFA', 'EUR', 'P', 200, 5000, 50, 1250, 0),"
             " ('FV', '003', 'FV003', '3.4.2026', '1.5.2026', 'ALFA', 'CZK', 'P', 0.3, 0.3, 0, 0, 0),"
             " ('FP', '001', 'FP001', '4.4.2026', '30.6.2026', 'NOVAK', 'EUR', 'V', 500, 12500, 500, 12500, 0),"
             " ('FP', '002', 'FP002', '5.4.2026', '20.6.2026', 'BETA', 'CZK', 'V', 300, 300, 100, 100, 0)");
        // FV003 paid by two cash rows, each added to what was paid so far.
        for (double paid : {0.10, 0.20})
            Exec("UPDATE :ORBELALS:Lpz SET Uhrazeno = Uhrazeno + ?, UhrazVlastni = UhrazVlastni + ?"
                 " WHERE DokladS = 'FV003'",
                 {paid, paid});

        Exec("INSERT INTO :ORBELAKS:KTypySP(Spotreba, Nazev, Jednotka) VALUES ('EL', 'Elektřina', 'kWh'),"
             " ('VODA', 'Voda', 'm3')");
        Exec("INSERT INTO :ORBELAKS:KSpotreb(Spotreba, Datum, Stanice, Klic, PocStav, KonStav, Sazba, Pausal, Zaloha)"
             " VALUES ('EL', '31.1.2026', '01', 1, 100, 150, 2, 10, 120),"
             " ('EL', '28.2.2026', '01', 2, 150, 180, 2, 10, 120),"
             " ('VODA', '28.2.2026', '01', 3, 10, 14, 50, 0, 150)");
        Exec("UPDATE :ORBELAKS:KSpotreb SET PocStavSnizena = 1000, KonStavSnizena = 1040, SazbaSnizena = 1"
             " WHERE Klic = 2");
        Exec("INSERT INTO :ORBELAKS:Kauta(Vozidlo, Nazev, SPZ) VALUES ('AUTO1', 'Octavia', '1A2 3456'),"
             " ('AUTO2', 'Fabia', '2B3 4567')");
        Exec("INSERT INTO :ORBELAKS:Kjizdy(Vozidlo, Datum, Stanice, Klic, Ucel, Soukrome, Vzdalenost) VALUES"
             " ('AUTO2', '3.2.2026', '01', 1, 'Servis', 0, 20),"
             " ('AUTO1', '2.2.2026', '01', 2, 'Výlet', 1, 150),"
             " ('AUTO1', '1.2.2026', '01', 3, 'Brno', 0, 210)");
    }

    // A fake agenda window of the class whose tree has node chosen ("" for "Vše").
    void Window(const QString& className, const QString& node, std::vector<std::pair<QString, db::TDataSet*>> tables = {})
    {
        data::TFormEntry entry;
        entry.ClassName = className;
        entry.NavigatorSeries = [node] { return node; };
        entry.Tables = std::move(tables);
        windows.push_back(std::make_unique<data::TFormPublication>(std::move(entry)));
    }

    // A definition of a report type over the source with the period on Datum.
    reports::TReportRec& TypeDefinition(int type, const QString& source, const QString& title = "Sestava",
                                        const QString& extra = {})
    {
        return Definition(QStringLiteral("%1SU@%2.txt").arg(++definitions, 2, 10, QChar('0')).arg(title),
                          QStringLiteral("[Nastaveni]\nTyp=%1\nZdrojOznacenychZaznamu=%2\n\n[Obdobi]\nDatum=OdDo\n\n")
                                  .arg(type)
                                  .arg(source)
                              + extra);
    }

    // A value as a report shows it: amounts with two decimals, dates d.m.yyyy.
    static QString Shown(const db::TField& f)
    {
        const QVariant v = f.Value();
        if (v.isNull())
            return QString();
        switch (f.DataType()) {
        case db::TFieldType::ftFloat:
            return QString::number(f.AsFloat(), 'f', 2);
        case db::TFieldType::ftDate:
            return v.toDate().toString("d.M.yyyy");
        default:
            return f.AsString();
        }
    }
    // The rows of a work dataset: the fields given (separated by commas), "|"
    // between fields, ";" between rows. A field missing from the dataset is "?".
    static QString Rows(db::TDataSet* ds, const QString& fields)
    {
        if (!ds)
            return "<none>";
        QStringList rows;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList r;
            for (const QString& name : fields.split(',', Qt::SkipEmptyParts)) {
                const db::TField* f = ds->FindField(name);
                r << (f ? Shown(*f) : QStringLiteral("?"));
            }
            rows << r.join('|');
        }
        return rows.join(';');
    }
    static QString Caption(const reports::TReportRec& rec) { return QString(rec.Caption).replace("\r\n", "|"); }

    // A delivered definition prepared and run to its pages on a fixed clock,
    // compared with the golden dump of its pages (every item with its band,
    // element, place and text). ORBELA_UPDATE_REPORT_GOLDENS=1 writes the
    // golden anew.
    void ExpectGoldenPages(reports::TReportRec& rec, int range, const QString& start, const QString& end,
                           const QString& golden)
    {
        lib::TClockOverride clock(QDateTime(QDate(2026, 5, 15), QTime(9, 30)));
        ASSERT_TRUE(rec.Prepare(0, range, start, end, 1, QMarginsF(10, 10, 10, 10)));
        const auto prepared = reports::ReportDesignerDialog1().Run(rec.TemplatePath);
        ASSERT_TRUE(prepared);
        QString dump;
        for (int p = 0; p < prepared->PageCount(); ++p)
            dump += prepared->Page(p)->Dump();
        rec.Release();
        const QString path = QStringLiteral(ORBELA_FIXTURES_DIR "/report/routines/") + golden;
        if (qEnvironmentVariableIntValue("ORBELA_UPDATE_REPORT_GOLDENS") == 1) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(dump.toUtf8());
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(dump.toStdString(), QString::fromUtf8(in.readAll()).toStdString());
    }

    // Bytes beside their golden file in the routines' goldens (written anew
    // with ORBELA_UPDATE_REPORT_GOLDENS=1).
    static void ExpectGoldenFile(const QByteArray& got, const QString& golden)
    {
        const QString path = QStringLiteral(ORBELA_FIXTURES_DIR "/report/routines/") + golden;
        if (qEnvironmentVariableIntValue("ORBELA_UPDATE_REPORT_GOLDENS") == 1) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(got);
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(got.toStdString(), in.readAll().toStdString()) << golden.toStdString();
    }

    std::unique_ptr<ledger::TdmC> dmC;
    std::unique_ptr<office::TdmK> dmK;
    std::vector<std::unique_ptr<data::TFormPublication>> windows;
    int definitions = 0;
};

} // namespace orbela::test
