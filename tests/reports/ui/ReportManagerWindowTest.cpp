// The report manager's window: the tree of what the open firm sees with the
// default report bold and the group of a key selected, the print choices a
// report keeps when the selection leaves it, the printer page written at each
// change (never while it loads) and the program's printer chosen there, no
// printer at all, and the envelope dialog before an envelope is edited.

#include "reports/groups/GroupsFixture.h"

#include "lib/utils/DateUtils.h"
#include "platform/ui/ui/ModalRunner.h"
#include "lib/ctrls/ui/FEdit.h"
#include "reports/ui/TfmSestavy.h"
#include "reports/ui/TfmVlastnostiObalky.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QTreeWidgetItemIterator>
#include <QFontMetrics>
#include <functional>
#include <QStyle>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "support/QtPrinters.h"

namespace orbela::test {
namespace {

using reports::TfmSestavy;

// A test writes its report files first and then calls Open(), because the groups are built only
// there. Item() reads the tree through `manager`, so it needs Open() before it. Dialogs the window
// runs go to `modal`, where the test has queued what to do with them.
class ReportManager : public GroupsFixture {
protected:
    // The area is registered before a test can create a form, so the manager window finds it and
    // gets its subwindow there.
    void SetUp() override
    {
        GroupsFixture::SetUp();
        area.resize(1000, 800);
        shell::SetMdiAreaForChildren(&area);
        OpenFirm();
    }
    // The window goes first, while the area and the base fixture's surroundings still exist. The
    // registered pointer is then cleared, because the area dies with this fixture. The runner is
    // checked after the window is gone, so a dialog left unanswered up to that point fails the
    // test.
    void TearDown() override
    {
        manager.reset();
        shell::SetMdiAreaForChildren(nullptr);
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
        GroupsFixture::TearDown();
    }
    // The reference stays good until TearDown() or the next Open(), either of which destroys the
    // window it points to.
    TfmSestavy& Open()
    {
        reports::BuildReportGroups();
        manager.reset(shell::CreateForm<TfmSestavy>());
        return *manager;
    }
    // Searches every depth for the exact title and takes the first match, so titles must be unique
    // within a test. Returns nullptr when there is none, which the tests use to show that a report
    // is left out of the tree.
    QTreeWidgetItem* Item(const QString& text) const
    {
        const auto found = manager->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QString SystemIni() const { return QString::fromUtf8(Read(data::SystemIniFile())); }
    // Qt emits activated() only when a user picks an entry, not for setCurrentIndex(). The signal
    // is therefore sent by hand, or a handler connected to it would not run.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Members are destroyed in reverse order, so the window, declared last, never outlives the
    // runner or the area.
    QMdiArea area;
    ui::TScriptedModalRunner modal;
    shell::TFormPtr<TfmSestavy> manager;
};

TEST_F(ReportManager, TheTreeShowsTheFirmsGroupsAndSelectsTheGroupOfAKey)
{
    // The text after the last @ is the title: 02DR@#@Prikazy.txt shows as "Prikazy". That # report
    // is the one expected in bold, and the H one is expected to be missing for this firm.
    Write("Ucetnictvi/Banka/01SS@Vypisy.txt");
    Write("Ucetnictvi/Banka/02DR@#@Prikazy.txt");
    Write("DomaciUcetnictvi/Banka/01SS@H@Domaci.txt");
    Write("Ucetnictvi/UcetniDenik/01SS@Denik.txt");
    Write("03UU@G@Vlastni.txt");
    TfmSestavy& w = Open();
    EXPECT_EQ(Item("Domaci"), nullptr);   // a household's
    EXPECT_EQ(Item("Denik"), nullptr);    // a double-entry firm's
    ASSERT_NE(Item("Vlastni"), nullptr);
    // The report lies directly in the reports folder, so it has no group node above it.
    EXPECT_EQ(Item("Vlastni")->parent(), nullptr);
    EXPECT_TRUE(Item("Prikazy")->font(0).bold());
    EXPECT_FALSE(Item("Vypisy")->font(0).bold());
    // Icons: a changed D report, a standard S one, the user's own, a top group.
    EXPECT_EQ(Item("Prikazy")->data(0, Qt::UserRole + 2).toInt(), 15);
    EXPECT_EQ(Item("Vypisy")->data(0, Qt::UserRole + 2).toInt(), 6);
    EXPECT_EQ(Item("Vlastni")->data(0, Qt::UserRole + 2).toInt(), 13);

    // The key alone is enough to find a group below the top level; its node is made current and
    // opened.
    EXPECT_TRUE(w.TrySelectGroup("Banka"));
    ASSERT_NE(w.TreeView1->currentItem(), nullptr);
    EXPECT_EQ(w.TreeView1->currentItem()->text(0), "Banka");
    EXPECT_EQ(w.TreeView1->currentItem()->parent()->text(0), "Účetnictví");
    EXPECT_TRUE(w.TreeView1->currentItem()->isExpanded());
    // A selection inside the group stays; a key without a node selects nothing.
    w.TreeView1->setCurrentItem(Item("Vypisy"));
    EXPECT_TRUE(w.TrySelectGroup("Banka"));
    EXPECT_EQ(w.TreeView1->currentItem()->text(0), "Vypisy");
    EXPECT_FALSE(w.TrySelectGroup("Cenik"));
    EXPECT_FALSE(w.TrySelectGroup("Pokladna"));   // no child nodes
    // The two failed calls must leave the earlier selection alone, so the commands for that
    // report, such as the preview checked below, stay available.
    EXPECT_EQ(w.TreeView1->currentItem()->text(0), "Vypisy");
    EXPECT_TRUE(w.Nahled->isEnabled());

    // The default switched from the window moves the bold face.
    w.TreeView1->setCurrentItem(Item("Vypisy"));
    // The command works on the current item, so the selection just made decides which report
    // becomes the default. A group has one default, and "Prikazy" must lose the mark as "Vypisy"
    // gets it.
    w.ZakladniClick();
    EXPECT_TRUE(Item("Vypisy")->font(0).bold());
    EXPECT_FALSE(Item("Prikazy")->font(0).bold());
    // The command is a toggle: on the report that is now the default, its text offers to take the
    // mark off.
    EXPECT_EQ(w.acZakladni->text(), "Zrušit označení sestavy jako základní");
}

// Every title of the tree shows whole, also a long one two groups deep, a
// default one in bold, each beside its icon, also in the window at its least
// width (as a small screen gives it).
TEST_F(ReportManager, TheTreeShowsEveryTitleWhole)
{
    // Two long titles, one of them the bold default whose glyphs are usually wider, and a short
    // one to compare with.
    Write("Ucetnictvi/Banka/02SS@Vývoj příjmů a výdajů podle měsíců.txt");
    Write("Ucetnictvi/Banka/03SS@#@Přehled druhů podle typu skupiny a měsíců.txt");
    Write("Ucetnictvi/Banka/01SS@Vypisy.txt");
    TfmSestavy& w = Open();
    w.SubWindow()->show();
    // The least width is taken from the window's own size hint, so the test follows a later change
    // of the layout.
    w.SubWindow()->resize(w.SubWindow()->minimumSizeHint().width(), w.SubWindow()->height());
    QTreeWidget& tree = *w.TreeView1;
    tree.expandAll();
    // The resize and the new layout reach the tree only through events; without this the
    // rectangles below would be the old ones.
    QApplication::processEvents();
    // Qt's common style keeps this margin on each side of an item's text, so both the icon and the
    // name count it twice.
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    // Finds the model index of an item by climbing to its top item: a child's row is its position
    // in its parent, a top item's row its position in the tree. It is a std::function because the
    // lambda has to call itself.
    const std::function<QModelIndex(QTreeWidgetItem*)> index = [&](QTreeWidgetItem* i) {
        return i->parent() ? tree.model()->index(i->parent()->indexOfChild(i), 0, index(i->parent()))
                           : tree.model()->index(tree.indexOfTopLevelItem(i), 0);
    };
    int titles = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++titles) {
        // The name in the item's own font, after the icon, with the text's margins.
        const int icon = (*it)->icon(0).isNull() ? 0 : tree.iconSize().width() + 2 * margin;
        const int name = QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0)) + 2 * margin;
        // The item's left edge already includes the indentation of its depth. The wider of the
        // measured text and the delegate's own hint is added to it: with a left edge at 40, a text
        // of 200 and a hint of 210, the viewport must be at least 250 wide.
        EXPECT_LE(tree.visualItemRect(*it).left() + std::max(icon + name, tree.sizeHintForIndex(index(*it)).width()),
                  tree.viewport()->width())
            << (*it)->text(0).toStdString();
    }
    // Guards against a loop that passes because the tree is empty: three reports, their group and
    // its parent make five.
    EXPECT_GE(titles, 5);
    ASSERT_TRUE(Item("Vývoj příjmů a výdajů podle měsíců"));
    const QTreeWidgetItem* bold = Item("Přehled druhů podle typu skupiny a měsíců");
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->font(0).bold());
}

