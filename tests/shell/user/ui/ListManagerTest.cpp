/*
 * Checks how the abstract list manager window turns buttons, keys and double clicks into its
 * operations, using a small concrete manager that just records them. Its overrides append to ops,
 * and a spy on the list box notes the keys the window's own handler lets through, so a test can
 * tell a key that acted from one that was swallowed or one that reached the list. The enable flag
 * can switch the buttons off while a line is selected, but takes effect only at the next
 * UpdateButtons call.
 */
#include "UsersWindowsFixture.h"

#include "shell/ui/TfmAbsSpravce.h"

#include <QMdiSubWindow>

using namespace orbela;
using namespace orbela::shell;

namespace orbela::admin {

// A manager of a few names that records what its operations were asked.
class TfmTestSpravce : public TfmAbsSpravce {
    Q_OBJECT
public:
    explicit TfmTestSpravce(QStringList names = {}) : names_(std::move(names))
    {
        setObjectName("fmTestSpravce");
        // Installed before the window's key handler: it sees only the keys
        // the handler lets through.
        lbSeznam->installEventFilter(&spy);
    }
    void NewItem() override { ops << "New"; }
    void CopyItem() override { ops << "Copy"; }
    void DeleteItem() override { ops << "Delete"; }
    void EditProperties() override { ops << "Properties"; }
    void UseItem() override { ops << "Use"; }
    // Four buttons need both a selected line and the enable flag; btNovy needs the flag alone.
    // With an empty list and enable true, just btNovy is therefore on.
    void UpdateButtons() override
    {
        ++updates;
        const bool any = !GetSelectedName().isEmpty();
        for (QPushButton* b : {btZkopirovat, btSmazat, btVlastnosti, btPouzit})
            b->setEnabled(any && enable);
        btNovy->setEnabled(enable);
    }
    void FillList() override
    {
        lbSeznam->clear();
        lbSeznam->addItems(names_);
    }
    // Fills before updating, because UpdateButtons reads the selection, which clearing and
    // refilling the list can change.
    void InitList() override
    {
        FillList();
        UpdateButtons();
    }

    struct TSpy : QObject {
        QList<int> keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent*>(e)->key();
            return false;
        }
    } spy;
    QStringList ops;
    int updates = 0;
    bool enable = true;

private:
    QStringList names_;
};

} // namespace orbela::admin

using admin::TfmTestSpravce;

namespace {

using ListManager = test::UsersWindows;

TEST_F(ListManager, EmptyListActsOnlyOnNewAndCloseAndInsStillCreates)
{
    TFormPtr<TfmTestSpravce> m(CreateForm<TfmTestSpravce>());
    EXPECT_EQ(m->GetSelectedName(), QString());
    for (QPushButton* b : {m->btZkopirovat, m->btSmazat, m->btVlastnosti, m->btPouzit}) {
        b->setEnabled(true); // even an enabled button has no line to act on
        b->click();
    }
    QTest::keyClick(m->lbSeznam, Qt::Key_Delete);
    QTest::keyClick(m->lbSeznam, Qt::Key_Return);
    EXPECT_TRUE(m->ops.isEmpty()) << m->ops.join(",").toStdString();
    m->btNovy->click();
    QTest::keyClick(m->lbSeznam, Qt::Key_Insert);
    EXPECT_EQ(m->ops, (QStringList{"New", "New"}));
    // Del without a line did nothing, and the list never saw it.
    EXPECT_TRUE(m->spy.keys.isEmpty());
    // A QPointer turns null when its object is destroyed, so after the close it shows whether the
    // frame was really deleted.
    QPointer<QWidget> frame = m->Frame();
    m->btKonec->click();
    QApplication::processEvents();
    // Qt holds deferred deletions back from a plain processEvents call made outside an event loop,
    // so they are sent explicitly; without this the frame could still exist at the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull()); // closed and freed
    (void)m.release();
}

TEST_F(ListManager, EnterInsAndDelActOnlyWhenTheirButtonIsEnabledAndAreAlwaysSwallowed)
{
    struct TCase {
        bool enabled;
        QStringList ops;
    };
    // The expected operations follow the order of the keys: Return gives Properties, Insert gives
    // New, Delete gives Delete. Switched off, the same three keys give nothing.
    for (const TCase& c : {TCase{true, {"Properties", "New", "Delete"}}, TCase{false, {}}}) {
        SCOPED_TRACE(c.enabled);
        TFormPtr<TfmTestSpravce> m(CreateForm<TfmTestSpravce>(QStringList{"Alfa", "Beta"}));
        m->enable = c.enabled;
        // Row 1 is Beta, which leaves the Up key further down a line to move to: row 0, Alfa.
        m->lbSeznam->setCurrentRow(1);
        m->UpdateButtons();
        for (const int key : {Qt::Key_Return, Qt::Key_Insert, Qt::Key_Delete})
            QTest::keyClick(m->lbSeznam, Qt::Key(key));
        EXPECT_EQ(m->ops, c.ops);
        EXPECT_TRUE(m->spy.keys.isEmpty());
        // Other keys reach the list.
        QTest::keyClick(m->lbSeznam, Qt::Key_Up);
        EXPECT_EQ(m->spy.keys, QList<int>{Qt::Key_Up});
        EXPECT_EQ(m->GetSelectedName(), QStringLiteral("Alfa"));
    }
}

TEST_F(ListManager, DoubleClickUsesTheItemOnlyWhenTheUseButtonIsEnabled)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        TFormPtr<TfmTestSpravce> m(CreateForm<TfmTestSpravce>(QStringList{"Alfa", "Beta"}));
        m->enable = enabled;
        m->lbSeznam->setCurrentRow(0);
        m->UpdateButtons();
        // Emitting the signal directly tests the window's reaction without depending on where the
        // item is drawn.
        emit m->lbSeznam->itemDoubleClicked(m->lbSeznam->item(0));
        EXPECT_EQ(m->ops, enabled ? QStringList{"Use"} : QStringList{});
    }
}

TEST_F(ListManager, OpensAtTheTopLeftCornerUpdatesItsButtonsAfterCreationAndRebuildsMenusOnActivation)
{
    TFormPtr<TfmTestSpravce> m(CreateForm<TfmTestSpravce>(QStringList{"Alfa", "Beta"}));
    EXPECT_EQ(m->FormGeometry().topLeft(), QPoint(1, 1));
    EXPECT_EQ(m->updates, 2); // InitList, then AfterCreate
    TFormPtr<TfmTestSpravce> other(CreateForm<TfmTestSpravce>());
    m->Frame()->show();
    other->Frame()->show();
    area->setActiveSubWindow(other->SubWindow());
    QApplication::processEvents();
    m->lbSeznam->clearSelection();
    // Drops what the first activation recorded, so the two entries expected below come from the
    // switch back alone.
    hooks.clear();
    area->setActiveSubWindow(m->SubWindow());
    QApplication::processEvents();
    // One deactivated, the other activated: each rebuilds the menus.
    EXPECT_EQ(hooks, (QStringList{"UpdateMenus", "UpdateMenus"}));
    EXPECT_EQ(m->GetSelectedName(), QStringLiteral("Alfa")); // the first line when none was selected
}

} // namespace

#include "ListManagerTest.moc"
