#pragma once
// The cash book of the firm "ALFA" on real files: journal columns PR and VY,
// kinds TR (receipt), NA (expense) and PS (the opening balance), the cash
// series "p" and "pa" (CZK) and "e" (EUR), a receivable f0001 and a payable
// f0002 of 1000 CZK each, the single-entry journal module beside the ledger
// module, and helpers that read every table a cash document touches.

#include "ledger/codelists/CodeListsFixture.h"
#include "data/forms/FormRegistry.h"

#include "ledger/modules/TdmC.h"
#include "ledger/rules/DenikPosting.h"
#include "ledger/rules/DokladTotals.h"
#include "ledger/rules/Totals.h"
#include "shell/common/Kumulace.h"

#include <sqlite3.h>

namespace orbela::test {

class CashFixture : public CodeListsFixture {
protected:
    // A document window of the class published over a series, its documents
    // following the series' row as they do under the window's tree.
    class TSeriesWindowStub {
    public:
        TSeriesWindowStub(db::TSession& session, db::TDatabase& seriesDb, db::TTable& documents,
                          const QString& formClass, const QString& series)
            : documents_(documents), published_(Entry(formClass, series)), series_(session)
        {
            series_.SetDatabase(&seriesDb);
            series_.SetTableName("Ldoklady.DB");
            series_.Open();
            found_ = series_.Locate("Rada", series);
            documents_.SetMasterFields("Rada");
            documents_.SetMasterSource(&source_);
        }
        ~TSeriesWindowStub() { documents_.SetMasterSource(nullptr); }
        TSeriesWindowStub(const TSeriesWindowStub&) = delete;
        TSeriesWindowStub& operator=(const TSeriesWindowStub&) = delete;
        bool Found() const { return found_; }

    private:
        static data::TFormEntry Entry(const QString& formClass, const QString& series)
        {
            data::TFormEntry e;
            e.ClassName = formClass;
            e.NavigatorSeries = [series] { return series; };
            return e;
        }
        db::TTable& documents_;
        data::TFormPublication published_;
        db::TTable series_;
        db::TDataSource source_{&series_};
        bool found_ = false;
    };

    void SetUp() override
    {
        // A locked file is reported after a short wait.
        sessionOptions.BusyTimeoutMs = 300;
        CodeListsFixture::SetUp();
    }
    void DestroyModules() override
    {
        DropFaults();
        dmC.reset();
        CodeListsFixture::DestroyModules();
    }

    // The firm of the type (its default posting way "A", its opening-balance
    // kind "PS", the tracked period 2026), the code lists, and both modules.
    void Open(const QString& type = QStringLiteral("J"), bool foreignCurrencies = false)
    {
        Connect(type, "DruhPS, SledovaneObdobiOd, SledovaneObdobiDo, ImplZpusobUctovani, Mena, PouzitCiziMeny",
                {"PS", "2026-01-01", "2026-12-31", "A", "CZK", foreignCurrencies ? 1 : 0});
        Other("INSERT INTO %1.LSloupce(Sloupec, Nazev, Typ, Obrat, PS) VALUES ('PR', 'Příjmy', 'P', 0, 0),"
              " ('VY', 'Výdaje', 'V', 0, 0)");
        Other("INSERT INTO %1.Ldruhy(Druh, Nazev, Sloupec, SmerPlatby, Obrat) VALUES ('TR', 'Tržby', 'PR', 'P', 0),"
              " ('NA', 'Nákup', 'VY', 'V', 0), ('PS', 'Počáteční stav', 'PR', 'P', 0)");
        Other("INSERT INTO %1.Lmeny(Mena, Nazev, Kurz, Mnozstvi) VALUES ('CZK', 'Koruna', 1, 1),"
              " ('EUR', 'Euro', 25.3, 1)");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('p', 'Pokladna', 'P', '0001', 'CZK', 0, 0, 0), ('pa', 'Pokladna A', 'P', '0001', 'CZK', 0, 0, 0),"
              " ('e', 'Pokladna EUR', 'P', '0001', 'EUR', 0, 0, 0), ('f', 'Faktury', 'PF', '0003', 'CZK', 0, 0, 0)");
        Other("INSERT INTO %1.Lpz(DoklSRada, DoklSCislo, DokladS, VarSym, Text, Druh, SmerPlatby, Mena, Celkem,"
              " Uhrazeno, UhrazVlastni, Datum, DatumSpl, ZpusobUctovani) VALUES ('f', '0001', 'f0001', '111',"
              " 'Pohledávka', 'TR', 'P', 'CZK', 1000, 0, 0, '2026-02-01', '2026-02-15', 'A'),"
              " ('f', '0002', 'f0002', '222', 'Závazek', 'NA', 'V', 'CZK', 1000, 0, 0, '2026-02-01', '2026-02-15', 'A')");
        session->ExecSQL(QStringLiteral("INSERT INTO %1(Agenda, Nazev) VALUES ('P', 'Pokladna'), ('PF', 'Přijaté faktury')")
                             .arg(ledger::StoredTableName(dmL->taAgendy())));
        dmC = data::CreateDataModule<ledger::TdmC>(*session);
        QString error;
        ASSERT_TRUE(dmC->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        dmC->SetConfirmFlags(false, false);
    }

