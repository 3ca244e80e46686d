// The cursor against an independent model: random navigation, searches and index
// switches on one cursor while another cursor of the same connection inserts,
// edits and deletes. Every step is checked against orders computed here, so stale
// pages, counts and positions show up as a wrong record.
#include "DbFixture.h"

#include "platform/db/Collation.h"

#include <map>
#include <random>

using namespace orbela::db;
using namespace orbela::db::test;

namespace {

// One row the cursor is expected to show. The bookmark is not part of the row; it is the key of
// the model map and is passed beside the row wherever two rows are compared.
struct TModelRow {
    QString k;   // text key, never null ('' for empty)
    QVariant n;  // number, may be null
};

// Twelve values shared by 150 rows or more guarantee duplicate keys, so the bookmark often has to
// decide the order. Pairs such as "a" and "A" or "Bach" and "bach" are what can tell "CS" from
// "CI".
const QStringList kTexts{"", "a", "A", "ch", "Ch", "h", "č", "c", "Bach", "bach", "Bač", "ž"};

// Index "" = bookmark order; "CS" on K; "CI" on K case-insensitive; "ND" on N descending.
int CompareKeys(const QString& index, const TModelRow& a, qint64 ra, const TModelRow& b, qint64 rb)
{
    // For index "" neither branch below runs, so c stays 0 and the bookmark alone decides.
    int c = 0;
    if (index == "CS" || index == "CI") {
        c = CompareCzech(a.k, b.k, index == "CI");
    } else if (index == "ND") {
        if (a.n.isNull() != b.n.isNull())
            c = a.n.isNull() ? 1 : -1; // null lowest: last when descending
        else if (!a.n.isNull() && a.n.toDouble() != b.n.toDouble())
            c = a.n.toDouble() > b.n.toDouble() ? -1 : 1;
    }
    if (c != 0)
        return c;
    // The bookmark rises within equal keys even under the descending index. It also makes the
    // result 0 only for a record compared with itself, which Step relies on to leave out the
    // record it starts from.
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

} // namespace

// Keeps the expected table contents next to the real one. The model has to follow each Post,
// Delete and Rollback, and filterMode has to match the filter set on cursor a, or a correct cursor
// would be reported as wrong.
class CursorModel : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        TTableDef d;
        d.TableName = "Model.DB";
        d.FieldDefs.Add("K", TFieldType::ftString, 10);
        d.FieldDefs.Add("N", TFieldType::ftFloat);
        // The index names are the ones CompareKeys tests for, so a renamed index here would
        // silently be compared in bookmark order there.
        d.IndexDefs.Add("CS", "K", 0);
        d.IndexDefs.Add("CI", "K", ixCaseInsensitive);
        d.IndexDefs.Add("ND", "N", ixDescending);
        CreateTable(*db, d);
    }
    // 0: no filter; 1: filter text "N >= 2"; 2: OnFilterRecord accepting non-empty K.
    bool Visible(const TModelRow& r) const
    {
        // A null N is left out, as in SQL, where NULL >= 2 is not true.
        if (filterMode == 1)
            return !r.n.isNull() && r.n.toDouble() >= 2;
        // The filter callback in the test rejects rows whose K is null, so the two agree only
        // while the layer reads an empty text back as null.
        if (filterMode == 2)
            return !r.k.isEmpty();
        return true;
    }
    // A deleted bookmark counts as not visible; the test of count() comes first because at() would
    // throw for it.
    bool Visible(qint64 rid) const { return model.count(rid) && Visible(model.at(rid)); }
    std::vector<qint64> Order(const QString& index) const
    {
        std::vector<qint64> r;
        for (const auto& [rid, row] : model)
            if (Visible(row))
                r.push_back(rid);
        std::sort(r.begin(), r.end(), [&](qint64 a, qint64 b) {
            return CompareKeys(index, model.at(a), a, model.at(b), b) < 0;
        });
        return r;
    }
    // The first record strictly after (or before) a key in the order, as the
    // cursor's staircase finds it from the key it holds.
    qint64 Step(const QString& index, const TModelRow& key, qint64 rid, bool forward) const
    {
        // Zero stands for "no such record" here, and the test expects the same value from
        // CurrentRid() on an empty cursor.
        qint64 best = 0;
        for (const auto& [r, row] : model) {
            if (!Visible(row))
                continue;
            // The comparison uses the key passed in, not the model's row for rid. The starting
            // record may have been edited or deleted by the other cursor since it was read, and
            // the step still has a defined place to start from.
            const int c = CompareKeys(index, row, r, key, rid);
            if (forward ? c <= 0 : c >= 0)
                continue;
            // Forward keeps the smallest candidate, backward the largest. With equal keys at
            // bookmarks 3, 5 and 8, a step from 5 gives 8 forward and 3 backward.
            if (best == 0 || (CompareKeys(index, row, r, model.at(best), best) < 0) == forward)
                best = r;
        }
        return best;
    }
    TModelRow RandomRow(std::mt19937& rng) const
    {
        TModelRow r;
        r.k = kTexts[int(rng() % kTexts.size())];
        // About a quarter of the rows get null, the others a whole number from 0 to 4, so the
        // filter "N >= 2" lets through a bit less than half.
        r.n = rng() % 4 == 0 ? QVariant() : QVariant(double(rng() % 5));
        return r;
    }
    // The caller must have called Append or Edit before this and must call Post after it.
    void Write(TTable& t, const TModelRow& r)
    {
        t.FieldByName("K").SetAsString(r.k);
        t.FieldByName("N").SetValue(r.n);
    }
    // Returns what the cursor holds, which may be older than the model's row when the other cursor
    // has edited the record.
    TModelRow Buffer(TTable& t) const
    {
        TModelRow r;
        r.k = t.FieldByName("K").AsString();
        r.n = t.FieldByName("N").Value();
        return r;
    }
    std::map<qint64, TModelRow> model;
    int filterMode = 0;
};

