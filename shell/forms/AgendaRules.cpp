/*
 * Turns a snapshot of a dataset into status bar texts and images, computes split heights and focus
 * moves for the view modes, and decides which window the messages window follows. The status
 * functions read only the snapshot, so its values are as old as the call that took it. The layout
 * tests repeat the arithmetic that sets the heights, and the two must change together. The message
 * source and its hooks are single shared objects.
 */
#include "shell/forms/AgendaRules.h"
#include "lib/table/FTable.h"

#include <algorithm>

namespace orbela::shell {

using db::TDataSetState;

QString StateImageName(TStateImage image)
{
    switch (image) {
    case TStateImage::EditMode:
        return QStringLiteral("EditMode");
    case TStateImage::InsertMode:
        return QStringLiteral("InsertMode");
    case TStateImage::BrowseMode:
        return QStringLiteral("BrowseMode");
    case TStateImage::FiltrMode:
        return QStringLiteral("FiltrMode");
    case TStateImage::AppendMode:
        return QStringLiteral("AppendMode");
    case TStateImage::None:
        break;
    }
    return {};
}

TTableStatus StatusOf(db::TDataSet* dataSet, bool withCount)
{
    TTableStatus s;
    // Without a dataset the defaults go back: not existing, inactive, no records.
    if (!dataSet)
        return s;
    s.Exists = true;
    s.Active = dataSet->Active();
    s.State = dataSet->State();
    if (auto* t = dynamic_cast<lib::TFTable*>(dataSet))
        s.AppendMode = t->AppendMode();
    s.Filtered = dataSet->Filtered();
    s.Filter = dataSet->Filter();
    // When the count is not read it stays 0, and RecordCountText would show that 0, so a caller
    // who wants the text must ask for the count.
    if (withCount && s.Active)
        s.RecordCount = dataSet->RecordCount();
    return s;
}

namespace {
bool ByFilterText(const TTableStatus& s)
{
    // A dataset that is filtered but has no filter text is reported as showing all records.
    return s.Filtered && !s.Filter.isEmpty();
}
} // namespace

QString RecordCountText(const TTableStatus& s)
{
    if (!s.Exists || !s.Active)
        return {};
    return (ByFilterText(s) ? QStringLiteral("Výběr %1") : QStringLiteral("Vše %1")).arg(s.RecordCount);
}

QString RecordCountHint(const TTableStatus& s)
{
    if (!s.Exists || !s.Active)
        return {};
    if (ByFilterText(s))
        return QStringLiteral("Počet záznamů vyhovujících podmínce \n") + s.Filter;
    return QStringLiteral("Počet všech záznamů");
}

TStateImage StateImageOf(const TTableStatus& s)
{
    if (!s.Exists || !s.Active)
        return TStateImage::None;
    switch (s.State) {
    case TDataSetState::dsBrowse:
        return TStateImage::BrowseMode;
    case TDataSetState::dsInsert:
        return s.AppendMode ? TStateImage::AppendMode : TStateImage::InsertMode;
    case TDataSetState::dsFilter:
        return TStateImage::FiltrMode;
    // Every remaining state of an open dataset lands here, not just dsEdit.
    default:
        return TStateImage::EditMode;
    }
}

QString StateHint(const TTableStatus& s)
{
    const QString save = QStringLiteral(" Záznam uložíte klávesou F9.");
    // Unlike the image, the hint doesn't test Active; a state other than edit or insert gives the
    // general text.
    if (s.Exists) {
        if (s.State == TDataSetState::dsEdit)
            return QStringLiteral("Změněný a neuložený záznam.") + save;
        if (s.State == TDataSetState::dsInsert)
            return (s.AppendMode ? QStringLiteral("Nově zadávané záznamy.") : QStringLiteral("Nově zadávaný záznam."))
                + save;
    }
    return QStringLiteral("Stav záznamu");
}

// --- view modes ------------------------------------------------------------------------------

int ViewModeFromIni(int value)
{
    // 133 gives 5, the split mode; values from 0 to 127 come back unchanged.
    return value % 128;
}

int DetailHeightFor(int mode, const TSplitMeasures& m, int& savedSplit, int defaultSplit)
{
    int target = 0;
    switch (mode) {
    case vmDetailMax:
        // With a client of 500, a status panel of 19, a splitter of 3 and a minimum of 1 this is
        // 477, which leaves the grid 1 pixel.
        target = m.ClientHeight - m.StatusHeight - m.SplitterMin - m.SplitterHeight;
        break;
    case vmGridMax:
        target = m.SplitterMin;
        break;
    case vmSplit:
        // Zero is a valid saved height; only a negative value means there is none. The caller's
        // variable is changed, so a second call with it falls through to the default.
        if (savedSplit >= 0) {
            target = savedSplit;
            savedSplit = -1; // a saved split serves the first layout only
        } else if (defaultSplit >= 0) {
            target = defaultSplit;
        } else {
            // With the same measures, (500 - 19 - 3) / 2 gives 239.
            target = (m.ClientHeight - m.StatusHeight - m.SplitterHeight) / 2;
        }
        break;
    default:
        break;
    }
    // In a very low window the subtraction goes negative: a client of 10 gives -12 / 2 = -6,
    // raised here to the minimum.
    return std::max(target, m.SplitterMin);
}

bool IsDetailMaximized(int detailHeight, const TSplitMeasures& m)
{
    // The comparison is exact, so a splitter moved by one pixel no longer counts as maximized.
    return detailHeight == m.ClientHeight - m.StatusHeight - m.SplitterMin - m.SplitterHeight;
}

bool IsGridMaximized(int detailHeight, const TSplitMeasures& m)
{
    return detailHeight == m.SplitterMin;
}

bool IsDefaultSplit(int detailHeight, int defaultSplit, const TSplitMeasures& m)
{
    if (defaultSplit >= 0)
        return detailHeight == defaultSplit;
    return detailHeight == (m.ClientHeight - m.StatusHeight - m.SplitterHeight) / 2;
}

TFocusMove FocusMoveFor(int from, int to, bool gridFocused)
{
    // Focus leaves the part that is about to shrink to the minimum. From the split it moves only
    // if it was in that part.
    if (to == vmDetailMax && (from == vmGridMax || (from == vmSplit && gridFocused)))
        return TFocusMove::ToDetail;
    if (to == vmGridMax && (from == vmDetailMax || (from == vmSplit && !gridFocused)))
        return TFocusMove::ToGrid;
    return TFocusMove::None;
}

int ToggledViewMode(int mode)
{
    if (mode == vmGridMax)
        return vmSplit;
    if (mode == vmSplit)
        return vmGridMax;
    return mode;
}

// --- the messages window -------------------------------------------------------------------------

TMsgSource& MsgSource()
{
    static TMsgSource source;
    return source;
}

TMsgWindowHooks& MsgWindowHooks()
{
    static TMsgWindowHooks hooks;
    return hooks;
}

bool MsgWindowOpen()
{
    // SourceChanged alone decides; assigning only RecordChanged doesn't make the window count as
    // open.
    return static_cast<bool>(MsgWindowHooks().SourceChanged);
}

bool MsgSourceAfterClose(const QList<TOpenAgenda>& agendas, const TRootForm* closing, const TRootForm* active,
                         const TMsgSource& current, TMsgSource& result)
{
    // The result is filled even when the answer is false. It must be a different object from
    // current, which is read again after this assignment.
    result = current;
    TRootForm* firstOther = nullptr;
    bool msgWindowActive = false;
    for (const TOpenAgenda& a : agendas) {
        if (a.IsMsgWindow) {
            msgWindowActive = msgWindowActive || a.Form == active;
            continue;
        }
        // The closing window is still in the list and has to be passed over, or it could be picked
        // as its own successor.
        if (a.Form != closing && !firstOther)
            firstOther = a.Form;
    }
    if (!firstOther) {
        result = TMsgSource{};
        // Clearing a source that was already empty is not reported as a change.
        return current.Form || current.DataSet;
    }
    if (msgWindowActive) {
        // Only the form is known from the list, so the dataset is left null.
        result = TMsgSource{firstOther, nullptr};
        return true;
    }
    // Another agenda window is active and took the source on its activation;
    // a source still naming the closing window would outlive it.
    if (current.Form && current.Form == closing) {
        result = TMsgSource{};
        return true;
    }
    return false;
}

} // namespace orbela::shell
