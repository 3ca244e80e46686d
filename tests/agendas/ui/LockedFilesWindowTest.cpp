// Another station holding the firm's files (its commit stalls) while a
// document is typed in the cash book: the focus moves, a row is clicked and
// F9 is pressed. The program goes on, says once per action that the data are
// locked, keeps the record being typed, and saves it once the files are free.

#include "AgendaWindowFixture.h"

#include "agendas/ui/TfmLPokladna.h"
#include "lib/table/ui/FDBGrid.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QTest>
#include <sqlite3.h>

namespace orbela::test {
namespace {

using agendas::TfmLPokladna;
using db::TDataSetState;

// The other station: its own connection to the firm's file, holding it
// exclusively as a long commit does.
class TOtherStation {
public:
    explicit TOtherStation(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("the other station cannot open the firm's file");
    }
    ~TOtherStation()
    {
        Release();
        sqlite3_close(db_);
    }
    bool Hold() { return sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK; }
    void Release()
    {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
};

class LockedFilesWindow : public AgendaWindowFixture {
protected:
    TfmLPokladna* OpenByKeys()
    {
        keys->Key(Qt::Key_H, Qt::ControlModifier);
        return dynamic_cast<TfmLPokladna*>(keys->WaitActive("TfmLPokladna"));
    }
    // A click on the grid's row (0-based, in the rows shown).
    static void ClickRow(TfmLPokladna& w, int row)
    {
        lib::TFDBGrid* grid = w.FDBGrid1;
        QWidget* viewport = grid->viewport();
        const QModelIndex index = grid->model()->index(row, 1);
        const QRect r = grid->visualRect(index);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
    }
};

TEST_F(LockedFilesWindow, AFocusChangeARowClickAndF9WhileAnotherStationHoldsTheFilesKeepTheRecordBeingTyped)
{
    OpenFirm("J");
    Add("p0001", "TR", 10);
    Add("p0002", "TR", 20);
    TfmLPokladna* w = OpenByKeys();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(2)); // "p"
    ASSERT_EQ(keys->Status(0), "Vše 2");

    // A document being typed.
    keys->Focus("fedCastka");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    keys->Focus("fedDatum");
    keys->Focus("fedDruh");
    keys->Type("TR");
    keys->Focus("fedText");
    keys->Type("rozpracovano");
    keys->Focus("fedCastka");
    keys->Type("300");
    ASSERT_EQ(Pokl().State(), TDataSetState::dsInsert);

    sqlite3_busy_timeout(session->Handle(), 50);
    TOtherStation other(Pokl().Database()->FilePath());
    ASSERT_TRUE(other.Hold());

    // The focus moves: the field's exit says the data are locked, once; the
    // status bar keeps the last count it showed.
    boxes.Expect(ui::IDOK, "zamčena");
    keys->Focus("fedText");
    EXPECT_EQ(keys->Status(0), "Vše 2");
    EXPECT_EQ(boxes.Shown().size(), 1u);

    // F9 and a click on another row: each says the data are locked, once.
    boxes.Expect(ui::IDOK, "zamčena");
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(Pokl().State(), TDataSetState::dsInsert);
    boxes.Expect(ui::IDOK, "zamčena");
    ClickRow(*w, 0);
    EXPECT_EQ(Pokl().State(), TDataSetState::dsInsert);
    // The amount typed is still to be written: its exit tries again.
    boxes.Expect(ui::IDOK, "zamčena");
    keys->Focus("fedText");
    EXPECT_EQ(Pokl().State(), TDataSetState::dsInsert);
    EXPECT_EQ(Pokl().FieldByName("Text").AsString(), "rozpracovano");
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();

    // The other station lets go: F9 stores what was typed.
    other.Release();
    keys->Focus("fedCastka");
    keys->Key(Qt::Key_F9);
    EXPECT_EQ(Pokl().State(), TDataSetState::dsBrowse) << boxes.Report().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Text = 'rozpracovano' AND Castka = 300")
                         .arg(ledger::StoredTableName(Pokl())))
                  .toInt(),
              1);
}

} // namespace
} // namespace orbela::test
