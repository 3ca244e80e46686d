#pragma once
// The agenda windows over the books of the firm "ALFA" (the cash and bank
// series of the ledger fixtures, and "d" of the internal documents), the
// program's agenda windows registered, the main window shown with the firm
// open, a user with every right logged in, and a key driver on the main
// window.

#include "KeyDriver.h"
#include "ledger/rebuild/RebuildFixture.h"
#include "shell/LoggedIn.h"

#include "agendas/ui/AgendaForms.h"
#include "agendas/ui/SeriesTree.h"
#include "data/forms/FormRegistry.h"
#include "data/global/TableNames.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/forms/AgendaRules.h"
#include "shell/forms/FormRegistry.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/FormCreators.h"
#include "shell/ui/TfmMain.h"
#include "shell/user/User.h"

#include <QMdiSubWindow>
#include <QTreeWidget>
#include <memory>

namespace orbela::test {

class AgendaWindowFixture : public RebuildFixture {
protected:
    void SetUp() override
    {
        RebuildFixture::SetUp();
        savedRights_ = shell::CurrentUser.RightsText();
        for (int i = 0; i < shell::TUser::kRightCount; ++i)
            shell::CurrentUser.SetRight(i, true);
        agendas::RegisterAgendaForms();
    }
    void TearDown() override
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
        RebuildFixture::TearDown();
    }

    // The firm of the type with its books, open in the shown main window.
    void OpenFirm(const QString& type = QStringLiteral("J"))
    {
        Open(type);
        Other("INSERT INTO %1.Ldoklady(Rada, Nazev, Agenda, PristiCislo, Mena, PS, Prijem, Vydej)"
              " VALUES ('d', 'Interní', 'ID', '0001', 'CZK', 0, 0, 0)");
        dmL->taDoklRady().Refresh();
        Dictionary();
        shell::SetFirma(QStringLiteral("ALFA"));
        shell::fmMain = new shell::TfmMain;
        shell::fmMain->resize(1000, 760);
        shell::fmMain->show();
        keys = std::make_unique<TKeyDriver>(*shell::fmMain);
        keys->Activate();
        shell::fmMain->UpdateMenus();
    }
    // The field dictionary shows every field of the windows' tables, as the
    // program's dictionary does.
    void Dictionary()
    {
        lib::TFTable& fields = dmG->Table("taFields");
        QStringList rows;
        QVariantList values;
        for (lib::TFTable* t : {&dmC->taDenik(), &dmC->taUzavOp(), &sys->taMsg(), &Pokl(), &Banka(), &Items(),
                                &dmL->taIntDokl()})
            for (int i = 0; i < t->FieldCount(); ++i) {
                rows << QStringLiteral("(?, ?, '', ?, 1)");
                values << data::TableFileName(*t) << t->Fields(i).FieldName() << t->Fields(i).FieldName();
            }
        session->ExecSQL(QStringLiteral("INSERT INTO %1(\"Table\", \"Field\", ProUcto, DisplayLabel, Visible) VALUES %2")
                             .arg(ledger::StoredTableName(fields), rows.join(QLatin1Char(','))),
                         values);
        fields.Refresh();
    }
    void CloseWindows()
    {
        for (shell::TfmAbsMdiData* f : shell::DataForms())
            f->Free();
        TKeyDriver::Settle();
    }
    // A journal row as a document's rules write it.
    void JournalRow(const QString& rada, const QString& cislo, const QString& agenda, const QString& druh,
                    double celkem, qint64 klic = 0)
    {
        ledger::TDenikRadek r;
        r.DoklRada = rada;
        r.DoklCislo = cislo;
        r.Klic = klic;
        r.Doklad = rada + cislo;
        r.Datum = QDate(2026, 3, 2);
        r.Agenda = agenda;
        r.Druh = druh;
        r.SmerPlatby = druh == "NA" ? "V" : "P";
        r.Sloupec = druh == "NA" ? "VY" : "PR";
        r.Celkem = celkem;
        r.Text = rada + cislo;
        ASSERT_TRUE(dmC->WriteDenikRadek(rada, cislo, klic, r));
    }
    template <class T>
    T* Window(const QString& className) const
    {
        return qobject_cast<T*>(shell::FormRegistry().Instance(className));
    }
    static agendas::TSeriesTree& Tree(QObject* window)
    {
        agendas::TSeriesTree* tree = agendas::TSeriesTree::Of(window);
        if (!tree)
            throw std::logic_error("the window has no series tree");
        return *tree;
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
    // One value read on the program's own connection.
    QVariant Scalar(const QString& sql, const QVariantList& params = {})
    {
        db::TStmt st(*session, sql);
        st.BindAll(params);
        return st.Step() ? st.Column(0) : QVariant();
    }
    double Obrat(const QString& druh) { return Num("SELECT Obrat FROM %1.Ldruhy WHERE Druh = ?", {druh}); }

    test::TLoggedIn loggedIn;
    ui::TScriptedModalRunner modal;
    std::unique_ptr<TKeyDriver> keys;

private:
    QString savedRights_;
};

} // namespace orbela::test
