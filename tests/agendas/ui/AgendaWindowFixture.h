#pragma once
// The agenda windows over the books of the firm "ALFA" (the cash and bank
// series of the ledger fixtures, and "d" of the internal documents), the
// program's agenda windows registered, the main window shown with the firm
// open, a user with every right logged in, and a key driver on the main
// window.

#include "MainWindowHarness.h"
#include "ledger/rebuild/RebuildFixture.h"

#include "agendas/ui/AgendaForms.h"
#include "agendas/ui/SeriesTree.h"
#include "data/forms/FormRegistry.h"
#include "shell/ui/LazyPart.h"

#include <QAction>
#include <QMdiSubWindow>
#include <functional>

namespace orbela::test {

class AgendaWindowFixture : public RebuildFixture, public TMainWindowHarness {
protected:
    void SetUp() override
    {
        RebuildFixture::SetUp();
        Begin();
        agendas::RegisterAgendaForms();
    }
    void TearDown() override
    {
        TMainWindowHarness::TearDown();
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
        Show(QStringLiteral("ALFA"));
    }
    // The field dictionary shows every field of the windows' tables, as the
    // program's dictionary does.
    void Dictionary()
    {
        TMainWindowHarness::Dictionary(*session, *dmG, {&dmC->taDenik(), &dmC->taUzavOp(), &sys->taMsg(), &Pokl(),
                                                        &Banka(), &Items(), &dmL->taIntDokl(), &dmL->taCenik(),
                                                        &dmL->taCenikC(), &dmL->taCeny()});
    }
    // The dictionary picks the field of the table from the window (F12).
    void Lookup(const QString& table, const QString& field, const QString& form, const QString& fields)
    {
        session->ExecSQL(QStringLiteral("UPDATE %1 SET LKForm = ?, LKFields = ? WHERE \"Table\" = ? AND \"Field\" = ?")
                             .arg(ledger::StoredTableName(dmG->Table("taFields"))),
                         {form, fields, table, field});
        dmG->Table("taFields").Refresh();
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
    static agendas::TSeriesTree& Tree(QObject* window)
    {
        agendas::TSeriesTree* tree = agendas::TSeriesTree::Of(window);
        if (!tree)
            throw std::logic_error("the window has no series tree");
        return *tree;
    }
    // The window made with every part that it builds when first shown built
    // before its creation (as every part was built before), then shown.
    template <class T>
    static T* MadeWithEveryPart(T* window)
    {
        shell::TLazyPart::BuildAll(*window);
        window->Construct();
        window->SubWindow()->show();
        window->SubWindow()->setFocus();
        TKeyDriver::Settle();
        return window;
    }
    // One value read on the program's own connection.
    QVariant Scalar(const QString& sql, const QVariantList& params = {})
    {
        db::TStmt st(*session, sql);
        st.BindAll(params);
        return st.Step() ? st.Column(0) : QVariant();
    }
    double Obrat(const QString& druh) { return Num("SELECT Obrat FROM %1.Ldruhy WHERE Druh = ?", {druh}); }
    // Runs the window's command by its action's name, as its menu item does.
    static void Trigger(QWidget& window, const char* action)
    {
        QAction* a = window.findChild<QAction*>(QLatin1String(action));
        ASSERT_TRUE(a) << action;
        a->trigger();
    }
    // What a change the table refuses by itself (no window's box) raises:
    // the refusal's text; empty when it passed.
    static QString Raised(const std::function<void()>& change)
    {
        try {
            change();
        } catch (const db::EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    }
};

} // namespace orbela::test
