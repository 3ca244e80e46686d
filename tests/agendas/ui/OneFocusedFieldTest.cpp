// At any moment one control looks focused: a field left for a box (the
// record's checks) and not returned to, because the box's "Opravit" chose
// another field, gives up its focused look, and its exit runs.

#include "InvoiceWindowFixture.h"

#include "lib/ctrls/ui/FFramedEdit.h"
#include "lib/sys/ui/FSysFocus.h"
#include "platform/ui/DialogService.h"
#include "shell/forms/Openers.h"

#include <QDialog>
#include <QPushButton>
#include <memory>

namespace orbela::test {
namespace {

// The check messages shown in a window of their own that takes the
// activation, as the program's box does, answered by the scripted service.
// The box stays active after the answer until the test closes it: the window
// system gives the activation back only after the program has put the focus
// on the field the check chose.
class TActiveCheckBox final : public ui::IDialogService {
public:
    explicit TActiveCheckBox(ui::IDialogService& answers) : answers_(answers), previous_(ui::SetDialogService(this)) {}
    ~TActiveCheckBox() override { ui::SetDialogService(previous_); }

    bool SelectFolder(const QString& caption, QString& folder, bool allowNetwork) override
    {
        return answers_.SelectFolder(caption, folder, allowNetwork);
    }
    QString OpenFileName(const QString& caption, const QString& folder, const QString& filter) override
    {
        return answers_.OpenFileName(caption, folder, filter);
    }
    QString SaveFileName(const QString& caption, const QString& fileName, const QString& filter) override
    {
        return answers_.SaveFileName(caption, fileName, filter);
    }
    int ShowCheckMessages(const QString& caption, const QStringList& errors, const QStringList& warnings, int& index,
                          bool& isWarning) override
    {
        box = std::make_unique<QDialog>();
        box->setWindowTitle(caption);
        auto* fix = new QPushButton(QStringLiteral("&Opravit"), box.get());
        box->show();
        QApplication::setActiveWindow(box.get());
        fix->setFocus(Qt::ActiveWindowFocusReason);
        TKeyDriver::Settle();
        focusInBox = box->isAncestorOf(QApplication::focusWidget());
        return answers_.ShowCheckMessages(caption, errors, warnings, index, isWarning);
    }
    // The box closes; the main window has the activation again.
    void Close(TKeyDriver& keys)
    {
        box.reset();
        keys.Activate();
    }

    std::unique_ptr<QDialog> box;
    bool focusInBox = false;

private:
    ui::IDialogService& answers_;
    ui::IDialogService* previous_;
};

class OneFocusedField : public InvoiceWindowFixture {
protected:
    // The window's shown edits that paint themselves as focused.
    static std::string Framed(QWidget& w)
    {
        QStringList names;
        for (lib::TFFramedEdit* e : w.findChildren<lib::TFFramedEdit*>())
            if (e->isVisibleTo(&w) && e->Frame())
                names << e->objectName();
        return names.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(OneFocusedField, AfterTheChecksBoxOnlyTheFieldItsOpravitChosePaintsAsFocused)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    Firm("P");
    shell::OpenLPrijateDokl();
    shell::TfmAbsDb* w = keys->WaitActive("TfmLPrijateDokl");
    ASSERT_TRUE(w);
    ASSERT_TRUE(agendas::TSeriesTree::Of(w)->Select(2));
    keys->Settle();
    db::TDataSet& ds = *w->FDBGrid1->DataSource()->DataSet();
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(ds.State(), db::TDataSetState::dsInsert);
    ds.FieldByName("Text").SetValue(QStringLiteral("Pokus"));
    // The Enter walk over the form (the fields get their suggested values),
    // then back to the order.
    lib::TFDBEdit* left = EditOf(*w, QStringLiteral("Objednavka"));
    lib::TFDBEdit* number = EditOf(*w, QStringLiteral("DokladS"));
    ASSERT_TRUE(left && number);
    QWidget* last = sys::NextDataControl(number, sys::fdLast);
    number->setFocus(Qt::TabFocusReason);
    keys->Settle();
    for (int i = 0; i < 80 && QApplication::focusWidget() != last; ++i)
        keys->Key(Qt::Key_Return);
    left->setFocus(Qt::TabFocusReason);
    keys->Settle();
    ASSERT_EQ(Framed(*w), left->objectName().toStdString());

    TActiveCheckBox box(dialogs);
    dialogs.ExpectCheck(ui::IDOK, 0);
    keys->Key(Qt::Key_F9);
    ASSERT_EQ(ds.State(), db::TDataSetState::dsInsert) << "the checks refused the record";
    EXPECT_TRUE(box.focusInBox) << "the box had the focus";
    box.Close(*keys);

    QWidget* chosen = QApplication::focusWidget();
    ASSERT_TRUE(chosen && w->isAncestorOf(chosen)) << "the focus is on the field the check chose";
    ASSERT_NE(chosen, left) << "the check chose another field; the case proves nothing";
    EXPECT_EQ(Framed(*w), chosen->objectName().toStdString()) << "only the chosen field looks focused";

    // Back to the field left before: it is entered anew, and the chosen one is left.
    left->setFocus(Qt::TabFocusReason);
    keys->Settle();
    EXPECT_EQ(Framed(*w), left->objectName().toStdString());
    ds.Cancel();
    EXPECT_TRUE(dialogs.Verify()) << dialogs.Report().toStdString();
}

} // namespace
} // namespace orbela::test