TEST_F(ReportManager, LeavingAReportWritesItsPrintChoicesAndNothingElse)
{
    // The leading comment, the CRLF line ends, the blank lines and the sections unrelated to
    // printing are there to show that a write leaves them as they were.
    const QString body = "; Faktury\r\n[Nastaveni]\r\nTyp=-1\r\n\r\n[Data]\r\nZdroj=Q\r\n\r\n[Q]\r\nSELECT Nazev\r\n"
                         "FROM :ORBELALS:LAdresy\r\n\r\n[Popis]\r\nSeznam\r\nadres\r\n";
    Write("Ucetnictvi/Banka/01SS@A.txt", body);
    Write("Ucetnictvi/Banka/02SS@B.txt", "[Nastaveni]\n");
    TfmSestavy& w = Open();
    w.TreeView1->setCurrentItem(Item("A"));
    // The description takes two lines in the file and is shown as one, joined with a space.
    EXPECT_EQ(w.laPopisSestavy->text(), "Seznam adres");
    w.fseKopii->setValue(3);
    w.rbJinaTiskarna->setChecked(true);
    Choose(w.cbRepTiskarny, 1);
    w.TreeView1->setCurrentItem(Item("B"));
    // The three new keys go to the end of their section, after Typ and before the blank line. The
    // whole text is compared, so any other changed byte fails.
    EXPECT_EQ(QString::fromUtf8(Read(data::ReportsDir() + "/Ucetnictvi/Banka/01SS@A.txt")),
              "; Faktury\r\n[Nastaveni]\r\nTyp=-1\r\nKopii=3\r\nPouzitVychoziTiskarnu=0\r\nTiskarna=Druha\r\n\r\n"
              "[Data]\r\nZdroj=Q\r\n\r\n[Q]\r\nSELECT Nazev\r\nFROM :ORBELALS:LAdresy\r\n\r\n[Popis]\r\nSeznam\r\n"
              "adres\r\n");
    // Coming back shows them; the default printer empties the name.
    w.TreeView1->setCurrentItem(Item("A"));
    EXPECT_EQ(w.fseKopii->value(), 3);
    EXPECT_TRUE(w.rbJinaTiskarna->isChecked());
    EXPECT_EQ(w.cbRepTiskarny->currentText(), "Druha");
    // The default printer and a named one exclude each other, so the list loses its selection and
    // the name is stored empty.
    w.rbVychoziTiskarna->setChecked(true);
    EXPECT_EQ(w.cbRepTiskarny->currentIndex(), -1);
    w.TreeView1->setCurrentItem(Item("B"));
    // A was written a second time when the selection moved to B; the query lines must have
    // survived that write too.
    const reports::TDefinitionFile a(data::ReportsDir() + "/Ucetnictvi/Banka/01SS@A.txt");
    EXPECT_EQ(a.ReadString("Nastaveni", "PouzitVychoziTiskarnu"), "1");
    EXPECT_EQ(a.ReadString("Nastaveni", "Tiskarna"), "");
    EXPECT_EQ(a.ReadRawSection("Q"), QStringList({"SELECT Nazev", "FROM :ORBELALS:LAdresy"}));
}

