/*
 * Builds the data behind the agenda windows and the small windows that show it, and tears both
 * down again for each test. SetUp() goes from the data root through session, tables, notification
 * hubs and dictionary to the main window, and each step needs those before it. The windows do not
 * know the fixture: they reach its dispatcher and hubs through static members of TTestAgenda,
 * which SetUp() fills and TearDown() clears. A test then opens windows with OpenWindow(), or lets
 * a window open another by class name through the dispatcher, and works them with simulated keys.
 */
#pragma once
// The stage of the agenda window tests: the main window shown over a data root
// with the global data module (its field dictionary in "GZFields.DB"), and a
// database of small tables the test windows show:
//
//   "Polozky.DB"  items (Cislo, Nazev, Misto, Castka, Datum, Plati, Pozn, Kod)
//   "Kody.DB"     the code list of Kod (Kod, Nazev): K0 … K4
//   "Klice.DB"    a table keyed by "Klic" (Klic, Nazev, Castka, Datum, Doklad,
//                 DoklRada)
//   "Rady.DB"     document series (Rada, CaDoklad)
//
// Windows: TfmPolozky (items, a detail of data edits for Nazev, Castka and Kod),
// TfmKody (the code list, grid only), TfmKlice (the "Klic" table) and
// TfmLDoklRady (the series). The dictionary names TfmKody as the code list of
// Polozky.Kod and Klice.Kod, TfmKlice as that of Kody.Nazev and TfmLDoklRady
// as that of Klice.Doklad; the fixture's opener knows these classes only.

#include "ShellUiFixture.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "data/modules/ModuleSeams.h"
#include "data/notify/NotifyEvents.h"
#include "data/paths/Paths.h"
#include "data/schema/DataSetup.h"
#include "lib/support/DataControlsData.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FLabel.h"
#include "lib/table/FFieldsInfo.h"
#include "lib/table/FTable.h"
#include "lib/table/MarkedRows.h"
#include "lib/table/ui/FDBGrid.h"
#include "lib/sys/FSysUtils.h"
#include "lib/sys/ui/FSysFocus.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableDefs.h"
#include "shell/forms/FormClass.h"
#include "shell/ui/TfmAbsDb.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