    // The module's table stored in the file of the name ("LPokl", "LBanka",
    // "LBankap", "Ldoklady", "Lpz"; any other name the journal).
    lib::TFTable& TableOf(const QString& name) const
    {
        if (name == "LPokl")
            return dmL->taPokladna();
        if (name == "LBanka")
            return dmL->taBanka();
        if (name == "LBankap")
            return dmL->taBankaP();
        if (name == "Ldoklady")
            return dmL->taDoklRady();
        if (name == "Lpz")
            return dmL->taPZ();
        return dmC->taDenik();
    }
    // The VAT rates in the program data from 2020 on: basic "Z" 21 %, reduced
    // "S" 12 %, zero "N".
    void AddVatRates()
    {
        session->ExecSQL(QStringLiteral("INSERT INTO %1(DatumDPH, SazbaDPHz, SazbaDPHs, OznDPHz, OznDPHs, OznDPH0,"
                                        " ZkrDPHz, ZkrDPHs, ZkrDPH0) VALUES ('2020-01-01', 21, 12, '21%', '12%', '0%',"
                                        " 'Z', 'S', 'N')")
                             .arg(ledger::StoredTableName(dmG->Table("taDph"))));
    }
    // Before Open: the bank list and the labels the payment orders' checks name.
    void AddPaymentOrderLists()
    {
        session->ExecSQL(QStringLiteral("INSERT INTO %1(Kod, Zkratka, Nazev) VALUES ('0800', 'ČS', 'Česká spořitelna'),"
                                        " ('0100', 'KB', 'Komerční banka')")
                             .arg(ledger::StoredTableName(dmG->Table("taBanky"))));
        for (const char* table : {"LPrePr.DB", "LPrePrP.DB"})
            session->ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel) VALUES"
                                            " (?, 'BaUcet', '', 'Číslo účtu'), (?, 'KodBanky', '', 'Kód banky')")
                                 .arg(ledger::StoredTableName(dmG->Table("taFields"))),
                             {QString::fromUtf8(table), QString::fromUtf8(table)});
    }
    // After Open: payment orders of the series "pp" from the firm's account "A"
    // to the partner "00001"'s account, the firm's constant symbol "0308".
    // The caller refreshes the tables it reads.
    void AddPaymentOrderFirm()
    {
        Other("UPDATE %1.LFirma SET ImplKonSym = '0308'");
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('pp', 'Příkazy', 'PP', '0001', 'CZK', 0, 0, 0)");
        Other("INSERT INTO %1.LFirmaUc(NazevUctu, BaUcet, KodBanky, SpecSym, Hlavni)"
              " VALUES ('A', '2000145399', '0800', '77', 1)");
        Other("INSERT INTO %1.LAdresy(Firma, Nazev, Misto, BaUcet, KodBanky, SpecSym)"
              " VALUES ('00001', 'Beta', 'Brno', '1234567899', '0100', '5')");
    }

    lib::TFTable& Pokl() const { return dmL->taPokladna(); }

    // A new document: its designation, date, kind (the direction and column
    // follow it) and amount, as the user types them.
    void Fill(const QString& doklad, const QString& druh, double castka, const QDate& datum = QDate(2026, 3, 1))
    {
        auto& t = Pokl();
        t.Insert();
        t.FieldByName("Doklad").SetAsString(doklad);
        t.FieldByName("Datum").SetValue(datum);
        t.FieldByName("Druh").SetAsString(druh);
        t.FieldByName("Castka").SetAsFloat(castka);
    }
    // The paid document, with its parts, as a choice from the list gives it
    // (without the overwrite question).
    void Pays(const QString& dokladS) { Pays(Pokl(), dokladS); }
    // The same in a bank item, a payment-order item or a receivable's payment.
    static void Pays(lib::TFTable& t, const QString& dokladS)
    {
        lib::TStoreEvents quiet(t);
        quiet.Detach(lib::seOnValidate | lib::seOnChange);
        t.FieldByName("DokladS").SetAsString(dokladS);
        t.FieldByName("DoklSRada").SetAsString(dokladS.left(1));
        t.FieldByName("DoklSCislo").SetAsString(dokladS.mid(1));
    }
    void Add(const QString& doklad, const QString& druh, double castka, const QString& dokladS = {})
    {
        Fill(doklad, druh, castka);
        if (!dokladS.isEmpty())
            Pays(dokladS);
        Pokl().Post();
    }
    bool Go(const QString& doklad)
    {
        return Pokl().Locate("Doklad", doklad);
    }

    // --- reading the stored rows ------------------------------------------------------------------
    QString Rows(db::TTable& table, const QString& columns = QStringLiteral("*"))
    {
        return Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY _rid").arg(columns, ledger::StoredTableName(table)));
    }
    // What the query gives, a line per row, its cells split by "|" (NULL "∅").
    QString Query(const QString& sql)
    {
        db::TStmt st(*session, sql);
        QStringList rows;
        while (st.Step()) {
            QStringList cells;
            for (int i = 0; i < st.ColumnCount(); ++i)
                cells << (st.IsNull(i) ? QStringLiteral("∅") : st.Column(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // Every row of every table a cash document's save or delete writes.
    QString Snapshot()
    {
        return QStringList{Rows(Pokl()),           Rows(dmL->taDoklRady()), Rows(dmL->taPZ()),
                           Rows(dmC->taDenik()),   Rows(dmL->taSloupce()),  Rows(dmL->taDruhy())}
            .join(QStringLiteral("\n--\n"));
    }
    double Num(const char* sql, const QVariantList& params = {})
    {
        return Value(QString::fromUtf8(sql), params).toDouble();
    }
    // The series' and the paid documents' totals as
    // "p: Prijem Vydej PS | pa: … | f0001: Uhrazeno UhrazVlastni | f0002: …".
    QString Totals()
    {
        QStringList parts;
        for (const char* rada : {"p", "pa"})
            parts << QStringLiteral("%1: %2 %3 %4")
                         .arg(rada)
                         .arg(Num("SELECT Prijem FROM %1.Ldoklady WHERE Rada = ?", {rada}))
                         .arg(Num("SELECT Vydej FROM %1.Ldoklady WHERE Rada = ?", {rada}))
                         .arg(Num("SELECT PS FROM %1.Ldoklady WHERE Rada = ?", {rada}));
        for (const char* cislo : {"0001", "0002"})
            parts << QStringLiteral("f%1: %2 %3")
                         .arg(cislo)
                         .arg(Num("SELECT Uhrazeno FROM %1.Lpz WHERE DoklSCislo = ?", {cislo}))
                         .arg(Num("SELECT UhrazVlastni FROM %1.Lpz WHERE DoklSCislo = ?", {cislo}));
        return parts.join(QStringLiteral(" | "));
    }
    // The same totals as a rebuild sums them from the documents that carry their keys.
    QString Rebuilt()
    {
        const ledger::TFirmValues firm = ledger::TRulesBinding::ReadFirm();
        auto sum = [&](lib::TFTable& master, const QVariantList& key, const QString& field) {
            qint64 s = 0;
            for (const auto& feed : ledger::TRulesBinding::FeedsInto(master))
                if (feed.Cumulation->MasterField == field)
                    s += ledger::TRulesBinding::SumOfDetails(feed, key, firm);
            return ledger::FromHundredths(s);
        };
        QStringList parts;
        for (const char* rada : {"p", "pa"})
            parts << QStringLiteral("%1: %2 %3 %4")
                         .arg(rada)
                         .arg(sum(dmL->taDoklRady(), {rada}, "Prijem"))
                         .arg(sum(dmL->taDoklRady(), {rada}, "Vydej"))
                         .arg(sum(dmL->taDoklRady(), {rada}, "PS"));
        for (const char* cislo : {"0001", "0002"})
            parts << QStringLiteral("f%1: %2 %3")
                         .arg(cislo)
                         .arg(sum(dmL->taPZ(), {"f", cislo}, "Uhrazeno"))
                         .arg(sum(dmL->taPZ(), {"f", cislo}, "UhrazVlastni"));
        return parts.join(QStringLiteral(" | "));
    }
    // The journal rows as "series/number:amount:direction:column".
    QString Journal()
    {
        return Rows(dmC->taDenik(), QStringLiteral("DoklRada || '/' || DoklCislo || ':' || Celkem || ':' || SmerPlatby"
                                                   " || ':' || Sloupec"))
            .replace(QLatin1Char('\n'), QStringLiteral(", "));
    }
    QString Pristi(const QString& rada)
    {
        return Value("SELECT PristiCislo FROM %1.Ldoklady WHERE Rada = ?", {rada}).toString();
    }

    // --- faults -------------------------------------------------------------------------------------
    // A write the save makes fails: a trigger of this connection refuses it
    // ("refused"), or writes into a file another connection holds ("locked").
    void Fault(const QString& event, db::TTable& table, bool locked)
    {
        const QString body = locked ? QStringLiteral("INSERT INTO LockProbe VALUES (1);")
                                    : QStringLiteral("SELECT RAISE(ABORT, 'injected');");
        if (locked)
            HoldLocalFile();
        const QString stored = ledger::StoredTableName(table);
        session->ExecSQL(QStringLiteral("CREATE TEMP TRIGGER fault%1 BEFORE %2 ON %3 BEGIN %4 END")
                             .arg(++faults_)
                             .arg(event, stored, body));
    }
    // A write the save makes fails as the file would fail it: the engine
    // answers code (a full disk, a read-only or damaged file, a disk error).
    void FileFault(const QString& event, db::TTable& table, int code)
    {
        sqlite3_create_function(
            session->Handle(), "orbela_fail", 1, SQLITE_UTF8, nullptr,
            [](sqlite3_context* context, int, sqlite3_value** argv) {
                sqlite3_result_error_code(context, sqlite3_value_int(argv[0]));
            },
            nullptr, nullptr);
        session->ExecSQL(QStringLiteral("CREATE TEMP TRIGGER fault%1 BEFORE %2 ON %3 BEGIN SELECT orbela_fail(%4); END")
                             .arg(++faults_)
                             .arg(event, ledger::StoredTableName(table))
                             .arg(code));
    }
    void DropFaults()
    {
        for (; faults_ > 0; --faults_)
            session->ExecSQL(QStringLiteral("DROP TRIGGER IF EXISTS temp.fault%1").arg(faults_));
        if (holder_) {
            sqlite3_exec(holder_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder_);
            holder_ = nullptr;
        }
    }
    // Another connection holds the write lock of the ledger's local file,
    // where only the probe of a "locked" fault writes.
    void HoldLocalFile()
    {
        if (holder_)
            return;
        // Made by this connection, so that its triggers know the table.
        session->ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\".LockProbe(x)").arg(dmL->dbL().EnsureAttached()));
        const QByteArray path = dmL->dbL().FilePath().toUtf8();
        ASSERT_EQ(sqlite3_open(path.constData(), &holder_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    std::unique_ptr<ledger::TdmC> dmC;
    int faults_ = 0;
    sqlite3* holder_ = nullptr;
};

} // namespace orbela::test
