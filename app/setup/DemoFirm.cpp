/*
 * Fills the connected firm with demonstration data in two ways. Plain code rows go through Write
 * as SQL inserts, while the opening balances are entered as documents through the tables' Insert
 * and Post. FillDemoFirm runs the steps in order: the firm record, the ledger rows, the banks, the
 * balances, then the office rows. The ledger, global and office modules must exist by then. Each
 * Write commits on its own, so a later failure leaves the earlier groups stored.
 */
#include "DemoFirm.h"

#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/table/FTable.h"
#include "lib/utils/DateUtils.h"
#include "office/modules/TdmK.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QDate>

namespace orbela::setup {

// Two passes: the first finds the database for the transaction, the second inserts. The
// transaction is opened on the database of the last set, so all sets of one call must belong to
// the same database.
void Write(data::TdmAbs& module, const QList<TRows>& sets)
{
    db::TDatabase* database = nullptr;
    for (const TRows& set : sets) {
        lib::TFTable& table = module.TableByName(QLatin1String(set.table));
        database = table.Database();
    }
    // An empty list of sets leaves no database, and there is nothing to write.
    if (!database)
        return;
    database->StartTransaction();
    try {
        for (const TRows& set : sets) {
            lib::TFTable& table = module.TableByName(QLatin1String(set.table));
            const QString stored = ledger::StoredTableName(table);
            // Throwing inside the transaction also takes back the rows of the sets before this
            // one.
            if (stored.isEmpty())
                throw db::EDatabaseError(QStringLiteral("Tabulka %1 firmy neexistuje.").arg(table.TableName()));
            // One mark per column name: "Kod, Zkratka, Nazev" splits into 3 parts and gives VALUES
            // (?,?,?). Each row must therefore hold exactly as many values, in the order of the
            // columns.
            const int n = int(QString::fromLatin1(set.columns).split(u',').size());
            QStringList marks;
            for (int i = 0; i < n; ++i)
                marks << QStringLiteral("?");
            // In SQLite, OR IGNORE skips a row that breaks a unique or NOT NULL constraint without
            // raising an error. A repeated run thus keeps the stored row, but a row with a missing
            // required value would vanish silently too.
            const QString sql = QStringLiteral("INSERT OR IGNORE INTO %1(%2) VALUES (%3)")
                                    .arg(stored, QString::fromLatin1(set.columns), marks.join(u','));
            for (const QVariantList& row : set.rows)
                database->Session().ExecSQL(sql, row);
        }
        database->Commit();
    } catch (...) {
        // Whatever was thrown, the transaction must not stay open; the exception then goes on to
        // the caller.
        database->Rollback();
        throw;
    }
}

namespace {

// Gives the date as text, for example 2030-01-01 for 1 January 2030, to be bound as an SQL
// parameter.
QString Iso(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

// Opens the table only when it is closed and returns the same table, so a call can be wrapped
// around its use.
lib::TFTable& Opened(lib::TFTable& table)
{
    if (!table.Active())
        table.Open();
    return table;
}

// The opening balances of the cash box and of the account: documents of the
// firm's opening-balance kind, saved through their tables' rules, so that the
// series' balances are their sums as every save and the maintenance's
// rebuild make them.
void PostOpeningBalances(ledger::TdmL& l, const QDate& day)
{
    lib::TFTable& pokladna = Opened(l.taPokladna());
    // The balance is entered only while there is no cash document at all, so filling the firm
    // again does not add it twice.
    if (pokladna.IsEmpty()) {
        pokladna.Insert();
        pokladna.FieldByName(QStringLiteral("Doklad")).SetAsString(QStringLiteral("P0001"));
        pokladna.FieldByName(QStringLiteral("Datum")).SetValue(day);
        pokladna.FieldByName(QStringLiteral("Druh")).SetAsString(QStringLiteral("PS"));
        pokladna.FieldByName(QStringLiteral("Text")).SetAsString(QStringLiteral("Počáteční stav pokladny"));
        pokladna.FieldByName(QStringLiteral("Castka")).SetAsFloat(10000);
        pokladna.Post();
    }
    lib::TFTable& banka = Opened(l.taBanka());
    // Only the documents are checked here, not their items.
    if (banka.IsEmpty()) {
        banka.Insert();
        banka.FieldByName(QStringLiteral("Doklad")).SetAsString(QStringLiteral("B0001"));
        banka.FieldByName(QStringLiteral("Datum")).SetValue(day);
        // The document is saved before its item is inserted. Unlike the cash document, which
        // carries its own Castka, the bank document gets its amount from the item.
        banka.Post();
        lib::TFTable& polozky = Opened(l.taBankaP());
        polozky.Insert();
        polozky.FieldByName(QStringLiteral("Druh")).SetAsString(QStringLiteral("PS"));
        polozky.FieldByName(QStringLiteral("Text")).SetAsString(QStringLiteral("Počáteční stav účtu"));
        polozky.FieldByName(QStringLiteral("Castka")).SetAsFloat(50000);
        polozky.Post();
    }
}

} // namespace

// Returns false with the text in error, which must not be null. Database errors and standard
// exceptions end here; an exception of another type passes through to the caller.
bool FillDemoFirm(QString* error)
{
    try {
        // The period follows the year of the run: in 2030 it is 2030-01-01 to 2030-12-31, and ?1
        // and ?2 below each fill several columns from these two values.
        const int year = lib::CurrentYear();
        const QString from = Iso(QDate(year, 1, 1));
        const QString to = Iso(QDate(year, 12, 31));
        ledger::TdmL& l = *ledger::dmL;
        // The firm record: its address, the opening-balance kind, and this
        // year as the tracked, processed, tax and VAT period.
        l.Session().ExecSQL(
            QStringLiteral("UPDATE %1 SET Ulice = 'Náměstí Míru', CisloPopisne = '12', PSC = '120 00', "
                           "Misto = 'Praha 2', Stat = 'Česká republika', ICO = '12345679', DIC = 'CZ12345679', "
                           "Telefon = '+420 222 111 000', Email = 'ucetni@example.cz', KodBanky = '0800', "
                           "BaUcet = '19-2000145399', DruhPS = 'PS', SplatnostPohl = 14, TolerovanaSplat = 3, "
                           "BlizkaSplat = 7, ImplZpusobUctovani = 'A', SledovanyMesic = 13, SledovaneObdobiOd = ?1, SledovaneObdobiDo = ?2, "
                           "ZpracovavaneObdobiOd = ?1, ZpracovavaneObdobiDo = ?2, ZdanovaciObdobiOd = ?1, "
                           "ZdanovaciObdobiDo = ?2, ObdobiDPHOd = ?1, ObdobiDPHDo = ?2, DatumZahajeni = ?1")
                .arg(ledger::StoredTableName(l.taFirma())),
            {from, to});
        // Values are matched to columns by position alone, so a column added to a list needs a
        // value in every row of its set. The account BEZ repeats BaUcet and KodBanky of the firm
        // record above; change them together.
        Write(l, {
            {"taAdresy", "Firma, Nazev, Ulice, PSC, Misto, Stat, ICO, DIC, PlatDPH, Odberatel, Dodavatel, Splatnost",
             {{"ALFA", "Alfa obchod s.r.o.", "Dlouhá 5", "110 00", "Praha 1", "CZ", "25596641", "CZ25596641", 1, 1, 1, 14},
              {"BETA", "Beta služby a.s.", "Krátká 17", "602 00", "Brno", "CZ", "26185610", "CZ26185610", 1, 1, 0, 30},
              {"NOVAK", "Jan Novák", "Polní 3", "370 01", "České Budějovice", "CZ", "", "", 0, 1, 0, 14}}},
            {"taFirmaUct", "NazevUctu, BaUcet, KodBanky, Hlavni, ZkrNazev, DoklRada",
             {{"BEZ", "19-2000145399", "0800", 1, "Běžný účet", "B"}}},
            // The price list the invoices' items are taken from, with the
            // packing units an item may be sold in.
            {"taCenik", "Sklad, PolozkaSkladu, Nazev, Jednotka, Jednotka1, MnozstviJ1, Jednotka2, MnozstviJ2, "
                        "SazbaDPHn, SazbaDPHp, NakupniCena, ProdejniCena",
             {{"00000", "SROUB-M6", "Šroub M6", "ks", "bal", 100, "kar", 1000, "Z", "Z", 1.2, 2.0},
              {"00000", "PAPIR-A4", "Papír A4, 500 listů", "bal", "kar", 5, "", 0, "Z", "Z", 95.0, 129.0},
              {"00000", "KNIHA", "Účetnictví v kostce", "ks", "", 0, "", 0, "S", "S", 250.0, 349.0}}},
        });
        // The banks of the firm's accounts, each row kept when the program
        // data have it already.
        Write(*data::dmG, {
            {"taBanky", "Kod, Zkratka, Nazev",
             {{"0100", "KB", "Komerční banka, a.s."},
              {"0300", "ČSOB", "Československá obchodní banka, a. s."},
              {"0800", "ČS", "Česká spořitelna, a.s."}}},
        });
        // Runs after the firm record has been given PS as its DruhPS, because both balances are
        // entered with that kind.
        PostOpeningBalances(l, QDate(year, 1, 1));
        office::TdmK& k = *office::dmK;
        // The figures must agree with each other: AUTO1 has PocStavKm and KonStavTach both at
        // 12000, which fits CelkemUjeteKm 0.
        Write(k, {
            {"taTypySP", "Spotreba, Nazev, Sazba, SazbaSnizena, Jednotka, Pausal, Zaloha, CelkemZalohy, Celkem, "
                         "CelkemSnizena, CelkemOdebrano, CelkemOdebranoSniz, PoslStav, PoslStavSniz",
             {{"ELEKTRINA", "Elektřina", 6.5, 3.2, "kWh", 150.0, 1500.0, 0, 0, 0, 0, 0, 0, 0}}},
            {"taCesty", "Cesta, Odkud, Kam, Vzdalenost", {{"PRAHA-BRNO", "Praha", "Brno", 205}}},
            {"taAuta", "Vozidlo, Nazev, SPZ, Palivo, PrumSpotreba, Sazba, PocStavKm, KonStavTach, CelkemUjeteKm, "
                       "CelkemCerpano, Celkem",
             {{"AUTO1", "Škoda Octavia", "1AB 2345", "Benzín", 6.2, 5.6, 12000, 12000, 0, 0, 0}}},
        });
        return true;
    } catch (const db::EDatabaseError& e) {
        *error = e.Message();
    } catch (const db::EDBInternalError& e) {
        *error = e.Message();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace orbela::setup
