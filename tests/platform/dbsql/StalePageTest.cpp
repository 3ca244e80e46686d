// The cursor while another connection - in this process, or in another process -
// inserts, deletes and changes keys between its steps. Every step is checked
// against an independent model: it must give what a freshly opened cursor
// positioned on the same key would give, with the record's current values, on
// composite, descending and case-insensitive orders with Czech keys, equal keys
// and NULLs. A cursor that served cached rows without noticing the other
// writer's commits brings back deleted records and meets moved ones at their
// old places.

#include "Agent.h"

#include "platform/db/Collation.h"
#include "platform/db/DBError.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QThread>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <random>

using namespace orbela::db;
using orbela::test::ReadLine;
using orbela::test::WriteLine;

namespace {

struct TModelRow {
    QString k, l;  // texts ('' reads as null)
    QVariant n;    // a number or null
    bool operator==(const TModelRow&) const = default;
};

const QStringList kTexts{"", "a", "A", "ch", "Ch", "h", "č", "c", "Bach", "bach", "Bač", "ž"};

struct TOrder {
    QString Index;      // the index name ("" is the bookmark order)
    QStringList Fields;
    bool Desc = false;
    bool CaseInsensitive = false;
};

const std::vector<TOrder> kOrders{
    {"", {}},
    {"CS", {"K"}},
    {"CI", {"K"}, false, true},
    {"ND", {"N"}, true, false},
    {"KN", {"K", "N"}},
    {"LKD", {"L", "K"}, true, true},
};

int CompareField(const QString& field, const TModelRow& a, const TModelRow& b, bool ci)
{
    if (field == "N") {
        if (a.n.isNull() != b.n.isNull())
            return a.n.isNull() ? -1 : 1; // NULL lowest
        if (a.n.isNull() || a.n.toDouble() == b.n.toDouble())
            return 0;
        return a.n.toDouble() < b.n.toDouble() ? -1 : 1;
    }
    return CompareCzech(field == "K" ? a.k : a.l, field == "K" ? b.k : b.l, ci);
}

int Compare(const TOrder& o, const TModelRow& a, qint64 ra, const TModelRow& b, qint64 rb)
{
    for (const QString& f : o.Fields) {
        const int c = CompareField(f, a, b, o.CaseInsensitive);
        if (c != 0)
            return o.Desc ? -c : c;
    }
    return ra < rb ? -1 : (ra > rb ? 1 : 0); // the bookmark ascending, also on descending orders
}

QString Encode(const TModelRow& r)
{
    return r.k + '\t' + r.l + '\t' + (r.n.isNull() ? QStringLiteral("null") : QString::number(r.n.toDouble()));
}

TModelRow Decode(const QString& s)
{
    const QStringList p = s.split('\t');
    return {p.value(0), p.value(1), p.value(2) == "null" ? QVariant() : QVariant(p.value(2).toDouble())};
}

// The writer's side: plain SQL on a connection of its own. Lines "clear",
// "ins <row>", "upd <rid> <row>", "del <rid>"; replies "ok", or the bookmark of
// an inserted row.
class TWriter {
public:
    TWriter(const QString& mainFile, const QString& folder)
        : session_(mainFile), db_(session_, "Zapis", folder) { db_.EnsureAttached(false); }
    QString Do(const QString& line)
    {
        const int sp = line.indexOf(' ');
        const QString cmd = line.left(sp), arg = line.mid(sp + 1);
        const QString t = QuoteIdentifier(db_.SchemaName()) + ".\"Model.DB\"";
        if (cmd == "clear") {
            EmptyTable(db_, "Model.DB");
        } else if (cmd == "ins") {
            const TModelRow r = Decode(arg);
            session_.ExecSQL(QStringLiteral("INSERT INTO %1(K, L, N) VALUES(?, ?, ?)").arg(t), {r.k, r.l, r.n});
            TStmt st(session_, QStringLiteral("SELECT last_insert_rowid()"));
            return st.Step() ? QString::number(st.Int64(0)) : QString();
        } else if (cmd == "upd") {
            const int tab = arg.indexOf(' ');
            const TModelRow r = Decode(arg.mid(tab + 1));
            session_.ExecSQL(QStringLiteral("UPDATE %1 SET K = ?, L = ?, N = ? WHERE _rid = ?").arg(t),
                             {r.k, r.l, r.n, arg.left(tab).toLongLong()});
        } else if (cmd == "del") {
            session_.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE _rid = ?").arg(t), {arg.toLongLong()});
        }
        return "ok";
    }
private:
    TSession session_;
    TDatabase db_;
};

class StalePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(tmp.path()).mkpath("LDATA/S");
        mainFile = tmp.file("main.sqlite");
        folder = tmp.file("LDATA/S");
        // Written and closed before any process forks.
        TSession s(mainFile);
        TDatabase db(s, "OrbelaLS", folder);
        TTableDef d;
        d.TableName = "Model.DB";
        d.FieldDefs.Add("K", TFieldType::ftString, 10);
        d.FieldDefs.Add("L", TFieldType::ftString, 10);
        d.FieldDefs.Add("N", TFieldType::ftFloat);
        for (const TOrder& o : kOrders)
            if (!o.Index.isEmpty())
                d.IndexDefs.Add(o.Index, o.Fields.join(';'),
                                (o.Desc ? TIndexOptions(ixDescending) : 0u)
                                    | (o.CaseInsensitive ? TIndexOptions(ixCaseInsensitive) : 0u));
        CreateTable(db, d);
    }

    TModelRow RandomRow(std::mt19937& rng) const
    {
        TModelRow r;
        r.k = kTexts[int(rng() % kTexts.size())];
        r.l = kTexts[int(rng() % 4)]; // few distinct values: many equal keys
        r.n = rng() % 4 == 0 ? QVariant() : QVariant(double(rng() % 4));
        return r;
    }
    bool Visible(const TModelRow& r) const { return !filtered || (!r.n.isNull() && r.n.toDouble() >= 2); }
    std::vector<qint64> Ordered(const TOrder& o) const
    {
        std::vector<qint64> r;
        for (const auto& [rid, row] : model)
            if (Visible(row))
                r.push_back(rid);
        std::sort(r.begin(), r.end(), [&](qint64 a, qint64 b) { return Compare(o, model.at(a), a, model.at(b), b) < 0; });
        return r;
    }
    // The first visible record after (or before) the key in the order, as a fresh
    // cursor finds it from that key.
    qint64 StepFrom(const TOrder& o, const TModelRow& key, qint64 rid, bool forward) const
    {
        qint64 best = 0;
        for (const auto& [r, row] : model) {
            if (!Visible(row))
                continue;
            const int c = Compare(o, row, r, key, rid);
            if (forward ? c <= 0 : c >= 0)
                continue;
            if (best == 0 || (Compare(o, row, r, model.at(best), best) < 0) == forward)
                best = r;
        }
        return best;
    }
    static TModelRow Buffer(TTable& t)
    {
        return {t.FieldByName("K").AsString(), t.FieldByName("L").AsString(), t.FieldByName("N").Value()};
    }

    // Random navigation of a cursor of this process, with `write` (a line to the
    // writer, its reply back) between the steps.
    void Run(unsigned seed, int steps, const std::function<QString(const QString&)>& write)
    {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        TSession s(mainFile);
        TDatabase db(s, "OrbelaLS", folder);
        model.clear();
        filtered = false;
        write("clear");
        for (int i = 0; i < 150; ++i) { // more than the first page
            const TModelRow r = RandomRow(rng);
            model[write("ins " + Encode(r)).toLongLong()] = r;
        }
        TTable a(s);
        a.SetDatabase(&db);
        a.SetTableName("Model.DB");
        a.Open();
        size_t orderNo = 0;
        std::vector<qint64> gone;
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE(step);
            const TOrder& o = kOrders[orderNo];
            const int op = int(rng() % 20);
            std::string what;
            qint64 expected = -1; // -1: nothing to check
            if (op < 8) { // the other connection writes
                const int kind = int(rng() % 3);
                if (kind == 0 || model.size() < 20) {
                    const TModelRow r = RandomRow(rng);
                    model[write("ins " + Encode(r)).toLongLong()] = r;
                } else {
                    auto it = std::next(model.begin(), long(rng() % model.size()));
                    if (kind == 1) {
                        write(QStringLiteral("del %1").arg(it->first));
                        gone.push_back(it->first);
                        model.erase(it);
                    } else {
                        const TModelRow r = RandomRow(rng);
                        write(QStringLiteral("upd %1 ").arg(it->first) + Encode(r));
                        it->second = r;
                    }
                }
                continue;
            }
            const std::vector<qint64> order = Ordered(o);
            switch (op) {
            case 8: case 9: case 10: case 11: case 12: case 13: { // Next and Prior from the key held
                const bool forward = op % 2 == 0;
                what = forward ? "Next" : "Prior";
                if (a.IsEmpty() || (forward ? a.Eof() : a.Bof()))
                    break;
                const qint64 next = StepFrom(o, Buffer(a), a.CurrentRid(), forward);
                const qint64 from = a.CurrentRid();
                forward ? a.Next() : a.Prior();
                expected = next ? next : from;
                EXPECT_EQ(forward ? a.Eof() : a.Bof(), next == 0) << what;
                break;
            }
            case 14:
                what = rng() % 2 ? "First" : "Last";
                what == "First" ? a.First() : a.Last();
                expected = order.empty() ? 0 : (what == "First" ? order.front() : order.back());
                break;
            case 15: { // a bookmark, also of a deleted record
                what = "GotoBookmark";
                if (!gone.empty() && rng() % 4 == 0) {
                    EXPECT_THROW(a.GotoBookmark(QByteArray::number(gone[rng() % gone.size()])), EDBEngineError);
                    break;
                }
                if (order.empty())
                    break;
                expected = order[rng() % order.size()];
                a.GotoBookmark(QByteArray::number(expected));
                break;
            }
            case 16: { // Locate a key in the current order
                what = "Locate";
                const QString value = kTexts[int(rng() % kTexts.size())];
                const bool ci = rng() % 2;
                qint64 first = 0;
                for (qint64 rid : order)
                    if (CompareCzech(model.at(rid).k, value, ci) == 0) {
                        first = rid;
                        break;
                    }
                const qint64 from = a.CurrentRid();
                EXPECT_EQ(a.Locate("K", value, ci ? TLocateOptions(loCaseInsensitive) : 0), first != 0);
                expected = first ? first : from;
                break;
            }
            case 17: { // a long move from a record that is where the model has it
                what = "MoveBy";
                const qint64 cur = a.CurrentRid();
                if (a.IsEmpty() || !model.count(cur) || !(model.at(cur) == Buffer(a)) || !Visible(model.at(cur)))
                    break;
                const int k = int(rng() % 121) - 60;
                const auto at = std::find(order.begin(), order.end(), cur) - order.begin();
                if ((k > 0 && a.Eof()) || (k < 0 && a.Bof()))
                    break;
                a.MoveBy(k);
                expected = order[size_t(std::clamp<qint64>(at + k, 0, qint64(order.size()) - 1))];
                break;
            }
            case 18: { // another order, keeping the record
                orderNo = rng() % kOrders.size();
                what = "SetIndexName " + kOrders[orderNo].Index.toStdString();
                const qint64 keep = a.CurrentRid();
                a.SetIndexName(kOrders[orderNo].Index);
                expected = model.count(keep) && Visible(model.at(keep)) ? keep : -1;
                break;
            }
            case 19: { // the filter on or off
                filtered = !filtered;
                what = filtered ? "filter on" : "filter off";
                a.SetFilter(filtered ? "N >= 2" : "");
                a.SetFiltered(filtered);
                const std::vector<qint64> now = Ordered(o);
                expected = now.empty() ? 0 : now.front();
                break;
            }
            }
            if (expected < 0)
                continue;
            ASSERT_EQ(a.CurrentRid(), expected) << what << " in order \"" << kOrders[orderNo].Index.toStdString() << "\"";
            if (expected > 0) {
                ASSERT_TRUE(model.count(expected)) << what << ": a deleted record came back";
                EXPECT_EQ(Encode(Buffer(a)), Encode(model.at(expected))) << what << ": stale values";
            }
        }
        a.Close();
    }

    orbela::test::TempDir tmp;
    QString mainFile, folder;
    std::map<qint64, TModelRow> model;
    bool filtered = false;
};

} // namespace