TEST_F(ReportManager, AReportDeletedElsewhereIsNotWrittenBackAndAFailedWriteIsShown)
{
    const QString a = data::ReportsDir() + "/Ucetnictvi/Banka/01SS@A.txt";
    Write("Ucetnictvi/Banka/01SS@A.txt", "[Nastaveni]\nKopii=2\n");
    Write("Ucetnictvi/Banka/02SS@B.txt", "[Nastaveni]\n");
    Write("Ucetnictvi/Banka/03SS@C.txt", "[Nastaveni]\n");
    TfmSestavy& w = Open();
    // Another station deletes the report shown: leaving it unchanged writes nothing.
    w.TreeView1->setCurrentItem(Item("A"));
    // The file goes while the tree still holds its item, so the report can be left now and
    // selected again later.
    QFile::remove(a);
    w.TreeView1->setCurrentItem(Item("B"));
    EXPECT_FALSE(QFile::exists(a));
    // A choice changed on a report gone cannot be kept: the user is told, nothing is created.
    w.TreeView1->setCurrentItem(Item("A"));
    w.fseKopii->setValue(5);
    // The message comes from inside setCurrentItem(), so it has to be expected before the
    // selection moves.
    boxes.Expect(ui::IDOK, QString("Soubor %1 neexistuje.").arg(QDir::toNativeSeparators(a)));
    w.TreeView1->setCurrentItem(Item("C"));
    EXPECT_TRUE(boxes.Verify()) << boxes.Report().toStdString();
    EXPECT_FALSE(QFile::exists(a));
    // Unchanged choices leave the file as it is.
    const QString bPath = data::ReportsDir() + "/Ucetnictvi/Banka/02SS@B.txt";
    const QByteArray b = Read(bPath);
    // The time is compared besides the content, because rewriting the same bytes would leave the
    // content equal.
    const QDateTime written = QFileInfo(bPath).lastModified();
    w.TreeView1->setCurrentItem(Item("B"));
    w.TreeView1->setCurrentItem(Item("C"));
    EXPECT_EQ(Read(bPath), b);
    EXPECT_EQ(QFileInfo(bPath).lastModified(), written);
}

