#pragma once
// The rules of the agenda window that need no widget: the texts, hints and
// state images of its status bar, the arithmetic of its view modes and the
// three layout tests, which window the messages window follows when an agenda
// window goes, and the messages window's two operations. TfmAbsDb (shell/ui)
// puts them on its widgets.

#include "platform/db/DataSet.h"

#include <QList>
#include <QString>
#include <functional>

namespace orbela::shell {

class TRootForm;

// --- status bar ------------------------------------------------------------------------------

// The five state images of the status bar's middle panel (none: no table).
enum class TStateImage { None, EditMode, InsertMode, BrowseMode, FiltrMode, AppendMode };
// The image's name: "EditMode", "InsertMode", "BrowseMode", "FiltrMode", "AppendMode"; "" for None.
QString StateImageName(TStateImage image);

// What the status bar needs to know of the active table.
struct TTableStatus {
    bool Exists = false;      // there is an active table
    bool Active = false;      // it is open
    db::TDataSetState State = db::TDataSetState::dsInactive;
    bool AppendMode = false;  // a TFTable in continuous append mode
    bool Filtered = false;
    QString Filter;           // the filter text
    qint64 RecordCount = 0;
};
// The status of a dataset (nullptr: none); the record count is read only when
// withCount is set and the dataset is open.
TTableStatus StatusOf(db::TDataSet* dataSet, bool withCount);

// Panel 0: "Výběr %d" when filtered by a non-empty filter text, else "Vše %d";
// empty without an open table.
QString RecordCountText(const TTableStatus& s);
// Panel 0's hint: "Počet záznamů vyhovujících podmínce \n<filter>" when filtered
// by a filter text, else "Počet všech záznamů"; empty without an open table.
QString RecordCountHint(const TTableStatus& s);
// Panel 1 (nothing without an open table): browse "BrowseMode"; insert "AppendMode" in append mode, else
// "InsertMode"; filter "FiltrMode"; any other state "EditMode"; none without a table.
TStateImage StateImageOf(const TTableStatus& s);
// Panel 1's hint by the same states, "Stav záznamu" otherwise.
QString StateHint(const TTableStatus& s);

// --- view modes ------------------------------------------------------------------------------

// 1 detail only, 2 grid only, 3 detail maximal, 4 grid maximal, 5 split.
enum TViewMode : int { vmDetail = 1, vmGrid = 2, vmDetailMax = 3, vmGridMax = 4, vmSplit = 5 };
inline constexpr int kSplitterHeight = 3;
inline constexpr int kSplitterMinSize = 1;

// The window's vertical measures the layout is computed from.
struct TSplitMeasures {
    int ClientHeight = 0;
    int StatusHeight = 0;              // the status panel (19 pixels when shown)
    int SplitterMin = kSplitterMinSize;
    int SplitterHeight = kSplitterHeight;
};

// The mode stored under "VM": the value modulo 128.
int ViewModeFromIni(int value);
// The detail height of a mode (3 to 5, any other mode gives the least): mode 3
// the whole client less status panel, splitter minimum and splitter; mode 4
// the splitter's minimum; mode 5 savedSplit when it is 0 or more (then it is
// spent: savedSplit := -1), else defaultSplit when 0 or more, else half of the
// client less status panel and splitter. Never less than the splitter minimum.
int DetailHeightFor(int mode, const TSplitMeasures& m, int& savedSplit, int defaultSplit);
bool IsDetailMaximized(int detailHeight, const TSplitMeasures& m);
bool IsGridMaximized(int detailHeight, const TSplitMeasures& m);
bool IsDefaultSplit(int detailHeight, int defaultSplit, const TSplitMeasures& m);

// Where the focus goes when the mode changes from `from` to `to`: to the detail
// (3 from 4, or from 5 with a grid focused), to the grid (4 from 3, or from 5
// with anything else focused), or nowhere.
enum class TFocusMove { None, ToDetail, ToGrid };
TFocusMove FocusMoveFor(int from, int to, bool gridFocused);

// F11: 4 becomes 5 and 5 becomes 4; other modes stay.
int ToggledViewMode(int mode);

// --- the messages window -------------------------------------------------------------------------

// The agenda window the messages window shows the messages of, and its main
// dataset. Kept here so that the rules and the windows meet without a widget.
struct TMsgSource {
    TRootForm* Form = nullptr;
    db::TDataSet* DataSet = nullptr;
};
TMsgSource& MsgSource();

// The messages window's two operations; unassigned while it is closed.
struct TMsgWindowHooks {
    // MsgSource changed: the window shows the messages of the new source.
    std::function<void()> SourceChanged;
    // The source's current record changed.
    std::function<void()> RecordChanged;
};
TMsgWindowHooks& MsgWindowHooks();
// Whether the messages window is open (its hooks are assigned).
bool MsgWindowOpen();

// An open agenda window, as the rule below sees it.
struct TOpenAgenda {
    TRootForm* Form = nullptr;
    bool IsMsgWindow = false;
};
// The messages window's source after `closing` (not the messages window) was
// deactivated on its way out, `active` being the window active now; agendas are
// the open agenda windows in their order, with `closing` among them. With
// others than `closing` left (the messages window not counted): the first of
// them when the messages window is active, else the source stays - unless it
// is `closing` itself, which is never left behind. With none left: nothing.
// Answers whether the source changes, and the new source.
bool MsgSourceAfterClose(const QList<TOpenAgenda>& agendas, const TRootForm* closing, const TRootForm* active,
                         const TMsgSource& current, TMsgSource& result);

// The class names the agenda windows know two special windows by.
inline const QString kMsgWindowClass = QStringLiteral("TfmLsysMsg");
inline const QString kSeriesWindowClass = QStringLiteral("TfmLDoklRady");

} // namespace orbela::shell