namespace orbela::test {

// A small agenda window over one data source of the fixture.
class TTestAgenda : public shell::TfmAbsDb {
    Q_OBJECT
public:
    // Builds the detail part: a label and a data edit for each field name, in the order given.
    // Tests address the edits by that order, so edits[0] is the first name in the list. The window
    // keeps a reference to the data source, which must therefore outlive it.
    TTestAgenda(const QString& name, db::TDataSource& source, const QStringList& detailFields = {},
                int defaultMode = shell::vmSplit)
        : source_(source), defaultMode_(defaultMode)
    {
        setObjectName(name);
        // Drops the first two letters of the name, so "fmPolozky" gets the title "Polozky", which
        // the report tests expect.
        setWindowTitle(name.mid(2));
        DefaultSplit = 120;
        QWidget* content = ScrollBox1->widget();
        int y = 4;
        for (const QString& f : detailFields) {
            auto* l = new lib::TFLabel(content);
            l->setObjectName("la" + f);
            l->SetCaption(f);
            auto* e = new lib::TFDBEdit(content);
            e->setObjectName("ed" + f);
            e->SetDataSource(&source);
            e->SetDataField(f);
            e->setGeometry(88, y, 160, 22);
            l->SetFocusControl(e);
            l->move(4, y + 2);
            // Rows are 26 pixels apart, so three fields stand at 4, 30 and 56.
            y += 26;
            edits << e;
            labels << l;
        }
    }
    void FormCreate() override
    {
        // The data source is connected to the window, its field information and the grid before
        // the base class runs its own FormCreate(), so the base finds them in place.
        DataSources.AddDataSource(&source_);
        fiMaster->SetDataSource(&source_);
        FDBGrid1->SetDataSource(&source_);
        FDBGrid1->SetFieldsInfo(fiMaster);
        TfmAbsDb::FormCreate();
        // Only a source with a registered hub gets hooks. A data source that a test makes for
        // itself has none, and its window works without them.
        if (auto it = hubs.find(&source_); it != hubs.end())
            AddHooks(*it->second);
    }
    int DefaultViewMode() const override { return defaultMode_; }
    // The test's dispatcher stands for the program's, which knows none of the test windows.
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override
    {
        // Without an opener the result is null, and wasOpen and known keep the values the caller
        // gave them.
        return opener ? opener(className, wasOpen, known, open) : nullptr;
    }
    using TOpener = std::function<shell::TfmAbs*(const QString&, bool&, bool&, bool)>;
    // Static, because windows are also created by code that knows nothing of the fixture. The
    // function captures the fixture, so it is valid between SetUp() and TearDown().
    static inline TOpener opener;
    void StateChange(db::TDataSource& sender) override
    {
        // The entry is written before the base class reacts, so the log keeps the order in which
        // notices arrive even if the reaction causes further ones.
        log << "state " + Name();
        TfmAbsDb::StateChange(sender);
    }
    void AfterScroll(db::TDataSet& dataSet) override
    {
        log << "scroll " + Name();
        TfmAbsDb::AfterScroll(dataSet);
    }
    QList<lib::TFDBEdit*> edits;
    QList<lib::TFLabel*> labels;
    // Shared by all test windows, so entries carry the window's name. It is emptied in TearDown().
    static inline QStringList log;
    // The notification hubs of the data sources, as the data modules keep them.
    static inline std::map<db::TDataSource*, data::TNotifyEvents*> hubs;

private:
    db::TDataSource& source_;
    int defaultMode_;
};

// The order of the fields is part of the tests: edits[0] is Nazev, edits[1] Castka and edits[2]
// Kod. Open() finds the class by its name in capitals.
class TfmPolozky : public TTestAgenda {
    Q_OBJECT
public:
    explicit TfmPolozky(db::TDataSource& s) : TTestAgenda("fmPolozky", s, {"Nazev", "Castka", "Kod"}) {}
};
class TfmKody : public TTestAgenda {
    Q_OBJECT
public:
    explicit TfmKody(db::TDataSource& s) : TTestAgenda("fmKody", s, {}, shell::vmGrid) {}
};
class TfmKlice : public TTestAgenda {
    Q_OBJECT
public:
    explicit TfmKlice(db::TDataSource& s) : TTestAgenda("fmKlice", s, {"Nazev", "Doklad"}) {}
};
class TfmLDoklRady : public TTestAgenda {
    Q_OBJECT
public:
    explicit TfmLDoklRady(db::TDataSource& s) : TTestAgenda("fmLDoklRady", s, {}, shell::vmGrid) {}
};

// Owns the session, the global data module, the database, the tables and the hubs for one test.
// Everything is built anew for each test, so records changed or deleted by one do not reach the
// next.
class AgendaFixture : public ShellUiTest {
protected:
    void SetUp() override
    {
        ShellUiTest::SetUp();
        // The user reads the books: the windows named like theirs open.
        savedRights_ = shell::CurrentUser.RightsText();
        shell::CurrentUser.SetRight(7, true);
        sys::SetApplicationTitle("Orbela");
        data::ResetModuleSeams();
        const QString root = tmp.file("root");
        data::SetSessionNetDir(root);
        data::SessionOpened = true;
        QString error;
        // The data root has to exist before the global data module is created, since the
        // dictionary table the module works with lies there.
        ASSERT_TRUE(schema::SetupDataRoot(root, &error)) << error.toStdString();
        session = std::make_unique<db::TSession>(tmp.file("main.sqlite"));
        dmG = data::CreateDataModule<data::TdmG>(*session);
        QDir(tmp.path()).mkpath("agendy");
        database = std::make_unique<db::TDatabase>(*session, "OrbelaA", tmp.file("agendy"));
        lib::test::TDataControlsData::CreateTables(*database);
        db::TTableDef k;
        k.TableName = "Klice.DB";
        k.FieldDefs.Add("Klic", db::TFieldType::ftInteger, 0, true);
        k.FieldDefs.Add("Nazev", db::TFieldType::ftString, 30);
        k.FieldDefs.Add("Castka", db::TFieldType::ftFloat);
        k.FieldDefs.Add("Datum", db::TFieldType::ftDate);
        k.FieldDefs.Add("Doklad", db::TFieldType::ftString, 10);
        k.FieldDefs.Add("DoklRada", db::TFieldType::ftString, 5);
        // Used with the dictionary row that names TfmNeznamy, a class Open() does not know, to
        // cover a code list without a window.
        k.FieldDefs.Add("Kod", db::TFieldType::ftString, 10);
        k.IndexDefs.Add("", "Klic", db::ixPrimary);
        db::CreateTable(*database, k);
        db::TTableDef r;
        r.TableName = "Rady.DB";
        r.FieldDefs.Add("Rada", db::TFieldType::ftString, 5, true);
        r.FieldDefs.Add("CaDoklad", db::TFieldType::ftString, 10);
        r.IndexDefs.Add("", "Rada", db::ixPrimary);
        db::CreateTable(*database, r);
        // Generates 20 items. The tests count on this number, for example 19 after one deletion or
        // 5 with the filter "Cislo>15".
        lib::test::TDataControlsData::Generate(*session, *database, 20);

        items = &Table("Polozky.DB", dsItems);
        codes = &Table("Kody.DB", dsCodes);
        klice = &Table("Klice.DB", dsKlice);
        rady = &Table("Rady.DB", dsRady);
        for (int i = 1; i <= 3; ++i) {
            klice->Append();
            klice->FieldByName("Klic").SetAsInteger(i);
            klice->FieldByName("Nazev").SetAsString(QStringLiteral("Klíč %1").arg(i));
            // Only the second row belongs to a document series, "PV"; rows 1 and 3 have none, so
            // both situations are at hand.
            klice->FieldByName("DoklRada").SetAsString(i == 2 ? "PV" : "");
            klice->Post();
        }
        for (auto [rada, next] : {std::pair{"PP", "PP0007"}, std::pair{"PV", "PV0042"}}) {
            rady->Append();
            rady->FieldByName("Rada").SetAsString(rada);
            rady->FieldByName("CaDoklad").SetAsString(next);
            rady->Post();
        }
        for (db::TDataSource* ds : {&dsItems, &dsCodes, &dsKlice, &dsRady}) {
            // Each hub is held by its own pointer, so its address stays the same while the list
            // grows and the map may keep it.
            notify.push_back(std::make_unique<data::TNotifyEvents>(*ds));
            TTestAgenda::hubs[ds] = notify.back().get();
        }
        // Appending has left the cursors on the last records, so all four tables go back to their
        // first.
        items->First();
        codes->First();
        klice->First();
        rady->First();

        AddDictionary("Polozky.DB", "Kod", "TfmKody", "Kod", "Kód položky");
        AddDictionary("Polozky.DB", "Nazev", "", "", "Název položky");
        AddDictionary("Polozky.DB", "Misto", "", "", "Místo", true);
        AddDictionary("Kody.DB", "Nazev", "TfmKlice", "Nazev", "Název kódu");
        AddDictionary("Klice.DB", "Doklad", "TfmLDoklRady", "Rada", "Doklad");
        AddDictionary("Klice.DB", "Kod", "TfmNeznamy", "Kod", "Kód bez okna");
        // Every other field shown by the dictionary, with its name as its hint.
        for (lib::TFTable* t : {items, codes, klice, rady})
            for (int i = 0; i < t->FieldCount(); ++i) {
                bool readOnly = false;
                QString hint;
                // Fields that already have a row above are skipped, so the loop fills the gaps
                // without adding a second row for the same field.
                if (!dmG->GetFieldInfo(t->Fields(i), readOnly, hint))
                    AddDictionary(t->TableName(), t->Fields(i).FieldName(), "", "", t->Fields(i).FieldName());
            }

        TTestAgenda::opener = [this](const QString& cls, bool& wasOpen, bool& known, bool open) -> shell::TfmAbs* {
            return Open(cls, wasOpen, known, open);
        };
        iniFile = data::UserIniFile();
        // The main window comes after the data, the dictionary and the opener, so a window opened
        // from it finds all of them ready.
        CreateMain();
        shell::fmMain->activateWindow();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The windows go first, as they refer to the data sources and hubs released below.
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            f->Free();
        QApplication::processEvents();
        shell::CurrentUser.SetRightsText(savedRights_);
        TTestAgenda::opener = nullptr;
        // Assigning an empty set of services drops the functions tests have installed, which may
        // capture a test object about to be destroyed.
        shell::DataWindowServices() = {};
        shell::MainOptions.PickActive = shell::MainOptions.PickStarting = shell::MainOptions.PickReturning = false;
        shell::MsgSource() = {};
        shell::MsgWindowHooks() = {};
        TTestAgenda::log.clear();
        TTestAgenda::hubs.clear();
        // From here on each object is released before the one it uses: hubs, tables, database,
        // data module and last the session.
        notify.clear();
        tables.clear();
        database.reset();
        dmG.reset();
        session.reset();
        data::ResetModuleSeams();
        ShellUiTest::TearDown();
    }

