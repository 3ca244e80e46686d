// The second station of the books' tests, in its own process (see
// BooksStation.h): the station's side, run before any test when the test
// program is started as a station, and the test's side that drives it.
#include "ledger/rebuild/BooksStation.h"

#include "ledger/LedgerStation.h"
#include "ledger/rules/DenikPosting.h"
#include "ledger/rules/DuplicateNumber.h"
#include "ledger/rules/ReadBeside.h"
#include "ledger/rules/Totals.h"
#include "lib/table/StoreEvents.h"
#include "platform/ui/ScriptedMessageService.h"
#include "support/Stations.h"

#include <QThread>
#include <iostream>
#include <random>
#include <sqlite3.h>

namespace orbela::test::books {

namespace {

using namespace orbela::test::stations;

// The station's user: Yes to the next number, OK to the posting error a race
// for a number's journal row brings; any other box is a fault.
class TStationUser final : public ui::IMessageService {
public:
    int MessageBox(const QString& text, const QString&, int) override
    {
        if (db::AnyTransactionOpen())
            unexpected << "box while a transaction is open: " + text;
        if (text == ledger::DuplicateNumberText()) {
            ++offers;
            return ui::IDYES;
        }
        if (text == ledger::PostingErrorText()) {
            ++postingErrors;
            return ui::IDOK;
        }
        unexpected << text;
        return ui::IDNO;
    }
    void SetBusyCursor(bool) override {}
    int offers = 0, postingErrors = 0;
    QStringList unexpected;
};

QString ReadLine()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return QStringLiteral("quit");
    return QString::fromStdString(line).trimmed();
}

// A paid document typed as the choice of it sets it.
void Pays(lib::TFTable& t, const QString& dokladS)
{
    if (dokladS.isEmpty() || dokladS == QLatin1String("-"))
        return;
    lib::TStoreEvents quiet(t);
    quiet.Detach(lib::seOnValidate | lib::seOnChange);
    t.FieldByName("DokladS").SetAsString(dokladS);
    t.FieldByName("DoklSRada").SetAsString(dokladS.left(1));
    t.FieldByName("DoklSCislo").SetAsString(dokladS.mid(1));
}

class TStation {
public:
    TStation(TLedgerStation& program, TStationUser& user) : program_(program), user_(user)
    {
        // The statement's or order's save inside an item's save stops there
        // once when asked: the header is free again, the item's save not
        // committed.
        for (lib::TFTable* h : {&L().taBanka(), &L().taPrevPrik()}) {
            auto original = h->AfterPost;
            h->AfterPost = [this, original](db::TDataSet& ds) {
                if (pause_ && db::AnyTransactionOpen()) {
                    pause_ = false;
                    Say(QStringLiteral("paused"));
                    ReadLine();
                }
                if (original)
                    original(ds);
            };
        }
    }

    ledger::TdmL& L() { return *program_.dmL; }
    int locked = 0, late = 0;

    // The user's change, until it goes through: `begin` finds the record and
    // puts it into insert or edit (again whenever a failure left nothing
    // open), `finish` saves or deletes it. A locked file or record is tried
    // again after a moment; after the offer of the next number or a posting
    // error the user saves again. False, with the error, otherwise.
    //
    // A delete whose reads after its commit (the row after the deleted one)
    // meet a locked file is reported although it went through: the user sees
    // the record gone (`gone`) and does not delete again.
    bool Persist(lib::TFTable& t, lib::TFTable* header, const std::function<void()>& begin,
                 const std::function<void()>& finish, QString& error, const std::function<bool()>& gone = {})
    {
        bool begun = false;
        for (int attempt = 0; attempt < 3000; ++attempt) {
            try {
                if (!begun) {
                    GiveUp(t, header);
                    begin();
                    begun = true;
                }
                finish();
                return true;
            } catch (const db::EAbort&) {
            } catch (const db::EDBEngineError& e) {
                if (!e.HasCode(db::kErrLocked)) {
                    error = e.Message();
                    GiveUp(t, header);
                    return false;
                }
                ++locked;
                if (begun && WentThrough(gone)) {
                    ++late;
                    return true;
                }
                QThread::msleep(1 + attempt % 7);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
                GiveUp(t, header);
                return false;
            }
            if (t.State() == db::TDataSetState::dsBrowse)
                begun = false;
        }
        error = QStringLiteral("gave up");
        GiveUp(t, header);
        return false;
    }

