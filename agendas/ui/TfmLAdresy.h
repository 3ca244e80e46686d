#pragma once
// The address book "Adresář": the partners ("LAdresy.DB") with their contact
// persons and bank accounts, each in a grid of its own behind the tabs
// "&Seznam", "&Osoby", "&Účty"; the detail's accounting part is hidden for a
// household. A municipality picked for the partner's "Misto" fills its "PSC",
// "Misto" and "UTO" (a person's "PSC" and "Misto"); a postal code picked moves
// the focus on to "Stat". The labels "E-mail" and "WWW" open the partner's
// address (agendas/MailWebLinks.h).

#include "agendas/ui/CodeListWindow.h"

class QLabel;

namespace orbela::lib {
class TFDBGrid;
class TFFieldsInfo;
class TFLabel;
} // namespace orbela::lib

namespace orbela::agendas {

class TfmLAdresy : public TCodeListWindow<shell::TfmLAbs> {
    Q_OBJECT
public:
    explicit TfmLAdresy(QWidget* parent = nullptr);
    ~TfmLAdresy() override;

    QWidget* paUcetniCast;
    lib::TFDBGrid* FDBGridOsoby;
    lib::TFDBGrid* FDBGridUcty;
    lib::TFFieldsInfo* fiOsoby;
    lib::TFFieldsInfo* fiUcty;
    lib::TFLabel* laEmail;
    lib::TFLabel* laWWW;

    // Shows and focuses the grid of the tab, with its table's record count.
    void TabSet1Change(int tab);
    void laEmailClick();
    void laWWWClick();

    void FormCreate() override;
    void FirmChanged() override;
    shell::TfmAbsMdiData* OpenLookupForm() override;
    void FocusControlField(QWidget* control, db::TField* field) override;

private:
    std::unique_ptr<TDetailRows> ucetni_;
    bool focusStat_ = false;
};

} // namespace orbela::agendas