    // Opens a table, connects it to the source and keeps it until TearDown(). The reference stays
    // valid when more tables are added, because the list holds pointers and not the tables
    // themselves.
    lib::TFTable& Table(const QString& name, db::TDataSource& source)
    {
        auto t = std::make_unique<lib::TFTable>(*session);
        t->SetDatabase(database.get());
        t->SetTableName(name);
        t->Name = "ta" + db::TableBaseName(name);
        // With both confirmations off, posting and deleting ask nothing, so tests need not script
        // a message box for them.
        t->ConfirmUsrPost = false;
        t->ConfirmUsrDelete = false;
        t->Open();
        source.SetDataSet(t.get());
        tables.push_back(std::move(t));
        return *tables.back();
    }

    void AddDictionary(const QString& table, const QString& field, const QString& lkForm, const QString& lkFields,
                       const QString& hint, bool readOnly = false)
    {
        auto& f = dmG->Table("taFields");
        f.ConfirmUsrPost = false;
        f.Append();
        f.FieldByName("Table").SetAsString(table);
        f.FieldByName("Field").SetAsString(field);
        f.FieldByName("DisplayLabel").SetAsString(hint);
        // A field without a code list whose hint equals its name keeps the bare name, such as
        // "Cislo". Other rows get a suffix, so "Název položky" becomes "Název položky - nápověda"
        // and can be told from the label.
        f.FieldByName("ShortHint").SetAsString(lkForm.isEmpty() && hint == field ? hint : hint + " - nápověda");
        f.FieldByName("Visible").SetAsBoolean(true);
        f.FieldByName("ReadOnly").SetAsBoolean(readOnly);
        f.FieldByName("LKForm").SetAsString(lkForm);
        f.FieldByName("LKFields").SetAsString(lkFields);
        f.Post();
    }

