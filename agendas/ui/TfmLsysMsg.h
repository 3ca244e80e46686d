#pragma once
// The messages window "Hlášení": the check messages stored in "LMsg.DB",
// all of them, those of the agenda window the user works in, or those of
// that window's current record, of the types chosen; each type in its own
// colour, invalid messages in another. It follows the agenda windows (their
// activation and scrolls reach it through shell::MsgWindowHooks) and goes to
// the record of a message ("&Otevřít odpovídající formulář", a double click
// or Tab in the grid).
//
// User-ini keys of its section, after those of every agenda window: "MsgVM"
// (the view mode, default 2), "MsgSE", "MsgSW", "MsgST" (the types shown,
// default on) and the colours "clE", "clW", "clT", "clI".

#include "agendas/MsgFilter.h"
#include "shell/ui/TfmAbsDb.h"
#include "shell/ui/TfmBarvy.h"

#include <array>

class QAction;
class QActionGroup;
class QFont;
class QPainter;
class QPixmap;
class QRect;

namespace orbela::agendas {

using lib::TColor;

// The icon of a message type (0 error, 1 warning, 2 tip): a round mark in the
// type's colour, filling the rectangle, its sign in the painter's font made bold.
void PaintMsgTypeIcon(QPainter& painter, const QRect& rect, int typ);
// The same icon drawn once for a size, font and pixel ratio, and kept: the
// grid's type cells show it.
const QPixmap& MsgTypeIcon(int typ, int size, const QFont& font, qreal ratio);

class TfmLsysMsg : public shell::TfmAbsDb, public shell::IMsgRowColors {
    Q_OBJECT
public:
    explicit TfmLsysMsg(QWidget* parent = nullptr);
    ~TfmLsysMsg() override;

    QAction* miChyby;
    QAction* miVarovani;
    QAction* miTipy;
    QAction* miVsechnaHlaseni;
    QAction* miHlaseniFormulare;
    QAction* miHlaseniZaznamu;
    QAction* miOtevritFormular;

    int MsgViewMode() const { return mode_; }
    void SetMsgViewMode(int mode);
    int TypeMask() const { return mask_; }
    void SetTypeMask(int mask);

    // The two notifications of the agenda windows.
    void ActiveFormChanged();
    void ActiveRecordChanged();

    void SetColorMsgError(TColor color) { SetMsgColor(mcError, color); }
    void SetColorMsgWarn(TColor color) { SetMsgColor(mcWarning, color); }
    void SetColorMsgTip(TColor color) { SetMsgColor(mcTip, color); }
    void SetColorMsgInvalid(TColor color) { SetMsgColor(mcInvalid, color); }
    TColor MsgColor(int kind) const override;
    void SetMsgColor(int kind, TColor color) override;

    // Goes to the record of the current message (see the top).
    void GoToMessage();

    // --- the chain ------------------------------------------------------------------------------
    void FormCreate() override;
    void FormDestroy() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    int DefaultViewMode() const override { return shell::vmGrid; }
    int DefaultTop() const override;
    int DefaultLeft() const override;
    void ShowColorDialog() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void GridCalcCellColor(lib::TFDBGrid& grid, int dataCol, int dataRow, lib::TCellPaintState& state) override;
    // The messages' filter follows the mode, the types and the agenda window.
    bool SetsOwnFilter(const db::TDataSource* dataSource) const override;

private:
    // The caption and the filter of the mode, mask and source now.
    void ApplyFilter();
    // The filter of the mode, mask and source set, on its first message.
    void ReadFiltered();
    void UpdateCaption();
    void SyncMenu();
    TMsgFilterSource Source() const;
    bool DrawTypeCell(QPainter& painter, const QRect& rect, int dataCol);

    int mode_ = mvRecord;
    int mask_ = kMsgAllTypes;
    std::array<TColor, 4> colors_;
    bool created_ = false;
};

} // namespace orbela::agendas