TEST_F(ReportManager, ThePeriodFieldsCompleteATypedDateAndKeepIt)
{
    // The fixed day supplies the year the user leaves out: "30.6." becomes 30.6.2026. The
    // two-digit year of "1.4.26" is completed as well.
    lib::SetClock([] { return QDateTime(QDate(2026, 8, 20), QTime(9, 0)); });
    TfmSestavy& w = Open();
    area.show();
    area.activateWindow();
    // Focus changes and typed keys reach the fields reliably only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    } cases[] = {{w.DatumOd, "1.4.26", "1.4.2026"}, {w.DatumDo, "30.6.", "30.6.2026"}};
    for (const auto& c : cases) {
        c.edit->setFocus();
        // Typing then replaces the date already in the field instead of adding to it.
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.typed);
        // Tab takes the focus away, and by then the typed date must be complete.
        QTest::keyClick(c.edit, Qt::Key_Tab);
        EXPECT_EQ(c.edit->text(), c.shown);
    }
    QString from, to;
    // The dates must also reach the program's shared options, in the completed form and not as
    // typed.
    shell::MainOptions.GetPrintRange(from, to);
    EXPECT_EQ(from, "1.4.2026");
    EXPECT_EQ(to, "30.6.2026");
    // The clock is shared by the whole program, so the fixed time must not reach the tests that
    // follow.
    lib::SetClock({});
}