    // A new cash document under the series' next number; its designation
    // as shown after the save.
    bool NewCash(const QString& rada, const QString& druh, double castka, const QString& paid, const QString& way,
                 QString& shown, QString& error)
    {
        auto& t = L().taPokladna();
        const bool ok = Persist(
            t, nullptr,
            [&] {
                t.Insert();
                t.FieldByName("Doklad").SetAsString(L().GetPristiDoklad(rada));
                t.FieldByName("Datum").SetValue(QDate(2026, 3, 1));
                t.FieldByName("Druh").SetAsString(druh);
                t.FieldByName("Castka").SetAsFloat(castka);
                t.FieldByName("ZpusobUctovani").SetAsString(way);
                Pays(t, paid);
            },
            [&] { t.Post(); }, error);
        if (ok)
            shown = t.FieldByName("Doklad").AsString() + QLatin1Char(' ') + QString::number(t.CurrentRid());
        return ok;
    }

    bool GoStatement(const QString& rada, const QString& cislo)
    {
        return L().taBanka().Locate("DoklRada;DoklCislo", QVariantList{rada, cislo});
    }

    // A new item of the statement; its key.
    bool NewItem(const QString& rada, const QString& cislo, const QString& druh, double castka, const QString& paid,
                 const QString& way, bool pause, qint64& klic, QString& error)
    {
        auto& t = L().taBankaP();
        pause_ = pause;
        const bool ok = Persist(
            t, &L().taBanka(),
            [&] {
                if (!GoStatement(rada, cislo))
                    throw db::EDatabaseError(QStringLiteral("no statement"));
                t.Insert();
                t.FieldByName("Druh").SetAsString(druh);
                t.FieldByName("Castka").SetAsFloat(castka);
                t.FieldByName("ZpusobUctovani").SetAsString(way);
                Pays(t, paid);
            },
            [&] { t.Post(); }, error);
        pause_ = false;
        if (ok)
            klic = t.FieldByName("Klic").AsInteger();
        return ok;
    }

    // A new item of the payment order; its key.
    bool NewOrderItem(const QString& rada, const QString& cislo, double castka, const QString& symbol, bool pause,
                      qint64& klic, QString& error)
    {
        auto& t = L().taPrevPrikP();
        pause_ = pause;
        const bool ok = Persist(
            t, &L().taPrevPrik(),
            [&] {
                if (!L().taPrevPrik().Locate("DoklRada;DoklCislo", QVariantList{rada, cislo}))
                    throw db::EDatabaseError(QStringLiteral("no order"));
                t.Insert();
                t.FieldByName("Firma").SetAsString(QStringLiteral("00001"));
                t.FieldByName("Castka").SetAsFloat(castka);
                t.FieldByName("KonSym").SetAsString(symbol == QLatin1String("-") ? QString() : symbol);
            },
            [&] { t.Post(); }, error);
        pause_ = false;
        if (ok)
            klic = t.FieldByName("Klic").AsInteger();
        return ok;
    }

