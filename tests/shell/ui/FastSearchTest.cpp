// The agenda window's fast search in its status bar, and the search dialog's seam.
#include "AgendaFixture.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/views/Hledani.h"

#include <QLabel>
#include <QLineEdit>

namespace orbela::test {
namespace {

class FastSearch : public AgendaFixture {
protected:
    void SetUp() override
    {
        AgendaFixture::SetUp();
        auto& hooks = shell::AgendaCommandHooks();
        hooks.AddToSearchHistory = [this](const shell::THledani& h) {
            history << QString("%1=%2").arg(h.Item(0).FieldName, h.Item(0).Value);
        };
        hooks.ShowSearchDialog = [this](shell::THledani& h, shell::TfmAbsDb&, db::TDataSource* source) {
            EXPECT_EQ(source, &dsItems);
            dialog << (h.IsEmpty() ? QString("<empty>") : QString("%1=%2").arg(h.Item(0).FieldName, h.Item(0).Value));
        };
        w = OpenWindow<TfmPolozky>(dsItems);
    }
    void TearDown() override
    {
        shell::AgendaCommandHooks() = {};
        AgendaFixture::TearDown();
    }
    // The fast search started on the grid's column at the record of Cislo start.
    void Start(int start = 10, const QString& field = "Nazev")
    {
        ASSERT_TRUE(items->Locate("Cislo", start, {}));
        FocusGridColumn(w, field);
        QApplication::processEvents();
        Key(Qt::Key_F3);
        ASSERT_TRUE(w->FastSearchActive);
        ASSERT_EQ(QApplication::focusWidget(), w->edFastSearch);
    }
    int Cislo() const { return items->FieldByName("Cislo").AsInteger(); }
    // Characters typed into the search edit, one key each (any alphabet).
    void Type(const QString& text)
    {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w->edFastSearch, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w->edFastSearch, &release);
        }
    }

    TfmPolozky* w = nullptr;
    QStringList history, dialog;
};

TEST_F(FastSearch, EachKeystrokeFindsTheFirstPrefixMatchIgnoringCase)
{
    Start();
    EXPECT_TRUE(w->paFastSearch->isVisible());
    EXPECT_EQ(w->laSearchFieldName->text(), items->FieldByName("Nazev").DisplayLabel() + " =  ");
    EXPECT_EQ(w->edFastSearch->text(), items->FieldByName("Nazev").AsString()); // shown without a search
    EXPECT_EQ(Cislo(), 10);
    EXPECT_FALSE(w->CanCloseByEsc());
    // Over the status bar's last panel.
    const QRect bar = w->StatusBar1->geometry();
    EXPECT_EQ(w->paFastSearch->geometry(), QRect(bar.x() + 104, bar.y() + 3, bar.width() - 116, bar.height() - 4));

    Type("h"); // replaces the selected value
    EXPECT_EQ(Cislo(), 1); // "Hrad 001"
    Type(QString::fromUtf8("Ů"));
    EXPECT_EQ(Cislo(), 5); // "Hůl 005"
    Type("x"); // nothing begins so: the record stays
    EXPECT_EQ(Cislo(), 5);
    EXPECT_TRUE(history.isEmpty());
}

TEST_F(FastSearch, EscReturnsAndKeepsNothing)
{
    Start(12);
    Type("h");
    ASSERT_EQ(Cislo(), 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Cislo(), 12);
    EXPECT_FALSE(w->FastSearchActive);
    EXPECT_FALSE(w->paFastSearch->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->FDBGrid1);
    EXPECT_TRUE(history.isEmpty());
    EXPECT_TRUE(w->CanCloseByEsc());
}

TEST_F(FastSearch, KeysThatEndItKeepTheHistoryOnce)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
        SCOPED_TRACE(QTest::toString(key));
        history.clear();
        Start(12);
        Type("h");
        Key(key);
        EXPECT_FALSE(w->FastSearchActive);
        EXPECT_EQ(Cislo(), 1); // the found record stays
        EXPECT_EQ(history, QStringList{"Nazev=h"});
        EXPECT_EQ(QApplication::focusWidget(), w->FDBGrid1);
    }
    EXPECT_TRUE(dialog.isEmpty());
}

TEST_F(FastSearch, F3EndsItAndOpensTheDialog)
{
    Start(12);
    Type("h");
    Key(Qt::Key_F3);
    EXPECT_FALSE(w->FastSearchActive);
    EXPECT_EQ(history, QStringList{"Nazev=h"});
    EXPECT_EQ(dialog, QStringList{"Nazev=" + items->FieldByName("Nazev").AsString()});
}

TEST_F(FastSearch, AnUnsearchableFieldGoesToTheDialogWithAnEmptyPair)
{
    ASSERT_TRUE(items->Locate("Cislo", 3, {}));
    FocusGridColumn(w, "Pozn");
    messages.Expect(ui::IDOK, QString("Údaj %1 nelze použít pro hledání.").arg(items->FieldByName("Pozn").DisplayLabel()));
    Key(Qt::Key_F3);
    EXPECT_FALSE(w->FastSearchActive);
    EXPECT_EQ(dialog, QStringList{"<empty>"});
}

TEST_F(FastSearch, LeavingTheEditEndsItAndTheOtherControlKeepsTheFocus)
{
    Start(12);
    Type("h");
    w->edits[1]->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(w->FastSearchActive);
    EXPECT_EQ(history, QStringList{"Nazev=h"});
    EXPECT_EQ(QApplication::focusWidget(), w->edits[1]);
}

TEST_F(FastSearch, DestroyingTheWindowEndsItSilentlyAlsoWhenTheRowIsGone)
{
    Start(12);
    Type("h");
    // A second connection deletes the row the search started on.
    db::TSession other(tmp.file("main2.sqlite"));
    db::TDatabase otherDb(other, "OrbelaA", tmp.file("agendy"));
    db::TTable t(other);
    t.SetDatabase(&otherDb);
    t.SetTableName("Polozky.DB");
    t.Open();
    ASSERT_TRUE(t.Locate("Cislo", 12, {}));
    t.Delete();
    t.Close();
    w->Free();
    Flush();
    EXPECT_TRUE(history.isEmpty());
    EXPECT_EQ(Cislo(), 1);
}

TEST(Hledani, SetSingleSetValueAndLocate)
{
    shell::THledani h(nullptr);
    EXPECT_FALSE(h.CaseSensitive());
    EXPECT_FALSE(h.FullCompare());
    EXPECT_TRUE(h.Name.startsWith('<') && h.Name.endsWith('>'));
    h.SetOptions(true, true);
    h.Add("A", "1");
    h.Add("B", "2");
    h.SetSingle("Nazev", "x");
    EXPECT_EQ(h.Count(), 1);
    EXPECT_FALSE(h.CaseSensitive()); // reset
    h.SetValue("nazev", "y"); // exact case: no such pair
    EXPECT_EQ(h.Item(0).Value, "x");
    h.SetValue("Nazev", "y");
    EXPECT_EQ(h.Item(0).Value, "y");
    EXPECT_FALSE(h.Locate()); // no data source
    h.SetSingle("", "");
    EXPECT_TRUE(h.IsEmpty());
}

} // namespace
} // namespace orbela::test
