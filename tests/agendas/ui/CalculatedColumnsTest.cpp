// The grids show the calculated columns of their lists over the field
// dictionary the installation delivers, which holds rows for the stored
// fields only (and hides the selection marks, except where a list shows them).

#include "InvoiceWindowFixture.h"

#include "data/schema/FieldDictionary.h"
#include "shell/forms/Openers.h"

#include <QRegularExpression>

namespace orbela::test {
namespace {

class CalculatedColumns : public InvoiceWindowFixture {
protected:
    // The dictionary as a fresh installation delivers it.
    void DeliveredDictionary()
    {
        lib::TFTable& fields = dmG->Table("taFields");
        session->ExecSQL(QStringLiteral("DELETE FROM %1").arg(ledger::StoredTableName(fields)));
        schema::CompleteFieldDictionary(*fields.Database());
        fields.Refresh();
    }
    // The window opened as its menu item opens it.
    static shell::TfmAbsDb* Open(const char* window, bool (*open)())
    {
        open();
        TKeyDriver::Settle();
        return dynamic_cast<shell::TfmAbsDb*>(shell::FormRegistry().Instance(QLatin1String(window)));
    }
    static bool Shows(lib::TFDBGrid& grid, const QString& field)
    {
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (grid.ColumnField(c) && grid.ColumnField(c)->FieldName() == field && !grid.isColumnHidden(c))
                return true;
        return false;
    }
};

TEST_F(CalculatedColumns, EachGridShowsTheCalculatedColumnsOfItsList)
{
    Firm("J");
    DeliveredDictionary();
    struct Case {
        const char* window;
        bool (*open)();
        bool items; // the invoice's items grid, else the window's list
        QStringList columns;
    };
    const Case cases[] = {
        {"TfmLVydaneDokl", shell::OpenLVydaneDokl, true, {"Text", "JednCena", "CaCelkem", "ZkrDPH"}},
        {"TfmLPrijateDokl", shell::OpenLPrijateDokl, true, {"Text", "JednCena", "CaCelkem", "ZkrDPH"}},
        {"TfmGKalendar", shell::OpenGKalendar, false, {"Datum", "CaNazevDne", "Jmeno"}},
        {"TfmCDenik", shell::OpenCDenik, false, {"Doklad", "Firma", "CaNazevFirmy"}},
        {"TfmCUzavOp", shell::OpenCUzavOp, false, {"Doklad", "Zmeneno", "Vyber"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        shell::TfmAbsDb* w = Open(c.window, c.open);
        ASSERT_TRUE(w);
        lib::TFDBGrid* grid = w->FDBGrid1;
        if (c.items) {
            auto* invoices = dynamic_cast<agendas::TInvoiceWindow*>(w);
            ASSERT_TRUE(invoices);
            grid = invoices->Tabs->FDBGrid2;
        }
        for (const QString& column : c.columns)
            EXPECT_TRUE(Shows(*grid, column)) << column.toStdString();
        w->Free();
        TKeyDriver::Settle();
    }
}

// Every list titles its columns with the dictionary's or the program's Czech
// labels — the invoice windows' own tables and the calculated columns as well
// as the modules' stored fields — never with an internal name such as
// "CaSmerPlatbyNazev" or "DoklSRada".
TEST_F(CalculatedColumns, EveryListTitlesItsColumnsInCzech)
{
    Firm("J");
    DeliveredDictionary();
    dmG->ApplyMetadata(*dmG); // as the program does at start and when the firm opens
    dmG->ApplyMetadataAll();
    const QRegularExpression internal(QStringLiteral("^\\S*[a-z][A-Z]\\S*$"));
    struct Case {
        const char* window;
        bool (*open)();
    };
    const Case cases[] = {
        {"TfmLVydaneDokl", shell::OpenLVydaneDokl}, {"TfmLPrijateDokl", shell::OpenLPrijateDokl},
        {"TfmLPokladna", shell::OpenLPokladna},     {"TfmLBanka", shell::OpenLBanka},
        {"TfmLIntDokl", shell::OpenLIntDokl},       {"TfmLPZ", shell::OpenLPZ},
        {"TfmLAdresy", shell::OpenLAdresy},         {"TfmLCenik", shell::OpenLCenik},
        {"TfmLDruhy", shell::OpenLDruhy},           {"TfmCDenik", shell::OpenCDenik},
        {"TfmGKalendar", shell::OpenGKalendar},     {"TfmCUzavOp", shell::OpenCUzavOp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        shell::TfmAbsDb* w = Open(c.window, c.open);
        ASSERT_TRUE(w);
        std::vector<lib::TFDBGrid*> grids{w->FDBGrid1};
        if (auto* invoices = dynamic_cast<agendas::TInvoiceWindow*>(w))
            grids.push_back(invoices->Tabs->FDBGrid2);
        for (lib::TFDBGrid* grid : grids)
            for (int col = 0; col < grid->ColumnCount(); ++col)
                if (grid->ColumnField(col) && !grid->isColumnHidden(col)) {
                    EXPECT_FALSE(internal.match(grid->ColumnTitle(col)).hasMatch())
                        << grid->ColumnTitle(col).toStdString();
                }
        w->Free();
        TKeyDriver::Settle();
    }
}

// One field name means the document's own designation in the receivables and
// invoices ("Doklad", its series and number) and the paid document in the
// payments ("Hrazený doklad"): each list titles it by what it holds there, and
// the status bar's hint of the invoice's "Doklad" says the same.
TEST_F(CalculatedColumns, AListTitlesTheDocumentsOwnDesignationApartFromThePaidDocument)
{
    Firm("J");
    DeliveredDictionary();
    dmG->ApplyMetadata(*dmG);
    dmG->ApplyMetadataAll();
    // The list's title of the field; a field the list shows no column of by
    // default, the title its column takes when the user adds it.
    const auto title = [](lib::TFDBGrid& grid, const char* field) {
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (grid.ColumnField(c) && grid.ColumnField(c)->FieldName() == QLatin1String(field))
                return grid.ColumnTitle(c);
        db::TDataSet* ds = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
        db::TField* f = ds ? ds->FindField(QLatin1String(field)) : nullptr;
        return f ? f->DisplayLabel() : QStringLiteral("(no field)");
    };
    const QStringList own{"Doklad", "Řada dokladu", "Číslo dokladu"};
    struct Case {
        const char* window;
        bool (*open)();
        QStringList titles; // of DokladS, DoklSRada, DoklSCislo
    };
    const Case cases[] = {
        {"TfmLVydaneDokl", shell::OpenLVydaneDokl, own},
        {"TfmLPrijateDokl", shell::OpenLPrijateDokl, own},
        {"TfmLPZ", shell::OpenLPZ, own},
        {"TfmLPokladna", shell::OpenLPokladna, {"Hrazený doklad", "Řada hrazeného dokladu", "Číslo hrazeného dokladu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        shell::TfmAbsDb* w = Open(c.window, c.open);
        ASSERT_TRUE(w);
        const QStringList titles{title(*w->FDBGrid1, "DokladS"), title(*w->FDBGrid1, "DoklSRada"),
                                 title(*w->FDBGrid1, "DoklSCislo")};
        EXPECT_EQ(titles, c.titles);
        if (dynamic_cast<agendas::TInvoiceWindow*>(w)) {
            keys->Focus("fedDokladS");
            w->ShowFieldHint();
            EXPECT_EQ(w->StatusBar1->Text(2), "Doklad");
        }
        w->Free();
        TKeyDriver::Settle();
    }
}

} // namespace
} // namespace orbela::test