TEST_F(StalePages, EveryStepSeesTheCommitsOfAnotherConnection)
{
    TWriter writer(tmp.file("writer.sqlite"), folder);
    auto write = [&](const QString& line) { return writer.Do(line); };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Run(seed, 400, write);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(StalePages, EveryStepSeesTheCommitsOfAnotherProcess)
{
    const QString writerMain = tmp.file("writer.sqlite"), fo = folder;
    orbela::test::TAgent other([writerMain, fo](int in, int out) {
        TWriter writer(writerMain, fo);
        WriteLine(out, "ready");
        std::string line;
        while (ReadLine(in, line) && line != "exit") {
            QString reply;
            try {
                reply = writer.Do(QString::fromStdString(line));
            } catch (const EDatabaseError& e) {
                reply = "error:" + e.Message();
            }
            WriteLine(out, reply.toStdString());
        }
    });
    ASSERT_TRUE(other.Ready());
    auto write = [&](const QString& line) {
        const QString reply = QString::fromStdString(other.Do(line.toStdString()));
        EXPECT_FALSE(reply.startsWith("error") || reply.startsWith("<")) << reply.toStdString();
        return reply;
    };
    for (unsigned seed = 101; seed <= 104; ++seed) {
        Run(seed, 400, write);
        if (HasFatalFailure())
            return;
    }
}

// A writer that raises no shared counter (a program of its own, another
// computer on the share) is noticed by the file's data_version within a moment.
TEST_F(StalePages, AWriterOutsideTheLayerIsNoticedWithinAMoment)
{
    TWriter writer(tmp.file("writer.sqlite"), folder);
    std::vector<qint64> rids;
    for (int i = 0; i < 10; ++i)
        rids.push_back(writer.Do("ins " + Encode({QString::number(i), "", QVariant(1.0)})).toLongLong());
    TSession s(mainFile);
    TDatabase db(s, "OrbelaLS", folder);
    TTable a(s);
    a.SetDatabase(&db);
    a.SetTableName("Model.DB");
    a.Open();
    ASSERT_EQ(a.CurrentRid(), rids[0]);

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db.FilePath()).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    RegisterCzechCollations(raw);
    const QByteArray del = QStringLiteral("DELETE FROM \"Model.DB\" WHERE _rid = %1").arg(rids[1]).toUtf8();
    ASSERT_EQ(sqlite3_exec(raw, del.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    QThread::msleep(250);
    a.Next();
    EXPECT_EQ(a.CurrentRid(), rids[2]);
    a.Close();
}
