#pragma once
// The office windows over the log book of the firm "ALFA" (single-entry,
// tracked period 2026): two vehicles, a route, two consumption types, the
// office windows registered and the main window shown with the firm open.
// The field dictionary as the installation delivers it shows the fields and
// names the code lists they are picked from (F12).

#include "agendas/ui/MainWindowHarness.h"
#include "office/rules/OfficeFixture.h"

#include "agendas/ui/SeriesTree.h"
#include "data/schema/FieldDictionary.h"
#include "office/ui/OfficeForms.h"

#include <QAction>

namespace orbela::test {

class OfficeWindowFixture : public OfficeFixture, public TMainWindowHarness {
protected:
    void SetUp() override
    {
        OfficeFixture::SetUp();
        Begin();
        office::RegisterOfficeForms();
    }
    void TearDown() override
    {
        TMainWindowHarness::TearDown();
        OfficeFixture::TearDown();
    }

    void OpenFirm()
    {
        Vehicle("V1", 1000);
        Vehicle("V2", 50);
        Trip({"V1", QDate(2026, 3, 1), 120, 1000, 9, 300});
        PragueBrno();
        Type("E");
        Type("P");
        // The dictionary as the program's installation delivers it.
        lib::TFTable& fields = dmG->Table("taFields");
        schema::CompleteFieldDictionary(*fields.Database());
        fields.Refresh();
        Show(QStringLiteral("ALFA"));
    }
    // The main menu's item of that name, chosen.
    void Menu(const char* name)
    {
        auto* item = shell::fmMain->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(item) << name;
        ASSERT_TRUE(item->isEnabled() && item->isVisible()) << name;
        item->trigger();
        TKeyDriver::Settle();
    }
    static agendas::TSeriesTree& Tree(QObject* window)
    {
        agendas::TSeriesTree* tree = agendas::TSeriesTree::Of(window);
        if (!tree)
            throw std::logic_error("the window has no tree");
        return *tree;
    }
    // The edit of a field in the active window.
    QWidget* Edit(const char* field) const
    {
        shell::TfmAbsDb* w = keys->Active();
        return w ? w->findChild<QWidget*>(QStringLiteral("fed") + QLatin1String(field)) : nullptr;
    }
};

} // namespace orbela::test