// The seeds are fixed, so a failure can be repeated, and the two traces name the seed and the
// step. Each step picks an operation, works out the expected bookmark from the model and compares
// it at the end of the loop.
TEST_F(CursorModel, RandomNavigationAgreesWithTheModelWhileAnotherCursorWrites)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        TTable& a = OpenTable("Model.DB");
        // This cursor gets no index or filter, so it can reach any row of the model by bookmark,
        // including rows that the filter of cursor a hides.
        TTable& b = OpenTable("Model.DB");
        a.Open();
        b.Open();
        model.clear();
        filterMode = 0;
        // From the second seed on, the table still holds the rows of the previous run while the
        // model starts empty. Both cursors are refreshed so that they drop those rows too.
        EmptyTable(*db, "Model.DB");
        a.Refresh();
        b.Refresh();
        for (int i = 0; i < 150; ++i) { // more than one page of the cursor
            const TModelRow r = RandomRow(rng);
            b.Append();
            Write(b, r);
            b.Post();
            model[b.CurrentRid()] = r;
        }
        QString index;
        a.First();
        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(step);
            const int op = int(rng() % 16);
            std::string what;
            // Zero is a real expectation, an empty cursor, so "not checked" needs a negative
            // value.
            qint64 expected = -1; // -1: not checked
            // This order is from before the operation. Cases that change the filter or the rows
            // and still need an order compute a new one afterwards.
            const std::vector<qint64> order = Order(index);
            switch (op) {
            case 0: case 1: case 2: { // Next / Prior from the key the cursor holds
                const bool forward = op != 2;
                what = forward ? "Next" : "Prior";
                if (a.IsEmpty() || (forward ? a.Eof() : a.Bof()))
                    break;
                // The key and bookmark are read before the move and without a Refresh, since the
                // cursor steps from the values it holds, even if they are out of date.
                const qint64 next = Step(index, Buffer(a), a.CurrentRid(), forward);
                const qint64 before = a.CurrentRid();
                forward ? a.Next() : a.Prior();
                // With nothing further on, the cursor stays on its record and only then reports
                // Eof or Bof; arriving at the last record does not set Eof.
                expected = next ? next : before;
                EXPECT_EQ(forward ? a.Eof() : a.Bof(), next == 0) << what;
                break;
            }
            case 3:
                what = "First";
                a.First();
                expected = order.empty() ? 0 : order.front();
                break;
            case 4:
                what = "Last";
                a.Last();
                expected = order.empty() ? 0 : order.back();
                break;
            case 5: { // long moves and positions, on a fresh buffer
                what = "MoveBy";
                a.Refresh();
                if (a.IsEmpty())
                    break;
                const int k = int(rng() % 161) - 80;
                auto at = std::find(order.begin(), order.end(), a.CurrentRid()) - order.begin();
                a.MoveBy(k);
                // With 150 rows, position 140 and k = 30, the target 170 is cut to 149, and RecNo,
                // which counts from 1, must be 150.
                const auto target = std::clamp<qint64>(at + k, 0, qint64(order.size()) - 1);
                expected = order[size_t(target)];
                EXPECT_EQ(a.RecNo(), target + 1);
                EXPECT_EQ(a.RecordCount(), qint64(order.size()));
                break;
            }
            case 6: { // switch the order, keeping the record
                const QStringList indexes{"", "CS", "CI", "ND"};
                index = indexes[int(rng() % indexes.size())];
                what = "SetIndexName " + index.toStdString();
                // The current record may be deleted or hidden by now; the Refresh settles the
                // cursor on a row that exists before its bookmark is noted.
                a.Refresh();
                const qint64 keep = a.CurrentRid();
                a.SetIndexName(index);
                expected = model.count(keep) ? keep : -1;
                break;
            }
            case 7: { // Locate, exact or partial, in the current order
                what = "Locate";
                // Cutting to one or two characters turns "Bach" into "B" or "Ba", which no row
                // equals, so it can be found only with loPartialKey.
                const QString value = kTexts[int(rng() % kTexts.size())].left(int(rng() % 2) + 1);
                const TLocateOptions opt = (rng() % 2 ? unsigned(loCaseInsensitive) : 0u) | (rng() % 2 ? unsigned(loPartialKey) : 0u);
                qint64 first = 0;
                for (qint64 rid : order) {
                    const QString& k = model.at(rid).k;
                    const bool match = (opt & loPartialKey) ? CzechPrefixMatches(k, value, opt & loCaseInsensitive)
                                                            : CompareCzech(k, value, opt & loCaseInsensitive) == 0;
                    if (match) {
                        first = rid;
                        break;
                    }
                }
                const qint64 before = a.CurrentRid();
                // A failed Locate must leave the cursor on the record it had.
                EXPECT_EQ(a.Locate("K", value, opt), first != 0);
                expected = first ? first : before;
                break;
            }
            case 8: case 9: { // the other cursor inserts
                what = "B.Append";
                const TModelRow r = RandomRow(rng);
                b.Append();
                Write(b, r);
                b.Post();
                model[b.CurrentRid()] = r;
                break;
            }
            case 10: { // the other cursor edits a random record
                what = "B.Edit";
                if (model.empty())
                    break;
                auto it = std::next(model.begin(), long(rng() % model.size()));
                b.GotoBookmark(QByteArray::number(it->first));
                b.Edit();
                const TModelRow r = RandomRow(rng);
                Write(b, r);
                b.Post();
                it->second = r;
                break;
            }
            case 11: { // the other cursor deletes a random record
                what = "B.Delete";
                // At least two rows remain after a delete. The row removed may be the one cursor a
                // stands on.
                if (model.size() < 3)
                    break;
                auto it = std::next(model.begin(), long(rng() % model.size()));
                b.GotoBookmark(QByteArray::number(it->first));
                b.Delete();
                model.erase(it);
                break;
            }
            case 12: { // this cursor edits its own record
                what = "A.Edit";
                a.Refresh();
                if (a.IsEmpty())
                    break;
                const qint64 rid = a.CurrentRid();
                a.Edit();
                const TModelRow r = RandomRow(rng);
                Write(a, r);
                a.Post();
                model[rid] = r;
                expected = Visible(rid) ? rid : -1; // else it left the filter
                break;
            }
            case 13: { // a bookmark of a random record
                what = "GotoBookmark";
                if (model.empty())
                    break;
                auto it = std::next(model.begin(), long(rng() % model.size()));
                if (!Visible(it->first)) {
                    EXPECT_THROW(a.GotoBookmark(QByteArray::number(it->first)), EDBEngineError);
                    break;
                }
                a.GotoBookmark(QByteArray::number(it->first));
                expected = it->first;
                break;
            }
            case 15: { // the other cursor writes in a transaction that may be rolled back
                what = "transaction";
                const bool commit = rng() % 2;
                // Both cursors share this connection, so a must see the row before it is
                // committed.
                db->StartTransaction();
                const TModelRow r = RandomRow(rng);
                b.Append();
                Write(b, r);
                b.Post();
                const qint64 rid = b.CurrentRid();
                model[rid] = r;
                a.Last(); // fills this cursor's caches with the uncommitted row
                {
                    const std::vector<qint64> inside = Order(index);
                    EXPECT_EQ(a.CurrentRid(), inside.empty() ? 0 : inside.back());
                    EXPECT_EQ(a.RecordCount(), qint64(inside.size()));
                }
                if (commit) {
                    db->Commit();
                } else {
                    db->Rollback();
                    model.erase(rid);
                }
                // There is no Refresh after the Rollback: Last and RecordCount must drop the
                // cached row by themselves.
                a.Last();
                const std::vector<qint64> after = Order(index);
                expected = after.empty() ? 0 : after.back();
                EXPECT_EQ(a.RecordCount(), qint64(after.size()));
                break;
            }
            case 14: { // another filter
                filterMode = int(rng() % 3);
                what = "filter " + std::to_string(filterMode);
                // The old text and callback are both removed before the new filter is set, so that
                // two filters never apply together.
                a.SetFiltered(false);
                a.SetOnFilterRecord(nullptr);
                if (filterMode == 1)
                    a.SetFilter("N >= 2");
                else
                    a.SetFilter("");
                if (filterMode == 2)
                    a.SetOnFilterRecord([](TDataSet& d, bool& accept) { accept = !d.FieldByName("K").IsNull(); });
                a.SetFiltered(filterMode != 0);
                a.First(); // a filter that did not change leaves the record where it was
                const std::vector<qint64> now = Order(index);
                expected = now.empty() ? 0 : now.front();
                break;
            }
            }
            if (expected >= 0) {
                ASSERT_EQ(a.CurrentRid(), expected) << what << " index " << index.toStdString();
                // Next and Prior are left out because at either end the cursor keeps its record,
                // and with it a text that the other cursor may have changed since.
                if (expected > 0 && model.count(expected) && op != 0 && op != 1 && op != 2) {
                    EXPECT_EQ(a.FieldByName("K").AsString(), model.at(expected).k) << what;
                }
            }
        }
        a.Close();
        b.Close();
    }
}