    // Random rounds on the station's own documents: new cash documents in the
    // series "p" and new items of the statement (some paying the receivable
    // f0001 or the payable f0002), edits of their amounts and deletes.
    bool RunRounds(quint32 seed, int rounds, const QString& rada, const QString& cislo, QString& error)
    {
        // The program waits seconds for a file another station is saving to;
        // a short wait makes locked files common.
        sqlite3_busy_timeout(program_.session.Handle(), 100);
        std::mt19937 rng(seed);
        auto draw = [&rng](int n) { return int(rng() % quint32(n)); };
        std::vector<qint64> items;
        std::vector<std::pair<QString, qint64>> cash; // designation and row
        auto& t = L().taBankaP();
        auto& p = L().taPokladna();
        for (int round = 0; round < rounds; ++round) {
            const bool receipt = draw(2) == 0;
            const QString druh = receipt ? QStringLiteral("TR") : QStringLiteral("NA");
            const QString paid = draw(3) == 0 ? (receipt ? QStringLiteral("f0001") : QStringLiteral("f0002")) : QString();
            const double castka = ledger::FromHundredths(1 + draw(99999));
            const int op = draw(10);
            bool ok = true;
            if (op < 3 || (op >= 8 && cash.empty())) {
                QString shown;
                ok = NewCash(QStringLiteral("p"), druh, castka, paid, QStringLiteral("A"), shown, error);
                if (ok) {
                    cash.emplace_back(shown.section(QLatin1Char(' '), 0, 0), shown.section(QLatin1Char(' '), 1, 1).toLongLong());
                    Say(QStringLiteral("cash ") + shown);
                }
            } else if (op < 6 || items.empty()) {
                qint64 klic = 0;
                ok = NewItem(rada, cislo, druh, castka, paid, QStringLiteral("A"), false, klic, error);
                if (ok)
                    items.push_back(klic);
            } else if (op < 8) {
                const size_t i = size_t(draw(int(items.size())));
                const bool remove = op == 7;
                auto find = [&] {
                    if (!GoStatement(rada, cislo) || !t.Locate("Klic", items[i]))
                        throw db::EDatabaseError(QStringLiteral("own item %1 not found").arg(items[i]));
                };
                if (remove) {
                    const qint64 klic = items[i];
                    ok = Persist(t, &L().taBanka(), find, [&] { t.Delete(); }, error, [&] {
                        return !ledger::ReadByKey(t, {QStringLiteral("Klic")}, {klic});
                    });
                    if (ok)
                        items.erase(items.begin() + std::ptrdiff_t(i));
                } else {
                    ok = Persist(
                        t, &L().taBanka(),
                        [&] {
                            find();
                            t.Edit();
                            t.FieldByName("Castka").SetAsFloat(castka);
                        },
                        [&] { t.Post(); }, error);
                }
            } else {
                const size_t i = size_t(draw(int(cash.size())));
                // Its own row: a number another station deleted may be taken again.
                auto find = [&] {
                    if (!p.Locate("Doklad", cash[i].first) || p.CurrentRid() != cash[i].second)
                        throw db::EDatabaseError(QStringLiteral("own cash document %1 not found").arg(cash[i].first));
                };
                if (op == 9) {
                    const qint64 rid = cash[i].second;
                    ok = Persist(p, nullptr, find, [&] { p.Delete(); }, error, [&] { return !ledger::ReadByRid(p, rid); });
                    if (ok) {
                        Say(QStringLiteral("deleted %1 %2").arg(cash[i].first).arg(cash[i].second));
                        cash.erase(cash.begin() + std::ptrdiff_t(i));
                    }
                } else {
                    ok = Persist(
                        p, nullptr,
                        [&] {
                            find();
                            p.Edit();
                            p.FieldByName("Castka").SetAsFloat(castka);
                        },
                        [&] { p.Post(); }, error);
                }
            }
            if (!ok)
                return false;
        }
        return true;
    }

private:
    static bool WentThrough(const std::function<bool()>& gone)
    {
        if (!gone)
            return false;
        try {
            return gone();
        } catch (const std::exception&) {
            return false; // read again on the next attempt
        }
    }

    // What a window gives up after a failure: the header first (a cancelled
    // item saves a header left in edit), then the record.
    static void GiveUp(lib::TFTable& t, lib::TFTable* header)
    {
        for (lib::TFTable* table : {header, &t}) {
            try {
                if (table && table->State() != db::TDataSetState::dsBrowse)
                    table->Cancel();
            } catch (const std::exception&) {
            }
        }
    }