    // Changes the dictionary row of a field.
    void ChangeDictionary(const QString& table, const QString& field, const std::function<void(db::TDataSet&)>& change)
    {
        auto& f = dmG->Table("taFields");
        f.ConfirmUsrPost = false;
        // The row must exist. If it does not, the assertion fails and leaves this method, but not
        // the test that called it.
        ASSERT_TRUE(f.Locate("Table;Field", QVariantList{table, field}));
        f.Edit();
        // The record is in edit state while change runs, so the function just sets fields; Post()
        // below stores them.
        change(f);
        f.Post();
    }

    // The fixture's dispatcher of windows by class name.
    shell::TfmAbs* Open(const QString& cls, bool& wasOpen, bool& known, bool open)
    {
        // Class names are compared in capitals, so the spelling in the dictionary may differ in
        // case.
        const QString c = cls.toUpper();
        std::map<QString, std::function<shell::TfmAbsDb*()>> makers = {
            {"TFMKODY", [this] { return shell::CreateForm<TfmKody>(dsCodes); }},
            {"TFMKLICE", [this] { return shell::CreateForm<TfmKlice>(dsKlice); }},
            {"TFMLDOKLRADY", [this] { return shell::CreateForm<TfmLDoklRady>(dsRady); }},
            {"TFMPOLOZKY", [this] { return shell::CreateForm<TfmPolozky>(dsItems); }},
        };
        auto it = makers.find(c);
        known = it != makers.end();
        wasOpen = false;
        if (!known)
            return nullptr;
        // Closed windows may still be in the list, so one without a subwindow or with a hidden one
        // does not count as open.
        shell::TfmAbsMdiData* found = nullptr;
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            if (f->ClassName().toUpper() == c && f->SubWindow() && !f->SubWindow()->isHidden())
                found = f;
        wasOpen = found != nullptr;
        // When only asked, it returns the open window or null, creates nothing and leaves the
        // counter alone.
        if (!open)
            return found;
        // Counts requests to open, so bringing an existing window to the front counts as well as
        // creating one.
        ++opened[c];
        if (!found) {
            found = it->second();
            found->SubWindow()->show();
        }
        found->RestoreOrBringToFront();
        return found;
    }

