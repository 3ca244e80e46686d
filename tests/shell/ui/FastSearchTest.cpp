// The agenda window's fast search in its status bar, its history and the way
// to the search dialog.
#include "AgendaFixture.h"
#include "lib/filter/ui/FDBFilterGrid.h"
#include "shell/ui/AgendaCommands.h"
#include "shell/ui/TfmHledani.h"
#include "shell/views/Hledani.h"

#include <QLabel>
#include <functional>
#include <QLineEdit>

namespace orbela::test {
namespace {

class FastSearch : public AgendaFixture {
protected:
    void SetUp() override
    {
        AgendaFixture::SetUp();
        w = OpenWindow<TfmPolozky>(dsItems);
    }
    // The searches kept for the items, newest first, as "field=value".
    QStringList History()
    {
        shell::THledaniHist hist({&dsItems, "dsPolozky"});
        hist.Load();
        QStringList out;
        for (int i = 0; i < hist.Count(); ++i) {
            const auto h = hist.GetHledani(i);
            out << (h->Count() ? QString("%1=%2").arg(h->Item(0).FieldName, h->Item(0).Value) : QString());
        }
        return out;
    }
    // The search dialog expected next: its first condition is recorded and it is cancelled.
    void ExpectDialog()
    {
        modal.Expect(
            [this](QDialog& d) {
                auto& dialog = dynamic_cast<shell::TfmHledani&>(d);
                const lib::TCtrlRow& row = dialog.FilterGrid->Row(0);
                dialog_ << (row.Value().isEmpty() ? QString("<empty>") : QString("%1=%2").arg(row.FieldName, row.Value()));
                d.done(ui::IDCANCEL);
            },
            "fmHledani");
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
    QStringList dialog_;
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
    EXPECT_TRUE(History().isEmpty());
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
    EXPECT_TRUE(History().isEmpty());
    EXPECT_TRUE(w->CanCloseByEsc());
}

TEST_F(FastSearch, KeysThatEndItKeepTheHistoryOnce)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
        SCOPED_TRACE(QTest::toString(key));
        Start(12);
        Type("h");
        Key(key);
        EXPECT_FALSE(w->FastSearchActive);
        EXPECT_EQ(Cislo(), 1); // the found record stays
        EXPECT_EQ(History(), QStringList{"Nazev=h"}); // an equal search replaces the older one
        EXPECT_EQ(QApplication::focusWidget(), w->FDBGrid1);
    }
    EXPECT_TRUE(modal.Shown().isEmpty());
}

TEST_F(FastSearch, F3EndsItAndOpensTheDialog)
{
    Start(12);
    Type("h");
    ExpectDialog();
    Key(Qt::Key_F3);
    EXPECT_FALSE(w->FastSearchActive);
    EXPECT_EQ(History(), QStringList{"Nazev=h"});
    EXPECT_EQ(dialog_, QStringList{"Nazev=" + items->FieldByName("Nazev").AsString()});
}

TEST_F(FastSearch, AnUnsearchableFieldGoesToTheDialogWithAnEmptyPair)
{
    ASSERT_TRUE(items->Locate("Cislo", 3, {}));
    FocusGridColumn(w, "Pozn");
    messages.Expect(ui::IDOK, QString("Údaj %1 nelze použít pro hledání.").arg(items->FieldByName("Pozn").DisplayLabel()));
    ExpectDialog();
    Key(Qt::Key_F3);
    EXPECT_FALSE(w->FastSearchActive);
    EXPECT_EQ(dialog_, QStringList{"<empty>"});
}

TEST_F(FastSearch, LeavingTheEditEndsItAndTheOtherControlKeepsTheFocus)
{
    Start(12);
    Type("h");
    w->edits[1]->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(w->FastSearchActive);
    EXPECT_EQ(History(), QStringList{"Nazev=h"});
    EXPECT_EQ(QApplication::focusWidget(), w->edits[1]);
}

// A record being typed is not left by a search, which would store it without
// the user's word: F3 and the menu's "Hledání" do nothing while a record of the
// window is in edit or being inserted, and work again once it is saved or
// given up.
TEST_F(FastSearch, NotWhileARecordIsBeingTyped)
{
    ASSERT_TRUE(items->Locate("Cislo", 10, {}));
    const QString stored = items->FieldByName("Nazev").AsString();
    struct Case {
        const char* what;
        std::function<void()> begin;
    } cases[] = {
        {"a stored record edited", [&] {
             items->Edit();
             items->FieldByName("Nazev").SetAsString("rozepsaný");
         }},
        {"a new record", [&] {
             items->Insert();
             items->FieldByName("Nazev").SetAsString("nový");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.begin();
        FocusGridColumn(w, "Nazev");
        QApplication::processEvents();
        Key(Qt::Key_F3);
        EXPECT_FALSE(w->FastSearchActive);
        EXPECT_FALSE(w->Commands->RunItem(w->Commands->miHledani)) << "the menu item is disabled";
        EXPECT_FALSE(w->FastSearchActive);
        EXPECT_NE(items->State(), db::TDataSetState::dsBrowse) << "the record is still being typed";
        items->Cancel();
    }
    EXPECT_EQ(items->FieldByName("Nazev").AsString(), stored) << "nothing stored";
    Start(12);
    EXPECT_TRUE(w->FastSearchActive) << "in browse the search works";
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
    EXPECT_TRUE(History().isEmpty());
    EXPECT_EQ(Cislo(), 1);
}

} // namespace
} // namespace orbela::test