    TLedgerStation& program_;
    TStationUser& user_;
    bool pause_ = false;
};

int RunBooksStation(const QStringList& a)
{
    const QString role = a.value(0), programDir = a.value(1), dataRoot = a.value(2), firmRoot = a.value(3),
                  mainFile = a.value(4);
    BeginStation(programDir, dataRoot);
    TStationUser user;
    ui::SetMessageService(&user);
    ui::TScriptedDialogService dialogs;
    {
        TLedgerStation program(mainFile, role);
        QString error;
        if (!program.Connect(firmRoot, firmRoot, error)) {
            Say("failed " + error);
            return 2;
        }
        TStation station(program, user);
        Say(QStringLiteral("ready"));
        for (QString line = ReadLine(); line != QLatin1String("quit"); line = ReadLine()) {
            const QStringList w = line.split(QLatin1Char(' '));
            const QString command = w.value(0);
            QString answer;
            error.clear();
            if (command == QLatin1String("cash")) {
                QString shown;
                if (station.NewCash(w.value(1), w.value(2), w.value(3).toDouble(), w.value(4), w.value(5), shown, error))
                    answer = "saved " + shown;
            } else if (command == QLatin1String("item")) {
                qint64 klic = 0;
                if (station.NewItem(w.value(1), w.value(2), w.value(3), w.value(4).toDouble(), w.value(5), w.value(6),
                                    w.value(7) == QLatin1String("1"), klic, error))
                    answer = QStringLiteral("saved %1").arg(klic);
            } else if (command == QLatin1String("orderitem")) {
                qint64 klic = 0;
                if (station.NewOrderItem(w.value(1), w.value(2), w.value(3).toDouble(), w.value(4),
                                         w.value(5) == QLatin1String("1"), klic, error))
                    answer = QStringLiteral("saved %1").arg(klic);
            } else if (command == QLatin1String("loop")) {
                if (station.RunRounds(w.value(1).toUInt(), w.value(2).toInt(), w.value(3), w.value(4), error))
                    answer = QStringLiteral("done locked=%1 late=%2 offers=%3 posting=%4")
                                 .arg(station.locked)
                                 .arg(station.late)
                                 .arg(user.offers)
                                 .arg(user.postingErrors);
            } else {
                error = "unknown " + line;
            }
            if (!user.unexpected.isEmpty() || !dialogs.Failures().isEmpty()) {
                Say("unexpected " + (user.unexpected + dialogs.Failures()).join(" / "));
                user.unexpected.clear();
                return 6;
            }
            Say(error.isEmpty() ? answer : "error " + error);
        }
    }
    EndStation();
    return 0;
}

[[maybe_unused]] ::testing::Environment* const kStationEnvironment =
    RegisterStation(kBooksStationVariable, RunBooksStation);

} // namespace

// --- the test's side ------------------------------------------------------------------------------

bool TBooksStation::Start(const QString& role, const QString& programDir, const QString& dataRoot,
                          const QString& firmRoot, const QString& mainFile, QString& error)
{
    process_ = stations::StartStation(kBooksStationVariable, QStringLiteral("BooksStations"),
                            {role, programDir, dataRoot, firmRoot, mainFile});
    const QString ready = Line();
    if (ready == QLatin1String("ready"))
        return true;
    error = ready.isEmpty() ? QStringLiteral("no answer") : ready;
    Stop();
    return false;
}

void TBooksStation::Send(const QString& line)
{
    process_->write((line + QLatin1Char('\n')).toUtf8());
    process_->waitForBytesWritten(5000);
}

QString TBooksStation::Line(int timeoutMs)
{
    if (!process_)
        return {};
    for (;;) {
        while (!process_->canReadLine())
            if (!process_->waitForReadyRead(timeoutMs))
                return {};
        const QString line = QString::fromUtf8(process_->readLine()).trimmed();
        if (stations::IsOwnLine(line))
            return line;
    }
}

QString TBooksStation::Ask(const QString& line)
{
    Send(line);
    return Line();
}

void TBooksStation::Stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        Send(QStringLiteral("quit"));
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

} // namespace orbela::test::books