    template <class T>
    T* OpenWindow(db::TDataSource& source)
    {
        // Creates a new window at each call, unlike Open(), which reuses one already shown, and
        // does not count in opened.
        T* w = shell::CreateForm<T>(source);
        w->SubWindow()->show();
        w->RestoreOrBringToFront();
        QApplication::processEvents();
        return w;
    }

    // Pending events, and windows closed meanwhile freed.
    static void Flush()
    {
        QApplication::processEvents();
        // processEvents() alone can leave objects given to deleteLater() alive, so their deletion
        // is sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    shell::TfmAbs* ActiveForm() const { return shell::fmMain->ActiveMdiForm(); }

    // Keys as the user types them into the focused widget.
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key goes where the user's would go. With no focused widget the assertion fails here,
        // while the calling test goes on.
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w) << "no focus";
        QTest::keyClick(w, key, mods);
    }
    // The Enter notice a data control sends its form.
    static void EnterNotice(QWidget* form)
    {
        QEvent e(QEvent::Type(QEvent::User + 1));
        // Sent and not posted, so the form has handled the notice when this returns and the event
        // may live on the stack.
        QApplication::sendEvent(form, &e);
    }
    static void FocusGridColumn(shell::TfmAbsDb* w, const QString& field)
    {
        w->FDBGrid1->setFocus();
        // If no column shows the field, the selection stays as it was and no error is raised.
        for (int i = 0; i < w->FDBGrid1->ColumnCount(); ++i)
            if (w->FDBGrid1->ColumnField(i)->FieldName() == field)
                w->FDBGrid1->SetSelectedIndex(i);
    }

    test::TLoggedIn loggedIn;
    QString savedRights_;
    // Declared before the objects that use it. Members are destroyed in reverse order, so the
    // session goes after them even without TearDown().
    std::unique_ptr<db::TSession> session;
    std::unique_ptr<data::TdmG> dmG;
    std::unique_ptr<db::TDatabase> database;
    std::vector<std::unique_ptr<lib::TFTable>> tables;
    std::vector<std::unique_ptr<data::TNotifyEvents>> notify;
    db::TDataSource dsItems, dsCodes, dsKlice, dsRady;
    lib::TFTable* items = nullptr;
    lib::TFTable* codes = nullptr;
    lib::TFTable* klice = nullptr;
    lib::TFTable* rady = nullptr;
    // Number of open requests by class name in capitals, for example "TFMKODY".
    std::map<QString, int> opened;
};

} // namespace orbela::test
