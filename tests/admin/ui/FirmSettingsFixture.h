#pragma once
// The firm settings window over the books of the firm "ALFA" of each
// organisation type, with the office module connected, the firm in the firm
// list, the field dictionary showing every field of the pages' tables, the
// main window shown and the program's windows registered.

#include "agendas/ui/AgendaWindowFixture.h"

#include "admin/ui/AdminForms.h"
#include "admin/ui/FirmaPages.h"
#include "admin/ui/TfmFirmaNastaveni.h"
#include "data/global/TdmG.h"
#include "data/schema/FieldDictionary.h"
#include "office/modules/TdmK.h"
#include "shell/ui/TfmAbsMdi.h"

#include <QLabel>
#include <QTreeWidget>

namespace orbela::test {

// A window that only counts the firm options it was told to apply.
class TStandIn : public QWidget, public shell::TfmAbsMdi {
public:
    TStandIn() : QWidget(nullptr), TfmAbsMdi(this)
    {
        setObjectName(QStringLiteral("fmStandIn"));
        resize(200, 100);
    }
    void ApplyFirmOptions() override { ++Applied; }
    int Applied = 0;
};

class FirmSettingsFixture : public AgendaWindowFixture {
protected:
    void SetUp() override
    {
        AgendaWindowFixture::SetUp();
        admin::RegisterAdminForms();
        dmK = data::CreateDataModule<office::TdmK>(*session);
    }
    void TearDown() override
    {
        if (admin::fmFirmaNastaveni)
            admin::fmFirmaNastaveni->Free();
        TKeyDriver::Settle();
        AgendaWindowFixture::TearDown();
    }
    void DestroyModules() override
    {
        dmK.reset();
        AgendaWindowFixture::DestroyModules();
    }

    // The firm of the type, open, and the field dictionary for the pages.
    void Firm(const QString& type)
    {
        OpenFirm(type);
        QString error;
        ASSERT_TRUE(dmK->ConnectData(firmRoot, firmRoot, error)) << error.toStdString();
        dmG->RegisterUcFirma(QString(), QStringLiteral("ALFA"), QStringLiteral("ALFA"), false, data::DataDir());
        PagesDictionary();
    }
    // The dictionary as the installation delivers it: every field shown, and
    // the lookup windows the fields pick from.
    void PagesDictionary()
    {
        lib::TFTable& fields = dmG->Table("taFields");
        schema::CompleteFieldDictionary(*fields.Database());
        fields.Refresh();
    }
    admin::TfmFirmaNastaveni* OpenSettings()
    {
        shell::FormRegistry().Create(QStringLiteral("TfmFirmaNastaveni"));
        TKeyDriver::Settle();
        return admin::fmFirmaNastaveni;
    }
    // The captions of the tree's nodes in tree order, a child indented by two blanks.
    static QStringList Tree(const admin::TfmFirmaNastaveni& w)
    {
        QStringList lines;
        for (QTreeWidgetItem* item : w.Items()) {
            int depth = 0;
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
                ++depth;
            lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        }
        return lines;
    }
    // Selects the node of the caption (the first one).
    static void Select(admin::TfmFirmaNastaveni& w, const QString& caption)
    {
        for (QTreeWidgetItem* item : w.Items())
            if (item->text(0) == caption) {
                w.twObsah->setCurrentItem(item);
                TKeyDriver::Settle();
                return;
            }
        ADD_FAILURE() << "no node " << caption.toStdString();
    }
    template <class T>
    T* PageAs(admin::TfmFirmaNastaveni& w)
    {
        return dynamic_cast<T*>(w.Page());
    }
    // The caption of the selected node.
    static QString Selected(const admin::TfmFirmaNastaveni& w)
    {
        return w.twObsah->currentItem() ? w.twObsah->currentItem()->text(0) : QString();
    }
    // The firm record's stored value of a field.
    QString StoredFirma(const QString& field)
    {
        return Value(QStringLiteral("SELECT %2 FROM %1.LFirma").arg(QStringLiteral("%1"), field)).toString();
    }
    // Every update of the firm record fails in the file (on = false: again allowed).
    void FirmaWritesFail(bool on)
    {
        if (on)
            Other("CREATE TRIGGER %1.FirmaFails BEFORE UPDATE ON LFirma BEGIN SELECT RAISE(ABORT, 'zápis odmítnut'); END");
        else
            Other("DROP TRIGGER %1.FirmaFails");
    }
    lib::TFTable& Firma() { return dmL->taFirma(); }

    std::unique_ptr<office::TdmK> dmK;
};

} // namespace orbela::test
