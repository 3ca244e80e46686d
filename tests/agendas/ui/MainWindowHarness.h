#pragma once
// The program's main window as an agenda window test needs it: a user with
// every right logged in, the main window shown with the firm open and a key
// driver on it, the field dictionary showing every field of the windows'
// tables, and everything given back when the test ends (the windows closed,
// the registry emptied, the rights as they were).

#include "KeyDriver.h"
#include "shell/LoggedIn.h"

#include "data/global/TdmG.h"
#include "data/global/TableNames.h"
#include "ledger/rules/ReadBeside.h"
#include "platform/db/Session.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/forms/AgendaRules.h"
#include "shell/forms/FormRegistry.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TfmAbsDbNvg.h"
#include "shell/ui/TfmMain.h"
#include "shell/user/User.h"

#include <QTreeWidget>
#include <memory>

namespace orbela::test {

class TMainWindowHarness {
public:
    // The fixture's SetUp calls it after its base's.
    void Begin()
    {
        savedRights_ = shell::CurrentUser.RightsText();
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, true);
    }
    // Ends what Show began; the fixture's TearDown calls it before its base's.
    void TearDown()
    {
        CloseWindows();
        if (shell::fmMain) {
            delete shell::fmMain;
            QApplication::processEvents();
        }
        keys.reset();
        shell::SetFirma(QString());
        shell::FormRegistry().Clear();
        shell::MsgSource() = {};
        shell::MsgWindowHooks() = {};
        shell::CurrentUser.SetRightsText(savedRights_);
        EXPECT_TRUE(modal.Verify()) << modal.Report().toStdString();
    }

    // The main window shown with the firm open.
    void Show(const QString& firm)
    {
        shell::SetFirma(firm);
        shell::fmMain = new shell::TfmMain;
        shell::fmMain->resize(1000, 760);
        shell::fmMain->show();
        keys = std::make_unique<TKeyDriver>(*shell::fmMain);
        keys->Activate();
        shell::fmMain->UpdateMenus();
    }
    // The field dictionary shows every field of the tables, as the program's
    // delivered dictionary does (its rows, where the data root has them, stay).
    static void Dictionary(db::TSession& session, data::TdmG& dmG, std::initializer_list<lib::TFTable*> tables)
    {
        lib::TFTable& fields = dmG.Table("taFields");
        QStringList rows;
        QVariantList values;
        for (lib::TFTable* t : tables)
            for (int i = 0; i < t->FieldCount(); ++i) {
                rows << QStringLiteral("(?, ?, '', ?, 1)");
                values << data::TableFileName(*t) << t->Fields(i).FieldName() << t->Fields(i).FieldName();
            }
        session.ExecSQL(QStringLiteral("INSERT OR IGNORE INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel, Visible) VALUES %2")
                            .arg(ledger::StoredTableName(fields), rows.join(QLatin1Char(','))),
                        values);
        fields.Refresh();
    }
    static void CloseWindows()
    {
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            f->Free();
        TKeyDriver::Settle();
    }
    template <class T>
    static T* Window(const QString& className)
    {
        return qobject_cast<T*>(shell::FormRegistry().Instance(className));
    }
    // The texts of the tree's nodes, in order.
    static QStringList Nodes(shell::TfmAbsDbNvg& w)
    {
        QStringList texts;
        QTreeWidgetItem* root = w.twNavig->topLevelItem(0);
        if (!root)
            return texts;
        texts << root->text(0);
        for (int i = 0; i < root->childCount(); ++i)
            texts << root->child(i)->text(0);
        return texts;
    }

    test::TLoggedIn loggedIn;
    ui::TScriptedModalRunner modal;
    std::unique_ptr<TKeyDriver> keys;

private:
    QString savedRights_;
};

} // namespace orbela::test
