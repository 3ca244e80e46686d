// The keys of the program's menus reach their items from every control of an
// agenda window: a text field, a number field, a date field and a grid's cell
// editor keep none of them for an editing shortcut of their own, but for
// select-all: Ctrl+A selects the text being edited there, and is "Adresář"
// where no text is being edited (the list, a read-only field).

#include "AgendaWindowFixture.h"

#include "lib/ctrls/ui/FDBEdit.h"
#include "shell/forms/Openers.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <functional>
#include <memory>
#include <vector>

namespace orbela::test {
namespace {

using db::TDataSetState;

// Collects the keyed actions and shortcuts that are direct children of the main window and
// reroutes each one to a counter. It then presses every collected key from four kinds of text
// editor and compares the counter before and after: one more hit is due, except for Ctrl+A, which
// must select the text instead. A second round presses Ctrl+A from the list and from a read-only
// field, where it must count again. The rerouting has to come after the window is open and a
// record is in insert, because from then on the keys no longer do their usual work.
class MenuKeys : public AgendaWindowFixture {};

TEST_F(MenuKeys, EveryMainMenuKeyReachesItsItemFromEveryKindOfControl)
{
    lib::TClockOverride clock(QDate(2026, 3, 20));
    OpenFirm("J");
    // False means that the window was not open before this call.
    ASSERT_FALSE(shell::OpenLPokladna());
    shell::TfmAbsDb* w = keys->WaitActive("TfmLPokladna");
    ASSERT_TRUE(w);
    ASSERT_TRUE(Tree(w).Select(1));
    keys->Focus("FDBGrid1");
    keys->Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Pokl().State(), TDataSetState::dsInsert);

    // The main window's keys count their presses here instead of opening windows.
    struct Key {
        QKeySequence sequence;
        QString name;
        int hits = 0;
    };
    // Held by pointer because the lambdas below keep the raw address of each entry, which must
    // stay valid when the vector grows.
    std::vector<std::unique_ptr<Key>> menuKeys;
    for (QAction* a : shell::fmMain->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (a->shortcut().isEmpty() || !a->isVisible() || !a->isEnabled())
            continue;
        menuKeys.push_back(std::make_unique<Key>(Key{a->shortcut(), a->objectName()}));
        // Drops every receiver of the signal, so that a press opens no window and takes no focus
        // away. The counter is connected afterwards, or it would be dropped too.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        QObject::connect(a, &QAction::triggered, a, [k = menuKeys.back().get()] { ++k->hits; });
    }
    for (QShortcut* s : shell::fmMain->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        if (!s->isEnabled())
            continue;
        menuKeys.push_back(std::make_unique<Key>(Key{s->key(), s->key().toString()}));
        QObject::disconnect(s, &QShortcut::activated, nullptr, nullptr);
        QObject::connect(s, &QShortcut::activated, s, [k = menuKeys.back().get()] { ++k->hits; });
    }
    // Guards the loops below: with an empty or partial key list they would pass without pressing
    // the keys that matter.
    const auto has = [&](const char* key) {
        for (const auto& k : menuKeys)
            if (k->sequence == QKeySequence(QString::fromLatin1(key)))
                return true;
        return false;
    };
    ASSERT_TRUE(has("Ctrl+A") && has("Ctrl+K") && has("Ctrl+H") && has("F10"));

    // Returns whether the focus really arrived, as a visible edit may still refuse it. Hidden
    // edits bound to the same field are passed over.
    const auto focusEdit = [&](const char* field) {
        for (lib::TFDBEdit* e : w->findChildren<lib::TFDBEdit*>())
            if (e->DataField() == QLatin1String(field) && e->isVisibleTo(w)) {
                e->setFocus(Qt::TabFocusReason);
                keys->Settle();
                return QApplication::focusWidget() == e;
            }
        return false;
    };
    // Reuses an editor that is still open; otherwise a letter typed into the selected column opens
    // one. Both ways end in the same check, that the open editor itself has the focus.
    const auto focusCellEditor = [&] {
        if (QWidget* editor = w->FDBGrid1->OpenEditor()) {
            editor->setFocus(Qt::OtherFocusReason);
        } else {
            keys->Focus("FDBGrid1");
            w->FDBGrid1->SetSelectedIndex(3); // "Text"
            keys->Type("x");
        }
        keys->Settle();
        return w->FDBGrid1->OpenEditor() && QApplication::focusWidget() == w->FDBGrid1->OpenEditor();
    };
    const struct {
        const char* what;
        std::function<bool()> focus;
    } controls[] = {
        {"a text field", [&] { return focusEdit("Text"); }},
        {"a number field", [&] { return focusEdit("Castka"); }},
        {"a date field", [&] { return focusEdit("Datum"); }},
        {"a grid's cell editor", focusCellEditor},
    };
    const QKeySequence selectAll(QStringLiteral("Ctrl+A"));
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        for (const auto& k : menuKeys) {
            SCOPED_TRACE(k->name.toStdString());
            // The focus is set anew for each key, since the key before may have moved it or closed
            // the cell editor.
            ASSERT_TRUE(c.focus());
            auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(line);
            const int before = k->hits;
            // Presses the first combination of the sequence, which is the whole of a one-step
            // shortcut such as Ctrl+K.
            const QKeyCombination key = k->sequence[0];
            keys->Key(key.key(), key.keyboardModifiers());
            if (k->sequence == selectAll) {
                EXPECT_EQ(k->hits, before) << "the address book opened over the text being edited";
                EXPECT_EQ(QApplication::focusWidget(), line);
                EXPECT_EQ(line->selectedText(), line->text()) << "the text is not selected";
            } else {
                EXPECT_EQ(k->hits, before + 1) << k->sequence.toString().toStdString();
            }
        }
    }
    // Where no text is being edited, Ctrl+A is the address book's.
    Key* adresar = nullptr;
    for (const auto& k : menuKeys)
        if (k->sequence == selectAll)
            adresar = k.get();
    ASSERT_TRUE(adresar);
    const struct {
        const char* what;
        std::function<bool()> focus;
    } elsewhere[] = {
        {"the list",
         [&] {
             if (QWidget* editor = w->FDBGrid1->OpenEditor()) {
                 // Escape goes to the focused widget, so the editor needs the focus before it can
                 // be closed by the key.
                 editor->setFocus(Qt::OtherFocusReason);
                 keys->Key(Qt::Key_Escape); // the cell's editor closes
             }
             keys->Focus("FDBGrid1");
             return !w->FDBGrid1->OpenEditor() && QApplication::focusWidget() == w->FDBGrid1;
         }},
        {"a read-only field",
         [&] {
             for (lib::TFDBEdit* e : w->findChildren<lib::TFDBEdit*>())
                 if (e->DataField() == QLatin1String("Text") && e->isVisibleTo(w)) {
                     // Stays read-only after the lambda returns, since the key is pressed later;
                     // the loop at the end of the test lifts it.
                     e->SetReadOnly(true);
                     e->setFocus(Qt::TabFocusReason);
                     keys->Settle();
                     return QApplication::focusWidget() == e && e->isReadOnly();
                 }
             return false;
         }},
    };
    for (const auto& c : elsewhere) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.focus());
        const int before = adresar->hits;
        keys->Key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(adresar->hits, before + 1);
    }
    for (lib::TFDBEdit* e : w->findChildren<lib::TFDBEdit*>())
        e->SetReadOnly(false);
    // Ends the insert begun by Ctrl+N, so that the windows close with no record pending.
    Pokl().Cancel();
}

} // namespace
} // namespace orbela::test
