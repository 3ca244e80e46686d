#pragma once
// The program's real message boxes answered by keys, as a user answers them:
// while a TBoxKeys lives, every QMessageBox that comes up modal gets the next
// queued key at its focused button (Esc when the queue is empty), from the
// box's own event loop, so the test never blocks in exec(). Each box is
// recorded with its text, also one nobody expected (a box stacked on another)
// and one its key left open (closed then, and recorded once more).

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <deque>

namespace orbela::test {

class TBoxKeys {
public:
    TBoxKeys()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    TBoxKeys(const TBoxKeys&) = delete;
    TBoxKeys& operator=(const TBoxKeys&) = delete;

    // The key for the next box.
    TBoxKeys& Press(Qt::Key key)
    {
        keys_.push_back(key);
        return *this;
    }
    // The texts of the boxes shown so far, in order.
    const QStringList& Shown() const { return shown_; }
    size_t Pending() const { return keys_.size(); }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (answered_.contains(box)) {
            // Its key did not close it (a window under it took the key): it
            // is closed here, so that the test fails instead of waiting.
            if (++stuckRounds_ > 50) {
                stuckRounds_ = 0;
                shown_ << QStringLiteral("(left open by its key) ") + box->text();
                box->done(0);
            }
            return;
        }
        stuckRounds_ = 0;
        answered_ << box;
        shown_ << box->text();
        const Qt::Key key = keys_.empty() ? Qt::Key_Escape : keys_.front();
        if (!keys_.empty())
            keys_.pop_front();
        // Pressed from a timer of its own (a timer event, which a nested loop
        // still delivers, unlike an event posted meanwhile): a box the key
        // brings up, stacked on this one, is answered by the next round.
        QPointer<QMessageBox> target = box;
        QTimer::singleShot(1, box, [target, key] {
            if (!target)
                return;
            QWidget* focus = target->focusWidget();
            QTest::keyClick(focus ? focus : target.data(), key);
        });
    }

    QTimer timer_;
    std::deque<Qt::Key> keys_;
    QStringList shown_;
    QList<QPointer<QMessageBox>> answered_;
    int stuckRounds_ = 0;
};

} // namespace orbela::test