TEST_F(ReportManager, ThePrinterPageWritesEachChangeAtOnceAndNothingWhileLoading)
{
    // The second printer gets values of its own before the window opens, so that choosing it later
    // shows whether they are loaded.
    PrinterSetting("Druha", "Top", "7");
    PrinterSetting("Druha", "MensiFormat", "1");
    const QString before = SystemIni();
    TfmSestavy& w = Open();
    // Filling the fields changes their values just as a user would; the file must stay the same to
    // the byte.
    EXPECT_EQ(SystemIni(), before);
    EXPECT_EQ(w.cbTiskarny->currentText(), "Laser");
    EXPECT_TRUE(w.rbStred->isChecked());   // the page's own default

    const struct {
        const char* name;
        std::function<void()> change;
        const char* key;
        const char* value;
    } changes[] = {
        {"top", [&] { w.HorniOkraj->setValue(5); }, "Top", "5"},
        {"right", [&] { w.PravyOkraj->setValue(12); }, "Right", "12"},
        {"copies", [&] { w.OvladacUmiKopie->setChecked(false); }, "UmiKopie", "0"},
        {"bottom left", [&] { w.rbDolu->setChecked(true); }, "MensiFormat", "3"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        // The file is read again after each change, so the value must be on disk at once, without
        // leaving the page or closing the window.
        const ini::TIniFile ini(data::SystemIniFile());
        EXPECT_EQ(ini.ReadString("Tiskarna Laser", c.key), c.value);
    }

    Choose(w.cbTiskarny, 1);
    EXPECT_EQ(shell::MainOptions.PrinterName(), "Druha");
    EXPECT_EQ(w.HorniOkraj->value(), 7);
    EXPECT_TRUE(w.rbNahoru->isChecked());
    const ini::TIniFile ini(data::SystemIniFile());
    // No row above changes the bottom margin, so this covers a value the user did not touch.
    EXPECT_EQ(ini.ReadString("Tiskarna Laser", "Bottom"), "10");
    // Loading the second printer must not store fields halfway: Laser's 5 would then replace this
    // 7.
    EXPECT_EQ(ini.ReadString("Tiskarna Druha", "Top"), "7");
    EXPECT_EQ(shell::TMainOptions::ReadPrinterSettings("Laser").MensiFormat, 3);

    // The properties dialog of the chosen printer runs through the modal runner.
    modal.Expect([](QDialog& d) { d.reject(); });
    w.btVlastnosti->click();
}

TEST_F(ReportManager, WithoutPrintersTheListHoldsTheMessageAlone)
{
    // The list is emptied before Open(), because the window fills its printer boxes when it is
    // created.
    printers.clear();
    Write("Ucetnictvi/Banka/01SS@A.txt", "[Nastaveni]\n");
    TfmSestavy& w = Open();
    ASSERT_EQ(w.cbTiskarny->count(), 1);
    EXPECT_EQ(w.cbTiskarny->itemText(0), TfmSestavy::NoPrinterText());
    EXPECT_EQ(w.cbRepTiskarny->count(), 0);
    EXPECT_FALSE(w.btVlastnosti->isEnabled());
    w.HorniOkraj->setValue(3);
    // The file may not exist at all; the first half of the condition keeps SystemIni() from
    // reading it then.
    EXPECT_FALSE(QFile::exists(data::SystemIniFile()) && SystemIni().contains("Tiskarna"));
    w.TreeView1->setCurrentItem(Item("A"));
    EXPECT_FALSE(w.rbJinaTiskarna->isEnabled());
}

// --- the envelope dialog ------------------------------------------------------------------------

class EnvelopeDialog : public ReportManager {
protected:
    QString Stored(const QString& key) const
    {
        const ini::TIniFile ini(data::UserIniFile());
        return ini.ReadString("Obalky", key, "<none>");
    }
};

TEST_F(EnvelopeDialog, ValuesOfTheUserComeAndGoWhicheverButtonCloses)
{
    // Addresses are brought to exactly five lines: two are filled up with empty ones, and of seven
    // the last two are dropped. The ordinary kind is stored as an empty string, another kind by
    // its text. "Balík" must stay the last row, as the end of the test reads it back.
    const struct {
        const char* name;
        QString druh;             // typed or chosen
        QString address;
        const char* button;
        int result;
        QString storedDruh;
        QStringList storedLines;
    } cases[] = {
        {"recommended, OK", "Doporučeně", "Firma\nUlice 1", "btOK", ui::IDOK, "Doporučeně",
         {"Firma", "Ulice 1", "", "", ""}},
        {"ordinary, edit", "Obyčejný", "a\nb\nc\nd\ne\nf\ng", "btUpravit", ui::IDYES, "", {"a", "b", "c", "d", "e"}},
        {"own kind, cancel", "Balík", "", "tbStorno", ui::IDCANCEL, "Balík", {"", "", "", "", ""}},
    };
    // A new user: empty texts, the first kind, five empty lines.
    modal.Expect(
        [](QDialog& d) {
            auto& w = dynamic_cast<reports::TfmVlastnostiObalky&>(d);
            EXPECT_EQ(w.Nadpis->text(), "");
            EXPECT_EQ(w.Text->text(), "");
            EXPECT_EQ(w.Druh->currentText(), "Obyčejný");
            // Five empty lines are joined by four line ends.
            EXPECT_EQ(w.meZpatecniAdresa->toPlainText(), "\n\n\n\n");
            w.tbStorno->click();
        },
        "fmVlastnostiObalky");
    EXPECT_EQ(reports::ShowVlastnostiObalky(), ui::IDCANCEL);
    EXPECT_EQ(Stored("Druh"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modal.Expect([&c](QDialog& d) {
            auto& w = dynamic_cast<reports::TfmVlastnostiObalky&>(d);
            w.Nadpis->setText(QString("Nadpis ") + c.name);
            w.Text->setText("Dole");
            // "Balík" stands for a kind the user types himself, so the box has to take a text
            // outside its list.
            w.Druh->setCurrentText(c.druh);
            w.meZpatecniAdresa->setPlainText(c.address);
            w.findChild<QPushButton*>(c.button)->click();
        });
        EXPECT_EQ(reports::ShowVlastnostiObalky(), c.result);
        EXPECT_EQ(Stored("Nadpis"), QString("Nadpis ") + c.name);
        EXPECT_EQ(Stored("Text"), "Dole");
        EXPECT_EQ(Stored("Druh"), c.storedDruh);
        QStringList lines;
        for (int i = 1; i <= 5; ++i)
            lines << Stored(QString("ZpAdresaR%1").arg(i));
        EXPECT_EQ(lines, c.storedLines);
        // A sixth line must not be stored even when the address has seven.
        EXPECT_EQ(Stored("ZpAdresaR6"), "<none>");
    }
    // What was stored comes back.
    modal.Expect([](QDialog& d) {
        auto& w = dynamic_cast<reports::TfmVlastnostiObalky&>(d);
        EXPECT_EQ(w.Druh->currentText(), "Balík");
        EXPECT_EQ(w.meZpatecniAdresa->toPlainText(), "\n\n\n\n");
        w.btOK->click();
    });
    reports::ShowVlastnostiObalky();
}

TEST_F(EnvelopeDialog, OnlyEditGoesOnToTheDesigner)
{
    Write("Adresar/Obalky/01SS@Obalka DL.txt", "[Nastaveni]\n");
    TfmSestavy& w = Open();
    w.TreeView1->setCurrentItem(Item("Obalka DL"));
    // The dialog opens before the designer for each button. The count is taken over all three
    // rounds, so a designer opened after OK or cancel would raise it above one.
    for (const char* button : {"btOK", "tbStorno", "btUpravit"}) {
        SCOPED_TRACE(button);
        modal.Expect([button](QDialog& d) { d.findChild<QPushButton*>(button)->click(); }, "fmVlastnostiObalky");
        w.UpravitClick();
    }
    EXPECT_EQ(dialog->Calls.filter("Design").size(), 1);
}

} // namespace
} // namespace orbela::test
