#pragma once
// What a document window's layout decides, as data the window applies: which
// controls show, the captions of labels and the window, the detail's default
// height, the base width, where the focus moves from a control that hides,
// and whether the view mode returns to the split. A layout function of a
// window computes it from the firm's type and options; the window applies it
// by its controls' object names (agendas/ui/DocumentLayoutApply.h).

#include "agendas/FirmOptions.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace orbela::agendas {

// When the view mode goes back to the split after the default height is set.
enum class TSplitReturn {
    None,
    // unless the detail has its maximal height or the grid the whole window
    UnlessMaximized,
    // when the detail has the default split's shape
    WhenDefaultSplit,
};

struct TDocumentLayout {
    QString Caption;                                   // the window's; empty: unchanged
    std::vector<std::pair<QString, bool>> Shown;       // control, shown
    std::vector<std::pair<QString, QString>> Captions; // label, text
    std::vector<std::pair<QStringList, QString>> FocusMoves; // from one of them, to
    int SplitHeight = -1;                              // the detail's default height; -1 unchanged
    int BaseWidth = -1;                                // -1 unchanged
    bool ResizeAtBase = false; // a window at its base size takes the new base size
    TSplitReturn SplitReturn = TSplitReturn::None;

    // Whether the layout shows or hides the control (nothing said: unset).
    const bool* ShownOf(const QString& control) const;
    QString CaptionOf(const QString& label) const;
    // The control the focus moves to from a focused control, or empty.
    QString FocusMoveFrom(const QString& focused) const;
};

// What a document window's layout is computed from.
struct TLayoutInput {
    QString Type;    // "P", "J", "H"
    QString Caption; // the window's caption for the firm's type
    TFirmOptions Options;
};

// The firm now open (the ledger module's type, the firm record) and the
// window's caption for it.
TLayoutInput FirmLayoutInput(const QString& caption);

// A document window with the VAT and currency tab set (the cash book, the
// receivables and payables) by the firm's options: the household's currency
// panel "paMena2" and the tab set show with foreign currencies, and then the
// own-currency amount's label ("laCastkaVlastni") names the firm's currency
// and the rate's ("laKurz") says whether it converts by ratio or through the
// euro, the VAT total ("laCelkem") hides; the household's base width is set
// again (householdWidth, the window at its base size resized); cost centres,
// activities and jobs show as the firm keeps them, on the panel of its type
// (household controls with the suffix "H").
TDocumentLayout DocumentOptionsLayout(const TLayoutInput& in, int householdWidth);

// The tab set's pages: tab 0 the VAT ("paDPH"), tab 1 the currency
// ("paCiziMeny"), the label "laDPH" over them naming the page, and the focus
// moved off the page that hides.
TDocumentLayout DocumentTabLayout(int tab);

} // namespace orbela::agendas
