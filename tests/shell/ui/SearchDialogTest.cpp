// The search dialog on the names window: searching as the user types, the
// options, the history and the ways it ends.
#include "NamesWindowFixture.h"

#include "lib/filter/ui/FDBFilterGrid.h"
#include "shell/ui/TfmHledani.h"
#include "shell/views/Hledani.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace orbela::test {
namespace {

using shell::TfmHledani;

class SearchDialog : public NamesWindowFixture {
protected:
    // The step runs while the dialog is open, so this must be called before the action that opens
    // it. A dialog of another class makes the reference cast throw std::bad_cast.
    void ExpectDialog(std::function<void(TfmHledani&)> step)
    {
        modal.Expect([step](QDialog& d) { step(dynamic_cast<TfmHledani&>(d)); }, "fmHledani");
    }
    // The dialog on a command of Nazev = value, as the window opens it.
    void Open(const QString& value = QString())
    {
        shell::THledani search(&dsJmena, "dsJmena");
        search.SetSingle("Nazev", value);
        // This returns after the dialog has ended, so what a test checks after Open() is the state
        // the dialog left behind.
        shell::ShowSearchDialog(search, *w, &dsJmena);
        Flush();
    }
    // Characters typed into the value of the first condition, one key each.
    static void Type(TfmHledani& d, const QString& text)
    {
        QLineEdit* edit = d.FilterGrid->Row(0).ValueEdit;
        for (QChar ch : text) {
            // The key code is 0 and the character travels as the event's text, so letters such as
            // "č" need no key of their own. Press and release go out one by one, which gives the
            // dialog a chance to search after each character.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &release);
        }
    }
    QStringList History()
    {
        // A separate history object is loaded from the store on each call, so the list shows what
        // was saved and not what a dialog holds in memory.
        shell::THledaniHist hist({&dsJmena, "dsJmena"});
        hist.Load();
        QStringList out;
        for (int i = 0; i < hist.Count(); ++i)
            out << hist.GetHledani(i)->DisplayText();
        return out;
    }
};

// "č" and "čap" both lead to record 30, and "čapx" matches nothing and leaves the cursor there.
// Storno then goes back to record 100, where the dialog was opened, and writes no history.
TEST_F(SearchDialog, TypingMovesTheRecordAndStornoReturns)
{
    GoTo(100);
    QList<int> seen;
    ExpectDialog([&](TfmHledani& d) {
        EXPECT_EQ(d.windowTitle(), "Hledání ve formuláři " + w->windowTitle());
        EXPECT_EQ(d.StatusText(), "Záznam 100");
        EXPECT_EQ(d.focusWidget(), d.FilterGrid->Row(0).ValueEdit);
        Type(d, "č");
        seen << Cislo();
        Type(d, "ap");
        seen << Cislo();
        // The number is padded to three places, hence the two spaces before 30 and the single one
        // before 100.
        EXPECT_EQ(d.StatusText(), "Záznam  30");
        Type(d, "x"); // nothing begins so: the record stays
        seen << Cislo();
        d.btStorno->click();
    });
    Open();
    EXPECT_EQ(seen, QList<int>({30, 30, 30}));
    EXPECT_EQ(Cislo(), 100);
    EXPECT_TRUE(History().isEmpty());
}

// One value, "ab", is searched under changing options, and each click on a box searches again at
// once: 40 ignoring case, 50 with case, still 50 when the whole name must match as well, and 70
// once case is ignored again.
TEST_F(SearchDialog, OkKeepsTheFoundRecordAndAddsTheHistoryEntry)
{
    GoTo(100);
    ExpectDialog([&](TfmHledani& d) {
        EXPECT_EQ(d.focusWidget(), d.FilterGrid->Row(0).ValueEdit);
        d.FilterGrid->Row(0).ValueEdit->clear();
        Type(d, "ab");
        EXPECT_EQ(Cislo(), 40); // "ABC", case ignored
        d.cbCaseSensitive->click();
        EXPECT_EQ(Cislo(), 50); // "abeceda"
        d.cbFullCompare->click();
        EXPECT_EQ(Cislo(), 50); // no name is "ab": it stays
        d.cbCaseSensitive->click();
        EXPECT_EQ(Cislo(), 70); // "AB"
        d.btOK->click();
    });
    Open("Strom");
    EXPECT_EQ(Cislo(), 70);
    // Case sensitivity was clicked twice and is off again, so the entry carries W for the full
    // comparison and no U, unlike the "(U,W)" of an entry with both options.
    EXPECT_EQ(History(), QStringList{"Nazev='ab'; (W)"});
}

TEST_F(SearchDialog, AHistoryEntryMovesTheRecordAtOnce)
{
    {
        shell::THledaniHist hist({&dsJmena, "dsJmena"});
        hist.Load();
        shell::THledani h(&dsJmena, "dsJmena");
        h.SetSingle("Nazev", "Capri");
        h.SetOptions(true, true);
        hist.Add(h);
    }
    GoTo(100);
    ExpectDialog([&](TfmHledani& d) {
        ASSERT_EQ(d.cbHistorie->count(), 1);
        EXPECT_EQ(d.cbHistorie->itemText(0), "Nazev='Capri'; (U,W)");
        d.cbHistorie->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated, which Qt sends for a user's choice, so the
        // test emits it to start the search.
        emit d.cbHistorie->activated(0);
        EXPECT_EQ(Cislo(), 20);
        EXPECT_TRUE(d.cbCaseSensitive->isChecked());
        EXPECT_TRUE(d.cbFullCompare->isChecked());
        EXPECT_EQ(d.FilterGrid->Row(0).Value(), "Capri");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Open();
    // Escape returns to the record the dialog started from, just as Storno does.
    EXPECT_EQ(Cislo(), 100);
}

TEST_F(SearchDialog, StornoLeavesTheCursorWhenTheKeptRowWasDeleted)
{
    GoTo(100);
    ExpectDialog([&](TfmHledani& d) {
        Type(d, "chata");
        ASSERT_EQ(Cislo(), 10);
        // Another station deletes the row the dialog would return to.
        db::TSession other(tmp.file("main2.sqlite"));
        // The second session has its own main file but opens the same "agendy" directory, so its
        // delete reaches the table the dialog is searching.
        db::TDatabase otherDb(other, "OrbelaA", tmp.file("agendy"));
        db::TTable t(other);
        t.SetDatabase(&otherDb);
        t.SetTableName("Jmena.DB");
        t.Open();
        ASSERT_TRUE(t.Locate("Cislo", 100, {}));
        t.Delete();
        t.Close();
        d.btStorno->click();
    });
    Open();
    // Record 100 can no longer be found, so the cursor stays on 10, the last record the search
    // reached.
    EXPECT_EQ(Cislo(), 10);
}

TEST_F(SearchDialog, TheWindowsSearchCommandOpensItOnTheFocusedField)
{
    GoTo(100);
    FocusGridColumn(w, "Nazev");
    QApplication::processEvents();
    Key(Qt::Key_F3); // the fast search
    ASSERT_TRUE(w->FastSearchActive);
    ExpectDialog([&](TfmHledani& d) {
        EXPECT_EQ(d.FilterGrid->Row(0).FieldName, "Nazev");
        // The dialog takes over field and value from the fast search: the focused column and the
        // text of the current record.
        EXPECT_EQ(d.FilterGrid->Row(0).Value(), "Strom 100");
        d.FilterGrid->Row(0).ValueEdit->clear();
        Type(d, "čapek");
        d.btOK->click();
    });
    Key(Qt::Key_F3); // ends it and opens the dialog
    EXPECT_EQ(Cislo(), 30);
    // The value the dialog was opened with is in the history too, behind the one confirmed by OK.
    EXPECT_EQ(History(), QStringList({"Nazev='čapek'; ", "Nazev='Strom 100'; "}));
}

} // namespace
} // namespace orbela::test
