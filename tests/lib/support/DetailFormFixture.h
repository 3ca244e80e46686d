#pragma once
// A detail form over the shared data of the data controls (see
// DataControlsFixture.h): data edits of Cislo, Nazev, Castka and Datum, the
// check box of Plati and the radio group of Kod (K0, K1, K2), in this tab
// order, bound through one data source with a fields companion to the items,
// in a shown and active window. Error boxes go to a scripted message service.

#include "lib/ctrls/ui/FDBCheckBox.h"
#include "lib/ctrls/ui/FDBEdit.h"
#include "lib/ctrls/ui/FDBRadioGroup.h"
#include "lib/support/DataControlsFixture.h"
#include "lib/table/FFieldsInfo.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace orbela::lib::test {

class DetailFormFixture : public DataControlsFixture {
protected:
    void TearDown() override
    {
        form.reset();
        DataControlsFixture::TearDown();
    }

    TFDBEdit* AddEdit(const QString& field)
    {
        auto* e = new TFDBEdit(form.get());
        e->setObjectName("ed" + field);
        e->SetDataSource(&source);
        e->SetDataField(field);
        e->SetFieldsInfo(info);
        form->layout()->addWidget(e);
        if (form->isVisible())
            e->show();
        return e;
    }

    // Builds, shows and activates the form over ds (open or not).
    void MakeForm(db::TDataSet& ds)
    {
        form = std::make_unique<QWidget>();
        form->setObjectName("fmDetail");
        new QVBoxLayout(form.get());
        source.SetDataSet(&ds);
        info = new TFFieldsInfo(form.get());
        info->SetDataSource(&source);
        edCislo = AddEdit("Cislo");
        edNazev = AddEdit("Nazev");
        edCastka = AddEdit("Castka");
        edDatum = AddEdit("Datum");
        cbPlati = new TFDBCheckBox(form.get());
        cbPlati->setObjectName("cbPlati");
        cbPlati->setText(QStringLiteral("Platí"));
        cbPlati->SetDataSource(&source);
        cbPlati->SetDataField("Plati");
        cbPlati->SetFieldsInfo(info);
        form->layout()->addWidget(cbPlati);
        rgKod = new TFDBRadioGroup(form.get());
        rgKod->setObjectName("rgKod");
        rgKod->setTitle(QStringLiteral("Kód"));
        rgKod->SetItems({"K0", "K1", "K2"});
        rgKod->SetDataSource(&source);
        rgKod->SetDataField("Kod");
        rgKod->SetFieldsInfo(info);
        form->layout()->addWidget(rgKod);
        form->resize(360, 380);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void Focus(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        w->setFocus(reason);
        QApplication::processEvents();
    }
    // Types text into w key by key, national letters included.
    static void Type(QWidget* w, const QString& text)
    {
        for (const QChar ch : text) {
            const int key = ch.isLetterOrNumber() ? int(ch.toUpper().unicode()) : int(ch.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &release);
        }
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }
    int Cislo() { return int(source.DataSet()->FieldByName("Cislo").AsInteger()); }
    db::TDataSetState State() { return source.DataSet()->State(); }

    orbela::ui::TScriptedMessageService boxes;
    db::TDataSource source;
    std::unique_ptr<QWidget> form;
    TFFieldsInfo* info = nullptr;
    TFDBEdit* edCislo = nullptr;
    TFDBEdit* edNazev = nullptr;
    TFDBEdit* edCastka = nullptr;
    TFDBEdit* edDatum = nullptr;
    TFDBCheckBox* cbPlati = nullptr;
    TFDBRadioGroup* rgKod = nullptr;
};

} // namespace orbela::lib::test
