// The agenda window's rules without widgets: status texts and images, view
// modes, the layout tests and the messages window's source.

#include "shell/forms/AgendaRules.h"
#include "../FakeWindows.h"

#include <gtest/gtest.h>

namespace orbela::shell {
namespace {

using db::TDataSetState;

// Builds the status of an existing table. Active is derived from the state, so a closed table and
// an inactive state cannot disagree; the case of no table uses a bare TTableStatus instead.
TTableStatus Table(TDataSetState state, bool append = false, bool filtered = false, QString filter = {},
                   qint64 count = 0)
{
    TTableStatus s;
    s.Exists = true;
    s.Active = state != TDataSetState::dsInactive;
    s.State = state;
    s.AppendMode = append;
    s.Filtered = filtered;
    s.Filter = std::move(filter);
    s.RecordCount = count;
    return s;
}

TEST(AgendaWindow, StatusBarTextsHintsAndImagesFollowTheTable)
{
    // Begins with a space because it is appended to the sentence of the edit and insert hints; the
    // other states show the plain hint without it.
    const QString save = " Záznam uložíte klávesou F9.";
    // The rows pin down that a selection needs both the filter switched on and a text: with only
    // one of them the count still reads as all records. The filter and calc states change the
    // image but not the hint.
    struct Case {
        const char* what;
        TTableStatus status;
        QString count, countHint, image, stateHint;
    } cases[] = {
        {"no table", TTableStatus{}, "", "", "", "Stav záznamu"},
        {"closed table", Table(TDataSetState::dsInactive), "", "", "", "Stav záznamu"},
        {"browse", Table(TDataSetState::dsBrowse, false, false, {}, 12), "Vše 12", "Počet všech záznamů",
         "BrowseMode", "Stav záznamu"},
        {"filtered by text", Table(TDataSetState::dsBrowse, false, true, "(Kod='K1')", 3), "Výběr 3",
         "Počet záznamů vyhovujících podmínce \n(Kod='K1')", "BrowseMode", "Stav záznamu"},
        // A filter event without a text is not a selection the user can read.
        {"filtered without text", Table(TDataSetState::dsBrowse, false, true, {}, 7), "Vše 7", "Počet všech záznamů",
         "BrowseMode", "Stav záznamu"},
        {"filter text switched off", Table(TDataSetState::dsBrowse, false, false, "(Kod='K1')", 9), "Vše 9",
         "Počet všech záznamů", "BrowseMode", "Stav záznamu"},
        {"edit", Table(TDataSetState::dsEdit, false, false, {}, 1), "Vše 1", "Počet všech záznamů", "EditMode",
         "Změněný a neuložený záznam." + save},
        {"insert", Table(TDataSetState::dsInsert), "Vše 0", "Počet všech záznamů", "InsertMode",
         "Nově zadávaný záznam." + save},
        {"insert in append mode", Table(TDataSetState::dsInsert, true), "Vše 0", "Počet všech záznamů", "AppendMode",
         "Nově zadávané záznamy." + save},
        {"filter state", Table(TDataSetState::dsFilter), "Vše 0", "Počet všech záznamů", "FiltrMode",
         "Stav záznamu"},
        {"calc state", Table(TDataSetState::dsCalc), "Vše 0", "Počet všech záznamů", "EditMode", "Stav záznamu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RecordCountText(c.status), c.count);
        EXPECT_EQ(RecordCountHint(c.status), c.countHint);
        EXPECT_EQ(StateImageName(StateImageOf(c.status)), c.image);
        EXPECT_EQ(StateHint(c.status), c.stateHint);
    }
}

TEST(AgendaWindow, ViewModeHeightsAndTheLayoutTests)
{
    // Client 400, status panel 19, splitter 3 with minimum 1.
    const TSplitMeasures m{400, 19, 1, 3};
    // In saved, -1 means that no split is stored, while 0 is a stored value. In defaultSplit, -1
    // means that there is no designed split, and the free space is halved.
    struct Case {
        int mode, saved, defaultSplit;
        int height, savedAfter;
    } cases[] = {
        {3, -1, 120, 400 - 19 - 1 - 3, -1},
        {3, 50, 120, 377, 50},       // a saved split waits for mode 5
        {4, -1, 120, 1, -1},
        {5, 50, 120, 50, -1},        // the saved split, once
        {5, 0, 120, 1, -1},          // a saved 0 counts, the minimum holds
        {5, -1, 120, 120, -1},       // then the designed one
        {5, -1, -1, (400 - 19 - 3) / 2, -1},
        {1, -1, 120, 1, -1},         // any other mode: the least height
        {0, -1, 120, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " saved " << c.saved);
        // A copy, because DetailHeightFor changes it: mode 5 uses the saved split up and leaves
        // -1, while the other modes leave it as it was.
        int saved = c.saved;
        EXPECT_EQ(DetailHeightFor(c.mode, m, saved, c.defaultSplit), c.height);
        EXPECT_EQ(saved, c.savedAfter);
    }

    // 377 is the full height, and one pixel less no longer counts as maximized.
    EXPECT_TRUE(IsDetailMaximized(377, m));
    EXPECT_FALSE(IsDetailMaximized(376, m));
    EXPECT_TRUE(IsGridMaximized(1, m));
    // The height has to match the minimum of 1; a smaller one does not count as a maximized grid.
    EXPECT_FALSE(IsGridMaximized(0, m));
    EXPECT_TRUE(IsDefaultSplit(120, 120, m));
    // 189 is the halved space, which counts as the default only when there is no designed split,
    // as in the next check.
    EXPECT_FALSE(IsDefaultSplit(189, 120, m));
    EXPECT_TRUE(IsDefaultSplit(189, -1, m)); // (400 - 19 - 3) / 2
    // A missing status panel counts as nothing.
    EXPECT_TRUE(IsDetailMaximized(396, TSplitMeasures{400, 0, 1, 3}));
}

TEST(AgendaWindow, ViewModeFromIniFocusMovesAndF11)
{
    // 133 is 128 + 5 and 128 is 128 + 0: the 128 is dropped and the rest is the mode. A 2 has no
    // such part and stays as it is.
    EXPECT_EQ(ViewModeFromIni(133), 5);
    EXPECT_EQ(ViewModeFromIni(2), 2);
    EXPECT_EQ(ViewModeFromIni(128), 0);

    // The focus moves only when the control holding it gives way: from the grid on a change from 4
    // or 5 to 3, and to the grid on a change from 3 or 5 to 4 when the grid does not have it
    // already. Changes from 1 or 2 and a change to 5 move nothing.
    struct Case {
        int from, to;
        bool gridFocused;
        TFocusMove move;
    } cases[] = {
        {4, 3, true, TFocusMove::ToDetail},  {5, 3, true, TFocusMove::ToDetail},
        {5, 3, false, TFocusMove::None},     {3, 4, false, TFocusMove::ToGrid},
        {5, 4, false, TFocusMove::ToGrid},   {5, 4, true, TFocusMove::None},
        {1, 3, true, TFocusMove::None},      {2, 4, false, TFocusMove::None},
        {4, 5, true, TFocusMove::None},      {3, 3, false, TFocusMove::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusMoveFor(c.from, c.to, c.gridFocused), c.move) << c.from << "->" << c.to;

    // Only 4 and 5 change places; any other mode comes back unchanged, so the key does nothing
    // there.
    EXPECT_EQ(ToggledViewMode(4), 5);
    EXPECT_EQ(ToggledViewMode(5), 4);
    EXPECT_EQ(ToggledViewMode(3), 3);
    EXPECT_EQ(ToggledViewMode(1), 1);
}

TEST(AgendaWindow, MsgSourceRuleWhenAnAgendaWindowCloses)
{
    test::TFakeWindows w({"TfmLPokladna", "TfmLBanka", "TfmLsysMsg", "TfmLFaktury"});
    TRootForm* a = w.List()[0];
    TRootForm* b = w.List()[1];
    TRootForm* msg = w.List()[2];
    TRootForm* c = w.List()[3];
    // An invented address that marks a source as still holding its data. It may be compared but
    // must not be dereferenced.
    db::TDataSet* someData = reinterpret_cast<db::TDataSet*>(0x10);
    // Keeps the order given, which matters because the rule picks the first suitable agenda, and
    // flags the messages window among them.
    auto open = [&](QList<TRootForm*> forms) {
        QList<TOpenAgenda> list;
        for (TRootForm* f : forms)
            list << TOpenAgenda{f, f == msg};
        return list;
    };
    // With the messages window active, the source passes to the first agenda that is neither
    // closing nor that window: closing a in a, msg, b, c gives b. Otherwise the current source is
    // kept, unless it belongs to the closing window; then it is emptied, even with b still open.
    struct Case {
        const char* what;
        QList<TOpenAgenda> agendas;
        TRootForm* closing;
        TRootForm* active;
        TMsgSource current;
        TMsgSource expected;
    } cases[] = {
        {"messages window active: the first other agenda", open({a, msg, b, c}), a, msg, {a, someData}, {b, nullptr}},
        {"messages window active, closing the last", open({a, b, msg}), b, msg, {b, someData}, {a, nullptr}},
        {"another agenda active keeps the source it took", open({a, b, msg}), a, b, {b, someData}, {b, someData}},
        {"no other agenda left", open({a, msg}), a, msg, {a, someData}, {nullptr, nullptr}},
        {"alone, no messages window", open({a}), a, nullptr, {a, someData}, {nullptr, nullptr}},
        {"nothing active: the closing window is not kept", open({a, b}), a, nullptr, {a, someData},
         {nullptr, nullptr}},
        {"nothing active, source elsewhere", open({a, b}), a, nullptr, {b, someData}, {b, someData}},
    };
    for (const Case& c2 : cases) {
        SCOPED_TRACE(c2.what);
        // Fresh for every row, so a result left from the row before cannot satisfy the checks.
        TMsgSource result;
        MsgSourceAfterClose(c2.agendas, c2.closing, c2.active, c2.current, result);
        EXPECT_EQ(result.Form, c2.expected.Form);
        // The data set tells a kept source from a newly chosen one: a kept one still has someData,
        // while a new form comes with null.
        EXPECT_EQ(result.DataSet, c2.expected.DataSet);
    }
}

} // namespace
} // namespace orbela::shell
